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
// index is built, and a pass over the rows per search, newest deck first, that passes over the
// rows that cannot hold a word or cannot rank among the hits kept. An immutable value: a newer set of decks makes a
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
    // notes, picture text, deck name. They are kept as UTF-8 in one buffer for all rows; field i
    // spans fields[i] to fields[i + 1].
    static constexpr std::array<MatchField, 5> fieldOrder{MatchField::title, MatchField::body, MatchField::notes,
                                                          MatchField::imageText, MatchField::deckName};
    struct Row
    {
        SlideRef ref;
        DeckKind kind = DeckKind::pdf;
        qint64 modifiedMs = 0;
        bool isCover = false;
        std::array<size_t, 6> fields{};
        // Which runs of three bytes the row's fields hold, hashed to bits: the title's in one word,
        // all five fields' in `gramWords` words of m_grams from `grams`. A word is only searched
        // for in a row that holds each of its runs, and in its title only where the title holds
        // them; it is taken to start a word of the title only where a word there begins with its
        // first bytes (`titleStarts`: the first one, two and three bytes of each title word).
        quint64 titleGrams = 0;
        quint64 titleStarts = 0;
        quint32 grams = 0;
        quint32 gramWords = 0;
    };
    // One deck's rows, m_rows[first] to m_rows[first + count].
    struct Span
    {
        size_t first = 0;
        size_t count = 0;
    };
    struct Needle;

    void appendDeck(const DeckRecord &deck);
    void takeOver(const SearchIndex &previous, Span span);
    // The weight and field of each word in the row, or false when a word is missing or the row's
    // score cannot reach `floor`.
    bool matchRow(const Row &row, const std::vector<Needle> &needles, double bonus, double floor,
                  std::vector<float> &weights, std::vector<MatchField> &fields) const;

    std::string m_text;
    std::vector<Row> m_rows;
    std::vector<quint64> m_grams;
    QHash<QString, Span> m_spans; // by deck id
    std::vector<Span> m_newestFirst; // every deck's rows, newest deck first
    std::vector<SlideRef> m_recent;
};
