/*
 * Finds where user-perceived characters begin and end, by two routes. If the code units on both
 * sides of a place are simple, a table and a check for CR LF decide; otherwise ICU's break
 * iterator is asked. The objects of a thread share that iterator, so each ICU question goes
 * through bind() first, which points it at this object's text if needed. Counting, searching and
 * splitting are built on these boundary steps.
 */
#include "Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <array>
#include <atomic>
#include <memory>

namespace {

// One character break iterator per thread, bound to the text of the Graphemes object that used it
// last. Creating an iterator costs far more than rebinding one.
struct BoundIterator
{
    std::unique_ptr<icu::BreakIterator> iterator;
    // The id of the Graphemes object whose text is set, or 0 for none.
    std::uint64_t boundTo = 0;
};

BoundIterator &threadIterator()
{
    thread_local BoundIterator bound;
    if (!bound.iterator) {
        UErrorCode status = U_ZERO_ERROR;
        bound.iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // The pointer stays null after a failure, and the next call tries again; users of the
        // iterator have to allow for null.
        if (U_FAILURE(status))
            bound.iterator.reset();
    }
    return bound;
}

// Starts at 1 because 0 means no id. Ids are compared instead of addresses, since a new object may
// sit where a destroyed one was. Relaxed order is enough, as the numbers only have to differ.
std::atomic<std::uint64_t> nextId{1};

using SimpleTable = std::array<std::uint64_t, 0x10000 / 64>;

// Code units whose grapheme break property is Other, Control, CR or LF: no rule of UAX #29 joins
// two of them, apart from CR LF. Surrogates are left out (their pair is one code point).
const SimpleTable &simpleTable()
{
    static const SimpleTable table = [] {
        SimpleTable bits{};
        for (UChar32 c = 0; c < 0x10000; ++c) {
            if (U16_IS_SURROGATE(c))
                continue;
            switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
            case U_GCB_OTHER:
            case U_GCB_CONTROL:
            case U_GCB_CR:
            case U_GCB_LF:
                // One bit per code unit, 64 to a word: U+00E9 is 233, so it has bit 41 of word 3.
                bits[c / 64] |= std::uint64_t(1) << (c % 64);
                break;
            default:
                break;
            }
        }
        return bits;
    }();
    return table;
}

bool isCrLf(char16_t a, char16_t b)
{
    return a == u'\r' && b == u'\n';
}

// An empty view may hold a null pointer; bind() hands ICU this one instead.
const UChar emptyText[1] = {0};

} // namespace

bool Graphemes::isSimpleBeyondAscii(char16_t unit)
{
    return (simpleTable()[unit / 64] >> (unit % 64)) & 1;
}

Graphemes::Graphemes(QStringView text) : m_text(text)
{
}

Graphemes::~Graphemes()
{
    // The iterator must not outlive its text: forget the binding so a later object rebinds.
    if (m_id == 0)
        return;
    BoundIterator &bound = threadIterator();
    // Another object may have bound the iterator since, and its binding must stay.
    if (bound.boundTo == m_id)
        bound.boundTo = 0;
}

void Graphemes::bind() const
{
    // The id is taken only here, so a text that the table decides alone never needs one, and its
    // destructor leaves the iterator alone.
    if (m_id == 0)
        m_id = nextId.fetch_add(1, std::memory_order_relaxed);
    BoundIterator &bound = threadIterator();
    // Without an iterator boundTo stays 0, which differs from m_id; the callers take that as a
    // failed binding.
    if (bound.boundTo == m_id || !bound.iterator)
        return;
    UErrorCode status = U_ZERO_ERROR;
    UText text = UTEXT_INITIALIZER;
    const UChar *chars = m_text.isEmpty() ? emptyText : reinterpret_cast<const UChar *>(m_text.utf16());
    utext_openUChars(&text, chars, m_text.size(), &status);
    bound.iterator->setText(&text, status); // keeps a shallow clone: the characters are not copied
    utext_close(&text);
    bound.boundTo = U_SUCCESS(status) ? m_id : 0;
}

bool Graphemes::icuIsBoundary(qsizetype pos) const
{
    bind();
    BoundIterator &bound = threadIterator();
    // When ICU cannot be used, each code unit passes for a character: this says yes everywhere,
    // and icuNext() and icuPrevious() move by one. Loops over the text therefore still come to an
    // end.
    if (bound.boundTo != m_id)
        return true;
    return bound.iterator->isBoundary(int32_t(pos));
}

qsizetype Graphemes::icuNext(qsizetype pos) const
{
    bind();
    BoundIterator &bound = threadIterator();
    if (bound.boundTo != m_id)
        return pos + 1;
    // following() looks strictly after `pos` and gives DONE when there is no boundary left, which
    // is turned into the text's end.
    const int32_t end = bound.iterator->following(int32_t(pos));
    return end == icu::BreakIterator::DONE ? m_text.size() : end;
}

qsizetype Graphemes::icuPrevious(qsizetype pos) const
{
    bind();
    BoundIterator &bound = threadIterator();
    if (bound.boundTo != m_id)
        return pos - 1;
    const int32_t start = bound.iterator->preceding(int32_t(pos));
    return start == icu::BreakIterator::DONE ? 0 : start;
}

bool Graphemes::isBoundary(qsizetype pos) const
{
    // The text's two ends are boundaries, and so is anything outside it; this also keeps the two
    // reads below in range.
    if (pos <= 0 || pos >= m_text.size())
        return true;
    const char16_t before = m_text[pos - 1].unicode();
    const char16_t after = m_text[pos].unicode();
    // Both sides must be simple. In "e" plus U+0301 the letter is but the accent is not, so ICU
    // decides.
    if (isSimple(before) && isSimple(after))
        return !isCrLf(before, after);
    return icuIsBoundary(pos);
}

// Reads the unit after `pos`, so `pos` + 1 must lie inside the text; next() makes sure of that
// before it calls.
qsizetype Graphemes::nextBeyondAscii(qsizetype pos) const
{
    const char16_t unit = m_text[pos].unicode();
    const char16_t following = m_text[pos + 1].unicode();
    if (isSimple(unit) && isSimple(following))
        return isCrLf(unit, following) ? pos + 2 : pos + 1;
    return icuNext(pos);
}

qsizetype Graphemes::previous(qsizetype pos) const
{
    if (pos <= 1)
        return 0;
    const char16_t unit = m_text[pos - 1].unicode();
    const char16_t before = m_text[pos - 2].unicode();
    // For "a\r\n" and `pos` 3 the pair is CR LF, so the result is 1 and not 2.
    if (isSimple(unit) && isSimple(before))
        return isCrLf(before, unit) ? pos - 2 : pos - 1;
    return icuPrevious(pos);
}

bool Graphemes::isAt(qsizetype pos, QStringView character) const
{
    // Only the end is checked, as `pos` is taken to be a boundary already; matchesAt() checks both
    // ends and the range.
    return !character.isEmpty() && m_text.mid(pos).startsWith(character) && isBoundary(pos + character.size());
}

bool Graphemes::matchesAt(qsizetype pos, QStringView needle) const
{
    return pos >= 0 && pos + needle.size() <= m_text.size() && m_text.mid(pos).startsWith(needle) && isBoundary(pos)
        && isBoundary(pos + needle.size());
}

qsizetype Graphemes::indexOf(QStringView needle, qsizetype from) const
{
    // An empty needle is found at `from` itself, with no boundary check.
    if (needle.isEmpty())
        return from <= m_text.size() ? from : -1;
    // A rejected hit moves the search on by one code unit, so overlapping hits are tried too.
    // Looking for "e" in "e", U+0301, "e" rejects the hit at 0, whose end at 1 is inside a
    // character, and returns 2.
    for (qsizetype at = m_text.indexOf(needle, from); at >= 0; at = m_text.indexOf(needle, at + 1)) {
        if (isBoundary(at) && isBoundary(at + needle.size()))
            return at;
    }
    return -1;
}

qsizetype Graphemes::count() const
{
    const qsizetype size = m_text.size();
    bool allSimple = true;
    qsizetype crLf = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = m_text[i].unicode();
        if (!isSimple(unit)) {
            allSimple = false;
            break;
        }
        if (unit == u'\n' && i > 0 && m_text[i - 1] == u'\r')
            ++crLf;
    }
    // "ab\r\n" has four units and one CR LF, so three characters. A single unit that is not simple
    // drops this tally, and the text is walked from its start.
    if (allSimple)
        return size - crLf;
    qsizetype characters = 0;
    for (qsizetype pos = 0; pos < size; pos = next(pos))
        ++characters;
    return characters;
}

qsizetype Graphemes::count(QStringView text)
{
    return Graphemes(text).count();
}

qsizetype Graphemes::offset(QStringView text, qsizetype characters)
{
    // One object serves the whole loop, so the iterator need not be bound anew at each step.
    const Graphemes g(text);
    qsizetype pos = 0;
    for (qsizetype i = 0; i < characters && pos < text.size(); ++i)
        pos = g.next(pos);
    return pos;
}

std::vector<QStringView> Graphemes::split(QStringView text)
{
    const Graphemes g(text);
    std::vector<QStringView> out;
    for (qsizetype pos = 0; pos < text.size();) {
        const qsizetype end = g.next(pos);
        // The pieces are views into `text`, not copies, and are valid only as long as its
        // characters.
        out.push_back(text.mid(pos, end - pos));
        pos = end;
    }
    return out;
}

QStringView Graphemes::first(QStringView text)
{
    return text.isEmpty() ? text : text.first(Graphemes(text).next(0));
}

QStringView Graphemes::last(QStringView text)
{
    return text.isEmpty() ? text : text.mid(Graphemes(text).previous(text.size()));
}

bool Graphemes::startsWith(QStringView text, QStringView prefix)
{
    return text.startsWith(prefix) && Graphemes(text).isBoundary(prefix.size());
}

bool Graphemes::endsWith(QStringView text, QStringView suffix)
{
    // "e" plus U+0301 does not end with U+0301 alone: the suffix would start at 1, inside the
    // character.
    return text.endsWith(suffix) && Graphemes(text).isBoundary(text.size() - suffix.size());
}

bool Graphemes::contains(QStringView text, QStringView needle)
{
    return Graphemes(text).indexOf(needle) >= 0;
}
