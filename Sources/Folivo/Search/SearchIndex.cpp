#include "SearchIndex.h"

#include "SearchText.h"


#include <algorithm>
#include <numeric>
#include <cmath>
#include <cstring>
#include <thread>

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
    const QString decoded = QString::fromUtf8(text + start, qsizetype(at - start));
    at = start;
    return decoded.isEmpty() ? 0xFFFD : decoded.toUcs4().value(0, 0xFFFD);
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
    char32_t c = previousCodePoint(text, at);
    while (isMark(c) && at > fieldStart)
        c = previousCodePoint(text, at);
    return !SearchText::isWordCharacter(c);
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
    struct Cover
    {
        SlideRef ref;
        qint64 modifiedMs;
    };
    std::vector<Cover> covers;
    QSet<QString> refolded;
    for (const DeckRecord &deck : changed)
        refolded.insert(deck.id);
    for (auto span = previous.m_spans.cbegin(); span != previous.m_spans.cend(); ++span) {
        if (dropped.contains(span.key()) || refolded.contains(span.key()))
            continue;
        // Taken over whole: the rows' text moves, so their field offsets move with it.
        const size_t firstRow = m_rows.size();
        const size_t from = previous.m_rows[span->first].fields[0];
        const size_t to = previous.m_rows[span->first + span->second - 1].fields[5];
        const size_t shift = m_text.size();
        m_text.append(previous.m_text, from, to - from);
        for (size_t r = span->first; r < span->first + span->second; ++r) {
            Row row = previous.m_rows[r];
            for (size_t &field : row.fields)
                field = field - from + shift;
            if (row.isCover)
                covers.push_back({row.ref, row.modifiedMs});
            m_rows.push_back(std::move(row));
        }
        m_spans.insert(span.key(), {firstRow, span->second});
    }
    for (const DeckRecord &deck : changed) {
        if (deck.slides.empty())
            continue;
        const size_t firstRow = m_rows.size();
        qint64 coverNumber = 1;
        for (const SlideRecord &slide : deck.slides) {
            if (!slide.skipped) {
                coverNumber = slide.number;
                break;
            }
        }
        const qint64 modifiedMs = deck.modified.toMSecsSinceEpoch();
        covers.push_back({{deck.id, coverNumber}, modifiedMs});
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
            m_rows.push_back(std::move(row));
        }
        m_spans.insert(deck.id, {firstRow, m_rows.size() - firstRow});
    }
    // Newest first; decks of the same date by id, so that the order does not hang on the order
    // in which decks were taken.
    std::sort(covers.begin(), covers.end(), [](const Cover &a, const Cover &b) {
        return a.modifiedMs != b.modifiedMs ? a.modifiedMs > b.modifiedMs : a.ref.deckID < b.ref.deckID;
    });
    m_recent.reserve(covers.size());
    for (const Cover &cover : covers)
        m_recent.push_back(cover.ref);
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

void SearchIndex::matchToken(const QByteArray &token, size_t from, size_t to, std::vector<TokenMatch> &matches,
                             const std::vector<TokenMatch> *candidates) const
{
    matches.assign(to - from, TokenMatch{});
    const char *text = m_text.data();
    const size_t length = size_t(token.size());
    const size_t end = m_rows[to - 1].fields[5];
    // The first row at or after `row` still in the running; `to` when none is.
    const auto nextCandidate = [&](size_t row) {
        while (candidates && row < to && (*candidates)[row - from].weight <= 0)
            ++row;
        return row;
    };
    size_t r = nextCandidate(from);
    if (r >= to)
        return;
    size_t pos = m_rows[r].fields[0];
    // One pass through the rows' text: each occurrence is placed in its row and field, and only
    // the first occurrence in a field counts, so the search goes on at the next field.
    while (pos < end) {
        const void *found = memmem(text + pos, end - pos, token.constData(), length);
        if (!found)
            break;
        const size_t at = size_t(static_cast<const char *>(found) - text);
        while (m_rows[r].fields[5] <= at)
            ++r;
        if (candidates && (*candidates)[r - from].weight <= 0) {
            r = nextCandidate(r);
            if (r >= to)
                break;
            pos = m_rows[r].fields[0];
            continue;
        }
        const Row &row = m_rows[r];
        size_t f = 0;
        while (row.fields[f + 1] <= at)
            ++f;
        if (at + length > row.fields[f + 1]) { // runs into the next field
            pos = at + 1;
            continue;
        }
        const float w = float(weight(fieldOrder[f], startsWord(text, row.fields[f], at)));
        TokenMatch &match = matches[r - from];
        if (w > match.weight) { // on equal weights the earlier field wins
            match.weight = w;
            match.field = fieldOrder[f];
        }
        pos = row.fields[f + 1];
    }
}

void SearchIndex::searchRows(const std::vector<QByteArray> &tokens, std::optional<DeckKind> kind, qint64 nowMs,
                             size_t from, size_t to, std::vector<SearchHit> &out) const
{
    if (from >= to)
        return;
    // A row must hold every word: the rarest word (by its count in a sample of the rows' text) is
    // looked for first, and each next one only in the rows every word before it matched. The
    // matches keep the query's order, so the scores add up as they always did.
    std::vector<size_t> order(tokens.size());
    std::iota(order.begin(), order.end(), size_t(0));
    if (tokens.size() > 1) {
        constexpr size_t sampleBytes = 256 * 1024;
        const size_t start = m_rows[from].fields[0];
        const size_t sampleEnd = std::min(m_rows[to - 1].fields[5], start + sampleBytes);
        std::vector<size_t> seen(tokens.size(), 0);
        for (size_t t = 0; t < tokens.size(); ++t) {
            const char *text = m_text.data();
            for (size_t pos = start; pos < sampleEnd;) {
                const void *found = memmem(text + pos, sampleEnd - pos, tokens[t].constData(), size_t(tokens[t].size()));
                if (!found)
                    break;
                ++seen[t];
                pos = size_t(static_cast<const char *>(found) - text) + 1;
            }
        }
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return seen[a] < seen[b]; });
    }
    std::vector<std::vector<TokenMatch>> matches(tokens.size());
    const std::vector<TokenMatch> *candidates = nullptr;
    for (const size_t t : order) {
        matchToken(tokens[t], from, to, matches[t], candidates);
        candidates = &matches[t];
    }
    for (size_t i = from; i < to; ++i) {
        const Row &row = m_rows[i];
        if (kind && row.kind != *kind)
            continue;
        double sum = 0;
        bool deckNameOnly = true;
        bool all = true;
        for (const std::vector<TokenMatch> &tokenMatches : matches) {
            const TokenMatch &match = tokenMatches[i - from];
            if (match.weight <= 0) {
                all = false;
                break;
            }
            if (match.field != MatchField::deckName)
                deckNameOnly = false;
            sum += double(match.weight);
        }
        if (!all || (deckNameOnly && !row.isCover))
            continue;
        const double days = double(nowMs - row.modifiedMs) / 1000.0 / 86400.0;
        const double bonus = days < 0 ? 0.8 : 0.8 * std::exp(-days / 365.0);
        out.push_back({row.ref, sum + bonus, matches[0][i - from].field});
    }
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
                const auto row = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &r) { return r.ref == ref; });
                if (row == m_rows.end() || row->kind != *kind)
                    continue;
            }
            hits.push_back({ref, 0, MatchField::title});
        }
        return hits;
    }

    std::vector<QByteArray> queryTokens;
    for (const QString &token : folded)
        queryTokens.push_back(token.toUtf8());
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // Large indexes are searched in parts on a few threads; the parts are joined in row order, so
    // the result is the same as one pass.
    constexpr size_t rowsPerThread = 10000;
    const size_t threads = std::clamp<size_t>(m_rows.size() / rowsPerThread, 1,
                                              std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    if (threads == 1) {
        searchRows(queryTokens, kind, nowMs, 0, m_rows.size(), hits);
    } else {
        std::vector<std::vector<SearchHit>> parts(threads);
        std::vector<std::thread> workers;
        const size_t chunk = (m_rows.size() + threads - 1) / threads;
        auto part = [&](size_t t) {
            searchRows(queryTokens, kind, nowMs, std::min(t * chunk, m_rows.size()),
                       std::min((t + 1) * chunk, m_rows.size()), parts[t]);
        };
        for (size_t t = 1; t < threads; ++t)
            workers.emplace_back(part, t);
        part(0);
        for (std::thread &worker : workers)
            worker.join();
        for (std::vector<SearchHit> &p : parts)
            hits.insert(hits.end(), std::make_move_iterator(p.begin()), std::make_move_iterator(p.end()));
    }

    auto better = [](const SearchHit &a, const SearchHit &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.ref.deckID != b.ref.deckID)
            return a.ref.deckID < b.ref.deckID;
        return a.ref.number < b.ref.number;
    };
    if (qsizetype(hits.size()) > limit) {
        std::partial_sort(hits.begin(), hits.begin() + limit, hits.end(), better);
        hits.resize(size_t(limit));
    } else {
        std::sort(hits.begin(), hits.end(), better);
    }
    return hits;
}
