#pragma once

#include "Models.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <optional>
#include <utility>
#include <vector>

// The field of a slide in which a query word was found; a higher value is a better field.
enum class MatchField { imageText = 0, notes = 1, deckName = 2, body = 3, title = 4 };

std::optional<MatchField> matchFieldFromRaw(int raw);

// One result of a search.
struct SearchHit
{
    SlideRef ref;
    double score = 0;
    MatchField field = MatchField::title; // where the first query word matched best

    friend bool operator==(const SearchHit &, const SearchHit &) = default;
};

size_t qHash(const SearchHit &hit, size_t seed = 0);

// The in-memory search over every indexed slide: one row per slide, texts folded once when the
// index is built, and a linear pass per search. An immutable value: a newer set of decks makes a
// new index, and a search under way keeps the one it was given.
class SearchIndex
{
public:
    SearchIndex() = default;
    explicit SearchIndex(const std::vector<DeckRecord> &decks);
    // The same index, with the folded rows of every deck `previous` holds and `changed` does not
    // name taken over as they are: only new and changed decks are folded again.
    SearchIndex(const std::vector<DeckRecord> &decks, const SearchIndex &previous, const QSet<QString> &changed);
    // `previous` without the decks `dropped` names, with the `changed` decks folded (new ones
    // added, the rows of known ones replaced): only the changed decks' records are needed, so a
    // worker can make it from the previous index and copies of those alone.
    SearchIndex(const SearchIndex &previous, const std::vector<DeckRecord> &changed, const QSet<QString> &dropped);

    // At most `limit` hits, best first. An empty query (no tokens) gives the newest decks' covers.
    std::vector<SearchHit> search(const QString &query, std::optional<DeckKind> kind, qsizetype limit,
                                  const QDateTime &now) const;

    // The query's words and quoted phrases, folded, in the order they stand.
    static QStringList tokens(const QString &query);

    // The cover slide of every deck with slides, newest deck first.
    const std::vector<SlideRef> &recent() const { return m_recent; }
    qsizetype rowCount() const { return qsizetype(m_rows.size()); }

private:
    // The row's five folded fields, in the order that breaks ties between fields: title, body,
    // notes, picture text, deck name. They are kept as UTF-8 in one buffer for all rows, so a
    // search streams through memory once; field i spans fields[i] to fields[i + 1].
    static constexpr std::array<MatchField, 5> fieldOrder{MatchField::title, MatchField::body, MatchField::notes,
                                                          MatchField::imageText, MatchField::deckName};
    struct Row
    {
        SlideRef ref;
        DeckKind kind = DeckKind::pdf;
        qint64 modifiedMs = 0;
        bool isCover = false;
        std::array<size_t, 6> fields{};
    };

    // How well one token matched one row: its best weight (0: nowhere) and field.
    struct TokenMatch
    {
        float weight = 0;
        MatchField field = MatchField::title;
    };
    // `candidates`, when given, are the matches of the words searched before: rows none of them
    // matched are passed over.
    void matchToken(const QByteArray &token, size_t from, size_t to, std::vector<TokenMatch> &matches,
                    const std::vector<TokenMatch> *candidates = nullptr) const;
    void searchRows(const std::vector<QByteArray> &tokens, std::optional<DeckKind> kind, qint64 nowMs, size_t from,
                    size_t to, std::vector<SearchHit> &out) const;

    std::string m_text;
    std::vector<Row> m_rows;
    QHash<QString, std::pair<size_t, size_t>> m_spans; // deck id -> its first row and row count
    std::vector<SlideRef> m_recent;
};
