/*
 * Turns fuzzer bytes into a text and aborts when the text cleaner breaks one of its promises. Each
 * input passes three checks in turn: the grapheme count against ICU's, the cleaned text against
 * the input, and the rejoin pass against a plain model of it written here. The model measures
 * whole lines afresh, so a difference in the lines or in the number joined shows where the real
 * pass's running state went astray. The first byte, handed back as the mode, also picks the
 * options.
 */
#include "FuzzText.h"
#include "Graphemes.h"
#include "PlainText.h"
#include "TextCleaner.h"

#include <unicode/brkiter.h>

#include <cstdlib>
#include <memory>

namespace {

// The grapheme table must agree with ICU's break iterator on every text.
void checkCharacterCount(const QString &text)
{
    // Built on the first call and kept for the whole run; each call only gives it a new text.
    static std::unique_ptr<icu::BreakIterator> icu = [] {
        UErrorCode status = U_ZERO_ERROR;
        return std::unique_ptr<icu::BreakIterator>(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    }();
    // Refers to the QString's own units without copying them, so the text must stay alive and
    // unchanged while the iterator walks it. The false says that no terminator is promised after
    // the given length.
    icu::UnicodeString unicode(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    icu->setText(unicode);
    qsizetype count = 0;
    // Each step lands on the end of one character, so the steps are the count; an empty text is
    // done at once and gives 0.
    for (int32_t b = icu->next(); b != icu::BreakIterator::DONE; b = icu->next())
        ++count;
    if (count != Graphemes::count(text))
        std::abort();
}

// The wrap test as its rules read, asking its questions of the whole previous line.
bool plainIsWrapped(qsizetype segmentLength, const QString &previous, QStringView next, qsizetype width)
{
    const QStringView unindented = next.mid(PlainText::leadingSpaces(next));
    const Graphemes characters(unindented);
    qsizetype wordEnd = 0;
    while (wordEnd < unindented.size() && !characters.isAt(wordEnd, u" "))
        wordEnd = characters.next(wordEnd);
    // A break counts as a wrap only if the next word had no room. At width 80 after 76 characters,
    // a word of 4 needs 76 + 1 + 4 = 81 and was wrapped; one of 3 fits exactly, so the break was
    // meant. Zero means a line that is empty or only spaces.
    if (wordEnd == 0 || segmentLength + 1 + Graphemes::count(unindented.first(wordEnd)) <= width)
        return false;
    if (TextCleaner::isStructural(unindented))
        return false;
    if (TextCleaner::looksLikeCode(previous) || TextCleaner::looksLikeCode(next))
        return false;
    // Compares a whole character: a full stop carrying a combining mark is longer than one unit
    // and does not end the sentence.
    const QStringView last = Graphemes::last(previous);
    return !(last.size() == 1 && QStringView(u".!?:").contains(last[0]));
}

// The rejoin pass as its rules read; the real one keeps incremental state for the growing line.
QStringList plainRejoin(const QStringList &lines, std::optional<qsizetype> knownWidth, int &rejoined)
{
    qsizetype longest = 0;
    qsizetype nonEmpty = 0;
    for (const QString &line : lines) {
        longest = std::max(longest, Graphemes::count(line));
        nonEmpty += !line.isEmpty();
    }
    if (lines.isEmpty() || longest < 40)
        return lines;
    // A known width of 80 asks for at least 68 characters before a join; a guessed one asks for
    // half the longest line.
    qsizetype minimumPrevious = knownWidth ? *knownWidth - 12 : longest / 2;
    if (!knownWidth) {
        qsizetype nearlyFull = 0;
        for (const QString &line : lines)
            nearlyFull += Graphemes::count(line) >= longest - 8;
        // A guessed width needs evidence. With a longest line of 72, lines from 64 up are nearly
        // full, and the longest is itself one of the two required.
        if (longest < 50 || nonEmpty < 3 || nearlyFull < 2)
            return lines;
    }
    QStringList out;
    qsizetype previousLength = 0;
    qsizetype paragraphIndent = 0;
    for (const QString &line : lines) {
        if (!out.isEmpty() && !out.last().isEmpty() && !line.isEmpty()
            && TextCleaner::indent(line) == paragraphIndent && previousLength >= minimumPrevious
            && plainIsWrapped(previousLength, out.last(), line, longest)) {
            // A long token that ran into the edge was cut in the middle, so its halves join
            // without a space.
            const bool cut = TextCleaner::endsInLongToken(out.last()) && previousLength >= longest - 1;
            out.last() += (cut ? QString() : QStringLiteral(" ")) + line.mid(paragraphIndent);
            ++rejoined;
        } else {
            out.append(line);
            // Continuation lines must align with the text after the bullet: indent 2 and bullet
            // width 2 ask for an indent of 4.
            paragraphIndent = TextCleaner::indent(line) + TextCleaner::bulletWidth(line);
        }
        // The length of the source line, not of the joined one, which soon outgrows any width and
        // would make every next line look wrapped.
        previousLength = Graphemes::count(line);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t mode = 0;
    const QString text = fuzzText(data, size, mode);
    checkCharacterCount(text);

    const auto minimum = (mode & 2) ? TextCleaner::Confidence::High : TextCleaner::Confidence::Low;
    const auto result = TextCleaner{bool(mode & 4)}.clean(text, minimum);
    if (result && (result->text == text || result->report == TextCleaner::Report{}))
        std::abort();

    const QStringList lines = text.split(u'\n');
    // The upper four bits give widths from 30 to 90 in steps of 4: mode 0xA8 has the switch set
    // and yields 30 + 10 * 4 = 70.
    const std::optional<qsizetype> knownWidth =
        (mode & 8) ? std::optional<qsizetype>(30 + (mode >> 4) * 4) : std::nullopt;
    TextCleaner::Report report;
    int rejoined = 0;
    if (TextCleaner::rejoin(lines, knownWidth, report) != plainRejoin(lines, knownWidth, rejoined)
        || report.rejoinedLines != rejoined)
        std::abort();
    return 0;
}
