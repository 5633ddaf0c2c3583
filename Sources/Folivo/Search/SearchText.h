#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The text forms every part of the slide search agrees on.
namespace SearchText {

// The folded form in which words are compared: full case folding, half-width and full-width
// forms made ordinary, diacritics removed (canonical decomposition without nonspacing marks,
// except the voicing marks of kana), composed again, then lower-cased. No locale takes part.
// White space is left as it is. Only the index in memory holds folded text: what is stored keeps
// the text as read, so a change here applies to a whole library at its next load.
QString folded(QStringView text);

// Every run of white space (line breaks included) made one space, none at either end.
QString squeezed(const QString &text);

// White space and line breaks removed at both ends.
QString trimmed(const QString &text);

// Whether a character ends a line: line feed, vertical tab, form feed, carriage return, next
// line, line separator, paragraph separator.
bool isNewline(QChar c);

// The text's lines at newline characters, empty lines left out.
QStringList lines(const QString &text);

// Whether a code point is a letter (alphabetic) or has a numeric type: what stands inside a word.
bool isWordCharacter(char32_t codePoint);

} // namespace SearchText
