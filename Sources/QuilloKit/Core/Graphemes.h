#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// User-perceived characters (extended grapheme clusters) of a text, as ICU's character break
// iterator finds them. The text tools count every length, index and width in these, never in code
// units.
//
// Most copied text is made of characters that never join a neighbour (ASCII, Latin, Cyrillic, CJK,
// box drawing, ...): between two such code units there is always a boundary, except inside CR LF.
// Those boundaries are decided from a table; only text around combining marks, joiners, Hangul
// jamo, regional indicators, prepended marks and surrogate pairs asks the break iterator.
//
// An object is bound to one text, which must outlive it and stay unchanged while it is used; the
// static helpers make one for a single question.
class Graphemes
{
public:
    explicit Graphemes(QStringView text);
    ~Graphemes();
    Graphemes(const Graphemes &) = delete;
    Graphemes &operator=(const Graphemes &) = delete;

    QStringView text() const { return m_text; }

    bool isBoundary(qsizetype pos) const;
    // End of the character that starts at the boundary `pos` (the text's size at most).
    qsizetype next(qsizetype pos) const
    {
        if (pos + 1 >= m_text.size())
            return m_text.size();
        const char16_t unit = m_text[pos].unicode();
        const char16_t following = m_text[pos + 1].unicode();
        if (unit < 0x80 && following < 0x80) // ASCII, by far the most common
            return unit == u'\r' && following == u'\n' ? pos + 2 : pos + 1;
        return nextBeyondAscii(pos);
    }
    // Start of the character that ends at the boundary `pos` (0 at least).
    qsizetype previous(qsizetype pos) const;
    // The character at the boundary `pos`, and whether it is exactly `character`.
    QStringView at(qsizetype pos) const { return m_text.mid(pos, next(pos) - pos); }
    bool isAt(qsizetype pos, QStringView character) const;

    // Whether `needle` occurs at `pos` with a character boundary at both of its ends.
    bool matchesAt(qsizetype pos, QStringView needle) const;
    // First occurrence of `needle` at or after `from` that begins and ends on boundaries; -1 if none.
    qsizetype indexOf(QStringView needle, qsizetype from = 0) const;

    qsizetype count() const;

    static qsizetype count(QStringView text);
    // Code-unit offset after the first `characters` characters (the text's size when shorter).
    static qsizetype offset(QStringView text, qsizetype characters);
    static std::vector<QStringView> split(QStringView text);
    static QStringView first(QStringView text);
    static QStringView last(QStringView text);
    // Comparisons by whole characters: "e" is no prefix of "é" written as e and a combining accent.
    static bool startsWith(QStringView text, QStringView prefix);
    static bool endsWith(QStringView text, QStringView suffix);
    static bool contains(QStringView text, QStringView needle);

    // Whether a code unit can never join the character before or after it (so that the boundary
    // between two such units is certain without the break iterator).
    static bool isSimple(char16_t unit) { return unit < 0x80 || isSimpleBeyondAscii(unit); }

private:
    static bool isSimpleBeyondAscii(char16_t unit);
    qsizetype nextBeyondAscii(qsizetype pos) const;
    bool icuIsBoundary(qsizetype pos) const;
    qsizetype icuNext(qsizetype pos) const;
    qsizetype icuPrevious(qsizetype pos) const;
    void bind() const;

    QStringView m_text;
    mutable std::uint64_t m_id = 0; // taken when the break iterator is first needed
};
