#include "SearchIndex.h"

#include "ByteSearch.h"
#include "SearchText.h"

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<MatchField> matchFieldFromRaw(int raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return MatchField(raw);
}

size_t qHash(const SearchHit &hit, size_t seed)
{
    return qHashMulti(seed, hit.ref, hit.score, int(hit.field));
}

namespace {

// The deck's file name without its last extension.
QString deckName(const QString &path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

double weight(MatchField field, bool atWordStart)
{
    double base = 1;
    switch (field) {
    case MatchField::title:
        base = 5;
        break;
    case MatchField::body:
        base = 2.5;
        break;
    case MatchField::deckName:
        base = 2;
        break;
    case MatchField::notes:
        base = 1.5;
        break;
    case MatchField::imageText:
        base = 1;
        break;
    }
    return atWordStart ? base * 1.5 : base;
}

// The code point that ends just before `at` in UTF-8 text, and where it starts.
char32_t previousCodePoint(const char *text, size_t &at)
{
    size_t start = at - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
        --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const size_t length = at - start;
    at = start;
    if (lead < 0x80)
        return length == 1 ? lead : 0xFFFD;
    const size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (expected != length)
        return 0xFFFD;
    char32_t c = lead & (0x7F >> expected);
    for (size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[start + i]) & 0x3F);
    return c;
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
}

// Whether a match at byte `at` of the field starting at `fieldStart` begins a word: the character
// before it (its first code point) is neither a letter nor a number.
bool startsWord(const char *text, size_t fieldStart, size_t at)
{
    if (at == fieldStart)
        return true;
    const auto before = static_cast<unsigned char>(text[at - 1]);
    if (before < 0x80) // the most common case, and no mark: letters and digits are the word characters
        return !((before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z') || (before >= '0' && before <= '9'));
    char32_t c = previousCodePoint(text, at);
    while (isMark(c) && at > fieldStart)
        c = previousCodePoint(text, at);
    return !SearchText::isWordCharacter(c);
}

// A run of three bytes hashed; its low bits choose the bit that stands for it.
quint32 gramHash(const char *at)
{
    const quint64 bytes = quint64(static_cast<unsigned char>(at[0])) << 16 | quint64(static_cast<unsigned char>(at[1])) << 8
        | quint64(static_cast<unsigned char>(at[2]));
    return quint32((bytes * 0x9E3779B97F4A7C15ULL) >> 40);
}

// The first one, two or three bytes of a word, hashed to two bits of a word.
quint64 startBits(const char *at, size_t length)
{
    quint64 bytes = length;
    for (size_t i = 0; i < length; ++i)
        bytes = bytes << 8 | quint64(static_cast<unsigned char>(at[i]));
    const quint64 hash = bytes * 0xC2B2AE3D27D4EB4FULL;
    return quint64(1) << (hash >> 58) | quint64(1) << ((hash >> 52) & 63);
}

// The best weight a word can still reach from field i of the row's order on: a field that cannot
// beat the best found so far is not searched.
constexpr std::array<float, 5> bestFrom{7.5f, 3.75f, 3.0f, 3.0f, 3.0f};
constexpr double titleWeight = 7.5; // a title word's weight at a word start: no field weighs more
constexpr double titleInsideWeight = 5; // a title word's weight inside a word
constexpr double otherWeight = 3.75; // the most any other field weighs

double recencyBonus(qint64 nowMs, qint64 modifiedMs)
{
    const double days = double(nowMs - modifiedMs) / 1000.0 / 86400.0;
    return days < 0 ? 0.8 : 0.8 * std::exp(-days / 365.0);
}

bool better(const SearchHit &a, const SearchHit &b)
{
    if (a.score != b.score)
        return a.score > b.score;
    if (a.ref.deckID != b.ref.deckID)
        return a.ref.deckID < b.ref.deckID;
    return a.ref.number < b.ref.number;
}

bool isQueryWhiteSpace(QChar c)
{
    return c.isSpace();
}

} // namespace

SearchIndex::SearchIndex(const std::vector<DeckRecord> &decks) : SearchIndex(SearchIndex(), decks, {}) {}

SearchIndex::SearchIndex(const std::vector<DeckRecord> &decks, const SearchIndex &previous, const QSet<QString> &changed)
    : SearchIndex(previous, [&] {
          std::vector<DeckRecord> folded;
          for (const DeckRecord &deck : decks) {
              if (changed.contains(deck.id) || !previous.m_spans.contains(deck.id))
                  folded.push_back(deck);
          }
          return folded;
      }(),
                  [&] {
                      QSet<QString> present;
                      for (const DeckRecord &deck : decks)
                          present.insert(deck.id);
                      QSet<QString> dropped;
                      for (auto it = previous.m_spans.cbegin(); it != previous.m_spans.cend(); ++it) {
                          if (!present.contains(it.key()))
                              dropped.insert(it.key());
                      }
                      return dropped;
                  }())
{
}

SearchIndex::SearchIndex(const SearchIndex &previous, const std::vector<DeckRecord> &changed, const QSet<QString> &dropped)
{
    QSet<QString> refolded;
    for (const DeckRecord &deck : changed)
        refolded.insert(deck.id);
    for (auto span = previous.m_spans.cbegin(); span != previous.m_spans.cend(); ++span) {
        if (!dropped.contains(span.key()) && !refolded.contains(span.key()))
            takeOver(previous, *span);
    }
    for (const DeckRecord &deck : changed)
        appendDeck(deck);

    struct Cover
    {
        SlideRef ref;
        qint64 modifiedMs;
    };
    std::vector<Cover> covers;
    for (const Span &span : m_newestFirst) {
        const Row &head = m_rows[span.first];
        // Slide 1 when every slide is skipped, as the rows were marked.
        Cover cover{{head.ref.deckID, 1}, head.modifiedMs};
        for (size_t r = span.first; r < span.first + span.count; ++r) {
            if (m_rows[r].isCover) {
                cover.ref = m_rows[r].ref;
                break;
            }
        }
        covers.push_back(std::move(cover));
    }
    // Newest first; decks of the same date by id, so that the order does not hang on the order
    // in which decks were taken.
    std::sort(covers.begin(), covers.end(), [](const Cover &a, const Cover &b) {
        return a.modifiedMs != b.modifiedMs ? a.modifiedMs > b.modifiedMs : a.ref.deckID < b.ref.deckID;
    });
    m_recent.reserve(covers.size());
    for (const Cover &cover : covers)
        m_recent.push_back(cover.ref);
    std::sort(m_newestFirst.begin(), m_newestFirst.end(), [this](const Span &a, const Span &b) {
        const qint64 aMs = m_rows[a.first].modifiedMs;
        const qint64 bMs = m_rows[b.first].modifiedMs;
        return aMs != bMs ? aMs > bMs : a.first < b.first;
    });
}

void SearchIndex::takeOver(const SearchIndex &previous, Span span)
{
    // Taken over whole: the rows' text and runs move, so their offsets move with them.
    const Row &firstRow = previous.m_rows[span.first];
    const Row &lastRow = previous.m_rows[span.first + span.count - 1];
    const size_t from = firstRow.fields[0];
    const size_t to = lastRow.fields[5];
    const size_t shift = m_text.size();
    m_text.append(previous.m_text, from, to - from);
    const quint32 gramsFrom = firstRow.grams;
    const quint32 gramsShift = quint32(m_grams.size());
    m_grams.insert(m_grams.end(), previous.m_grams.begin() + gramsFrom,
                   previous.m_grams.begin() + lastRow.grams + lastRow.gramWords);
    const Span moved{m_rows.size(), span.count};
    for (size_t r = span.first; r < span.first + span.count; ++r) {
        Row row = previous.m_rows[r];
        for (size_t &field : row.fields)
            field = field - from + shift;
        row.grams = row.grams - gramsFrom + gramsShift;
        m_rows.push_back(std::move(row));
    }
    m_spans.insert(firstRow.ref.deckID, moved);
    m_newestFirst.push_back(moved);
}

void SearchIndex::appendDeck(const DeckRecord &deck)
{
    if (deck.slides.empty())
        return;
    const size_t firstRow = m_rows.size();
    qint64 coverNumber = 1;
    for (const SlideRecord &slide : deck.slides) {
        if (!slide.skipped) {
            coverNumber = slide.number;
            break;
        }
    }
    const qint64 modifiedMs = deck.modified.toMSecsSinceEpoch();
    const QByteArray nameBytes = SearchText::folded(deckName(deck.path)).toUtf8();
    for (const SlideRecord &slide : deck.slides) {
        Row row{{deck.id, slide.number}, deck.kind, modifiedMs, slide.number == coverNumber, {}};
        const QByteArray texts[4] = {SearchText::folded(slide.title).toUtf8(), SearchText::folded(slide.body).toUtf8(),
                                     SearchText::folded(slide.notes).toUtf8(),
                                     SearchText::folded(slide.imageText).toUtf8()};
        for (size_t i = 0; i < 4; ++i) {
            row.fields[i] = m_text.size();
            m_text.append(texts[i].constData(), size_t(texts[i].size()));
        }
        row.fields[4] = m_text.size();
        m_text.append(nameBytes.constData(), size_t(nameBytes.size()));
        row.fields[5] = m_text.size();

        // About one bit for each byte of text, in a power of two of words, at most 64.
        quint32 words = 1;
        while (words * 64 < row.fields[5] - row.fields[0] && words < 64)
            words *= 2;
        row.grams = quint32(m_grams.size());
        row.gramWords = words;
        m_grams.resize(m_grams.size() + words, 0);
        quint64 *bits = m_grams.data() + row.grams;
        const quint32 mask = words * 64 - 1;
        const char *text = m_text.data();
        for (size_t f = 0; f < 5; ++f) {
            for (size_t at = row.fields[f]; at + 3 <= row.fields[f + 1]; ++at) {
                const quint32 hash = gramHash(text + at);
                bits[(hash & mask) >> 6] |= quint64(1) << (hash & 63);
                if (f == 0)
                    row.titleGrams |= quint64(1) << (hash & 63);
            }
        }
        for (size_t at = row.fields[0]; at < row.fields[1]; ++at) {
            // Where a character begins a word, as a match there would be weighed.
            if ((static_cast<unsigned char>(text[at]) & 0xC0) == 0x80 || !startsWord(text, row.fields[0], at))
                continue;
            for (size_t length = 1; length <= 3 && at + length <= row.fields[1]; ++length)
                row.titleStarts |= startBits(text + at, length);
        }
        m_rows.push_back(std::move(row));
    }
    const Span span{firstRow, m_rows.size() - firstRow};
    m_spans.insert(deck.id, span);
    m_newestFirst.push_back(span);
}

QStringList SearchIndex::tokens(const QString &query)
{
    QStringList raw;
    const qsizetype n = query.size();
    qsizetype i = 0;
    auto words = [&](qsizetype from, qsizetype to) {
        qsizetype start = -1;
        for (qsizetype j = from; j <= to; ++j) {
            const bool space = j == to || isQueryWhiteSpace(query[j]);
            if (space && start >= 0) {
                raw.append(query.mid(start, j - start));
                start = -1;
            } else if (!space && start < 0) {
                start = j;
            }
        }
    };
    while (i < n) {
        const qsizetype quote = query.indexOf(u'"', i);
        if (quote < 0) {
            words(i, n);
            break;
        }
        words(i, quote);
        const qsizetype closing = query.indexOf(u'"', quote + 1);
        if (closing < 0) {
            i = quote + 1; // an unclosed quote is dropped; the rest reads as plain words
            continue;
        }
        raw.append(SearchText::squeezed(query.mid(quote + 1, closing - quote - 1)));
        i = closing + 1;
    }
    QStringList out;
    for (const QString &token : raw) {
        QString folded = SearchText::folded(token);
        if (!folded.isEmpty())
            out.append(std::move(folded));
    }
    return out;
}

// A query word as the pass looks for it.
struct SearchIndex::Needle
{
    QByteArray bytes;
    size_t position = 0; // in the query
    std::vector<quint32> grams; // its runs of three bytes, hashed; none for a word that short
    quint64 titleBits = 0; // their bits in a title's word
    quint64 starts = 0; // its first bytes' bits in a title's word of word starts

    // The most the word can weigh in the row, as far as the row's bits tell without its text.
    double most(const Row &row) const
    {
        if ((row.titleGrams & titleBits) != titleBits)
            return otherWeight;
        return (row.titleStarts & starts) == starts ? titleWeight : titleInsideWeight;
    }
};

bool SearchIndex::matchRow(const Row &row, const std::vector<Needle> &needles, double bonus, double floor,
                           std::vector<float> &weights, std::vector<MatchField> &fields) const
{
    const char *text = m_text.data();
    // Titles first: they are short, and a word found in one weighs more than in any other field,
    // so its weight is known there. A word not in the title counts as much as any other field
    // can give it until it is looked for; the row is given up once it cannot reach the floor.
    double most = 0;
    for (const Needle &needle : needles) {
        float w = 0;
        if ((row.titleGrams & needle.titleBits) == needle.titleBits) {
            const char *found = findBytes(text + row.fields[0], row.fields[1] - row.fields[0], needle.bytes.constData(),
                                          size_t(needle.bytes.size()));
            if (found)
                w = float(weight(MatchField::title, startsWord(text, row.fields[0], size_t(found - text))));
        }
        weights[needle.position] = w;
        fields[needle.position] = MatchField::title;
        most += w > 0 ? double(w) : otherWeight;
    }
    if (most + bonus < floor)
        return false;
    for (const Needle &needle : needles) {
        if (weights[needle.position] > 0)
            continue;
        float best = 0;
        MatchField bestField = MatchField::title;
        for (size_t f = 1; f < 5 && best < bestFrom[f]; ++f) {
            const size_t from = row.fields[f];
            // Only the first occurrence in a field counts.
            const char *found = findBytes(text + from, row.fields[f + 1] - from, needle.bytes.constData(), size_t(needle.bytes.size()));
            if (!found)
                continue;
            const float w = float(weight(fieldOrder[f], startsWord(text, from, size_t(found - text))));
            if (w > best) { // on equal weights the earlier field wins
                best = w;
                bestField = fieldOrder[f];
            }
        }
        if (best <= 0)
            return false;
        weights[needle.position] = best;
        fields[needle.position] = bestField;
        most += double(best) - otherWeight;
        if (most + bonus < floor)
            return false;
    }
    return true;
}

std::vector<SearchHit> SearchIndex::search(const QString &query, std::optional<DeckKind> kind, qsizetype limit,
                                           const QDateTime &now) const
{
    std::vector<SearchHit> hits;
    if (limit <= 0)
        return hits;
    const QStringList folded = tokens(query);
    if (folded.isEmpty()) {
        const qsizetype count = std::min<qsizetype>(limit, qsizetype(m_recent.size()));
        for (qsizetype i = 0; i < count; ++i) {
            const SlideRef &ref = m_recent[size_t(i)];
            if (kind) {
                const auto span = m_spans.constFind(ref.deckID);
                if (span == m_spans.cend() || m_rows[span->first].kind != *kind)
                    continue;
            }
            hits.push_back({ref, 0, MatchField::title});
        }
        return hits;
    }

    std::vector<Needle> needles;
    for (const QString &token : folded) {
        Needle needle{token.toUtf8(), size_t(needles.size()), {}, 0};
        for (qsizetype at = 0; at + 3 <= needle.bytes.size(); ++at) {
            const quint32 hash = gramHash(needle.bytes.constData() + at);
            needle.grams.push_back(hash);
            needle.titleBits |= quint64(1) << (hash & 63);
        }
        needle.starts = startBits(needle.bytes.constData(), std::min<size_t>(3, size_t(needle.bytes.size())));
        needles.push_back(std::move(needle));
    }
    // Longer words first: a row is likelier to lack them, which settles it sooner. The weights
    // still add up in the query's order.
    std::stable_sort(needles.begin(), needles.end(),
                     [](const Needle &a, const Needle &b) { return a.bytes.size() > b.bytes.size(); });
    std::vector<float> weights(needles.size());
    std::vector<MatchField> fields(needles.size());
    const double mostPerRow = titleWeight * double(needles.size());
    const qint64 nowMs = now.toMSecsSinceEpoch();

    // Once `limit` hits are kept, a row whose best possible score is below the lowest of them
    // cannot be among the hits: its words are not looked for. The decks come newest first, so
    // their recency bonus, and with it what a row can reach, only falls.
    double floor = -std::numeric_limits<double>::infinity();
    // The hits are cut back to `limit` each time they reach twice as many.
    const qsizetype trimAt = limit > std::numeric_limits<qsizetype>::max() / 2 ? std::numeric_limits<qsizetype>::max() : 2 * limit;
    const auto keep = [&](SearchHit hit) {
        hits.push_back(std::move(hit));
        if (qsizetype(hits.size()) == limit && floor == -std::numeric_limits<double>::infinity()) {
            floor = std::min_element(hits.begin(), hits.end(), [](const SearchHit &a, const SearchHit &b) {
                        return a.score < b.score;
                    })->score;
        } else if (qsizetype(hits.size()) >= trimAt) {
            std::nth_element(hits.begin(), hits.begin() + (limit - 1), hits.end(), better);
            hits.resize(size_t(limit));
            floor = hits.back().score;
        }
    };
    for (const Span &span : m_newestFirst) {
        const Row &head = m_rows[span.first];
        if (kind && head.kind != *kind)
            continue;
        const double bonus = recencyBonus(nowMs, head.modifiedMs);
        if (mostPerRow + bonus < floor)
            continue;
        const size_t end = span.first + span.count;
        for (size_t r = span.first; r < end; ++r) {
            const Row &row = m_rows[r];
            const quint64 *bits = m_grams.data() + row.grams;
            const quint32 mask = row.gramWords * 64 - 1;
            const auto holds = [&](const Needle &needle) {
                return std::all_of(needle.grams.cbegin(), needle.grams.cend(), [&](quint32 hash) {
                    return (bits[(hash & mask) >> 6] & (quint64(1) << (hash & 63))) != 0;
                });
            };
            if (!std::all_of(needles.cbegin(), needles.cend(), holds))
                continue;
            double most = 0;
            for (const Needle &needle : needles)
                most += needle.most(row);
            if (most + bonus < floor || !matchRow(row, needles, bonus, floor, weights, fields))
                continue;
            double sum = 0;
            bool deckNameOnly = true;
            for (size_t t = 0; t < weights.size(); ++t) {
                sum += double(weights[t]);
                deckNameOnly = deckNameOnly && fields[t] == MatchField::deckName;
            }
            // A query found only in a deck's name gives its cover, not every slide.
            if (deckNameOnly && !row.isCover)
                continue;
            keep({row.ref, sum + bonus, fields[0]});
        }
    }

    if (qsizetype(hits.size()) > limit) {
        std::partial_sort(hits.begin(), hits.begin() + limit, hits.end(), better);
        hits.resize(size_t(limit));
    } else {
        std::sort(hits.begin(), hits.end(), better);
    }
    return hits;
}
