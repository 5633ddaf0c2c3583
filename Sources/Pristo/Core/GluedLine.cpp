/*
 * Keeps the trimmed bounds and a running summary of a growing line, so that questions about its
 * ending and its code signs need no rescan. append() only adds text and moves the bounds;
 * looksLikeCode() and endsInLongToken() may call foldAll(), which feeds new characters through
 * fold() into the mutable state, and then add the still open last character to a copy. The bounds
 * must be current before folding, because fold() keeps what lies before the trimmed start out of
 * the signs.
 */
#include "GluedLine.h"

#include "Graphemes.h"
#include "PlainText.h"

#include <algorithm>

namespace {

enum Sign { Assignment, FullStop, FatArrow, Arrow };

// The character as its one ASCII code unit, or 0 for anything else.
char16_t asciiUnit(QStringView character)
{
    return character.size() == 1 && character[0].unicode() < 0x80 ? character[0].unicode() : 0;
}

bool isOneOf(QStringView character, QStringView set)
{
    return character.size() == 1 && set.contains(character[0]);
}

} // namespace

// Only the first end of a sign is kept: if that lies past the trimmed end, later ones do too. A
// character passed as 0 breaks a sign up.
inline void GluedLine::CodeSigns::add(char16_t character, qsizetype end)
{
    const auto found = [&](Sign sign) {
        if (firstEnd[sign] < 0)
            firstEnd[sign] = end;
    };
    if (before == u' ' && last == u'=' && character == u' ')
        found(Assignment);
    if (last == u'.' && character == u' ')
        found(FullStop);
    if (last == u'=' && character == u'>')
        found(FatArrow);
    if (last == u'-' && character == u'>')
        found(Arrow);
    before = last;
    last = character;
}

inline void GluedLine::Piece::add(char16_t character)
{
    ++length;
    hasSlash = hasSlash || character == u'/';
    // Tested before the shift below, while before and last still hold the two preceding
    // characters.
    hasScheme = hasScheme || (before == u':' && last == u'/' && character == u'/');
    before = last;
    last = character;
}

GluedLine::GluedLine(const QString &line)
{
    append({}, line);
}

void GluedLine::append(QStringView glue, QStringView rest)
{
    const qsizetype oldSize = m_text.size();
    m_text += glue;
    m_text += rest;
    // Trimming is by code point, and every whitespace character is one code unit.
    if (m_trimStart < 0) {
        for (qsizetype i = oldSize; i < m_text.size(); ++i) {
            if (!PlainText::isWhitespace(m_text[i].unicode())) {
                m_trimStart = i;
                break;
            }
        }
    }
    // Going back no further than the old text leaves the old end in place when only whitespace was
    // added.
    for (qsizetype i = m_text.size(); i > oldSize; --i) {
        if (!PlainText::isWhitespace(m_text[i - 1].unicode())) {
            m_trimEnd = i;
            break;
        }
    }
}

inline void GluedLine::fold(qsizetype start, qsizetype end) const
{
    const char16_t unit = asciiUnit(QStringView(m_text).mid(start, end - start));
    if (unit == u' ') {
        if (m_run.length > 0)
            m_lastPiece = m_run;
        m_run = {};
    } else {
        m_run.add(unit);
    }
    // The trimmed line starts at m_trimStart; a character cut by that start is no sign character.
    if (m_trimStart >= 0 && end > m_trimStart)
        m_signs.add(start < m_trimStart ? 0 : unit, end);
}

void GluedLine::foldAll() const
{
    // Appending can only change the last character (a combining mark joins it), so everything
    // before it is final.
    const Graphemes characters(m_text);
    const qsizetype lastStart = characters.previous(m_text.size());
    for (qsizetype pos = m_folded; pos < lastStart;) {
        const qsizetype end = characters.next(pos);
        fold(pos, end);
        pos = end;
    }
    m_folded = std::max(m_folded, lastStart);
}

GluedLine::CodeSigns GluedLine::signsWithLast() const
{
    // A copy, because the last character may still change when more text is glued on and must not
    // enter the folded state yet.
    CodeSigns signs = m_signs;
    const qsizetype size = m_text.size();
    if (m_folded < size && m_trimStart >= 0 && size > m_trimStart) {
        const char16_t unit = m_folded < m_trimStart ? 0 : asciiUnit(QStringView(m_text).mid(m_folded));
        signs.add(unit, size);
    }
    return signs;
}

bool GluedLine::looksLikeCode() const
{
    if (m_trimStart < 0)
        return false;
    const QStringView trimmed = QStringView(m_text).mid(m_trimStart, m_trimEnd - m_trimStart);
    if (isOneOf(Graphemes::last(trimmed), u"{};("))
        return true;
    for (QStringView start : {u"}", u"//", u"import ", u"def ", u"func "}) {
        if (Graphemes::startsWith(trimmed, start))
            return true;
    }
    foldAll();
    const CodeSigns signs = signsWithLast();
    // A sign that needs the trailing whitespace does not count: in "x = 1. " the full stop sign
    // ends at 7 but the trimmed line at 6, so the assignment still makes it code.
    const auto has = [&](Sign sign) { return signs.firstEnd[sign] >= 0 && signs.firstEnd[sign] <= m_trimEnd; };
    if (has(Assignment) && !has(FullStop))
        return true;
    return has(FatArrow) || has(Arrow);
}

bool GluedLine::endsInSentenceEnd() const
{
    return isOneOf(Graphemes::last(m_text), u".!?:");
}

bool GluedLine::endsInLongToken() const
{
    foldAll();
    Piece run = m_run;
    Piece lastPiece = m_lastPiece;
    if (m_folded < m_text.size()) {
        const char16_t unit = asciiUnit(QStringView(m_text).mid(m_folded));
        if (unit == u' ') {
            if (run.length > 0)
                lastPiece = run;
            run = {};
        } else {
            run.add(unit);
        }
    }
    // After trailing spaces the run is empty, and the last piece before them answers.
    const Piece &piece = run.length > 0 ? run : lastPiece;
    if (piece.length == 0)
        return false;
    // Length counts characters: "/usr/local/lib" has 14 and is too short, "/usr/local/lib/x" has
    // 16 and passes; a piece with "://" passes at any length.
    return piece.hasScheme || (piece.hasSlash && piece.length >= 15);
}
