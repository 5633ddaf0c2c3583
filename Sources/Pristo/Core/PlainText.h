#pragma once

#include <QString>
#include <QStringView>

// Character classes and small text operations shared by Pristo's text passes.
//
// Whitespace is the tab and the Unicode space separators (general category Zs, which includes the
// space and the no-break space); whitespace and newlines adds the line breaks LF, VT, FF, CR, NEL
// and the line and paragraph separators. Trimming works on code points, so a combining mark left
// behind by a trimmed space stays. The property tests look at one character (a grapheme cluster)
// and decide by its first code point.
class PlainText
{
public:
    PlainText() = delete;

    static bool isWhitespace(char32_t c);
    static bool isWhitespaceOrNewline(char32_t c);
    static bool isLineBreak(char32_t c); // U+000A to U+000D, U+0085, U+2028, U+2029

    static QStringView trimmed(QStringView text);
    static QStringView trimmedWithNewlines(QStringView text);
    static QStringView trimmedLineBreaks(QStringView text);
    static bool isBlank(QStringView line) { return trimmed(line).isEmpty(); }
    // Spaces (U+0020 characters) before the first other character: each is one code unit.
    static qsizetype leadingSpaces(QStringView line);
    // Whether any code point of the text is whitespace or a newline.
    static bool containsWhitespaceOrNewline(QStringView text);

    static bool isLetter(QStringView character); // Unicode Alphabetic
    static bool isNumeric(QStringView character); // has a Unicode numeric value
    static bool isUppercase(QStringView character); // Unicode Uppercase
    static bool isAsciiDigit(QStringView character); // exactly one of "0" to "9"

    // "1 <singular>" for one, "<n> <plural>" otherwise.
    static QString countPhrase(qsizetype count, QStringView singular, QStringView plural);
};
