/*
 * Characters are classified by code point, with ICU deciding what plain comparisons cannot, and
 * the trimming functions apply these classes to the ends of a text. The trimmed results are views
 * that own no characters, so the caller must keep the text alive while using them.
 */
#include "PlainText.h"

#include "Graphemes.h"
#include "TrimmedBy.h"

#include <unicode/uchar.h>

namespace {

// Joins a surrogate pair, so D83D DE00 gives U+1F600. A surrogate without its partner is returned
// as it is, and an empty text gives 0.
char32_t firstCodePoint(QStringView text)
{
    if (text.isEmpty())
        return 0;
    const char16_t high = text[0].unicode();
    if (QChar::isHighSurrogate(high) && text.size() > 1 && QChar::isLowSurrogate(text[1].unicode()))
        return QChar::surrogateToUcs4(high, text[1].unicode());
    return high;
}

} // namespace

bool PlainText::isWhitespace(char32_t c)
{
    if (c == u' ' || c == u'\t')
        return true;
    // The remaining ASCII characters are settled without asking ICU; a line feed is thus not
    // whitespace here.
    if (c < 0x80)
        return false;
    return u_charType(UChar32(c)) == U_SPACE_SEPARATOR;
}

bool PlainText::isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool PlainText::isWhitespaceOrNewline(char32_t c)
{
    return isWhitespace(c) || isLineBreak(c);
}

QStringView PlainText::trimmed(QStringView text)
{
    // Every whitespace and newline character is in the basic plane, so code units serve.
    return trimmedBy(text, [](QChar c) { return isWhitespace(c.unicode()); });
}

QStringView PlainText::trimmedWithNewlines(QStringView text)
{
    return trimmedBy(text, [](QChar c) { return isWhitespaceOrNewline(c.unicode()); });
}

QStringView PlainText::trimmedLineBreaks(QStringView text)
{
    return trimmedBy(text, [](QChar c) { return isLineBreak(c.unicode()); });
}

// Two spaces before "x" give 2, but 1 if a combining accent follows the second space. A line of
// spaces only gives its full length.
qsizetype PlainText::leadingSpaces(QStringView line)
{
    qsizetype spaces = 0;
    while (spaces < line.size() && line[spaces] == u' ')
        ++spaces;
    // A combining mark after the last space makes that space part of another character.
    if (spaces > 0 && spaces < line.size() && !Graphemes(line).isBoundary(spaces))
        --spaces;
    return spaces;
}

bool PlainText::containsWhitespaceOrNewline(QStringView text)
{
    for (QChar c : text) {
        if (isWhitespaceOrNewline(c.unicode()))
            return true;
    }
    return false;
}

bool PlainText::isLetter(QStringView character)
{
    return !character.isEmpty() && u_hasBinaryProperty(UChar32(firstCodePoint(character)), UCHAR_ALPHABETIC);
}

bool PlainText::isNumeric(QStringView character)
{
    // Wider than the decimal digits: "½" counts as well.
    return !character.isEmpty()
        && u_getIntPropertyValue(UChar32(firstCodePoint(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool PlainText::isUppercase(QStringView character)
{
    return !character.isEmpty() && u_hasBinaryProperty(UChar32(firstCodePoint(character)), UCHAR_UPPERCASE);
}

bool PlainText::isAsciiDigit(QStringView character)
{
    // The size test rules out a digit followed by a combining mark.
    return character.size() == 1 && character[0] >= u'0' && character[0] <= u'9';
}

// Zero takes the plural, as in "0 links".
QString PlainText::countPhrase(qsizetype count, QStringView singular, QStringView plural)
{
    QString phrase = count == 1 ? QStringLiteral("1") : QString::number(count);
    phrase += u' ';
    phrase += count == 1 ? singular : plural;
    return phrase;
}
