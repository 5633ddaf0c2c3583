#pragma once

#include <QString>
#include <QStringView>

#include <utility>

// The output line that the rejoin pass keeps gluing screen lines onto. The pass asks of it, before
// every glue, whether it looks like code, whether it ends a sentence and whether it ends in a long
// token. Asking those of the whole line each time would rescan a paragraph wrapped over thousands
// of screen lines thousands of times, so the line folds each character into a little state once,
// as soon as the character is final (only the last character can still grow, by a combining mark
// glued on), and answers from that state and its last character.
//
// The answers equal TextCleaner::looksLikeCode and TextCleaner::endsInLongToken of text().
class GluedLine
{
public:
    explicit GluedLine(const QString &line);

    void append(QStringView glue, QStringView rest);

    const QString &text() const { return m_text; }
    QString takeText() { return std::move(m_text); }
    bool isEmpty() const { return m_text.isEmpty(); }

    bool looksLikeCode() const;
    bool endsInSentenceEnd() const; // the last character is ".", "!", "?" or ":"
    bool endsInLongToken() const;

private:
    // The code signs of the trimmed line: " = ", ". ", "=>" and "->", found on whole characters.
    struct CodeSigns
    {
        char16_t before = 0; // the two characters before, when each is a single ASCII unit
        char16_t last = 0;
        qsizetype firstEnd[4] = {-1, -1, -1, -1}; // end of the first occurrence of each sign
        void add(char16_t character, qsizetype end);
    };

    // A run of characters between spaces (a piece of the line split at spaces).
    struct Piece
    {
        qsizetype length = 0;
        bool hasSlash = false;
        bool hasScheme = false; // contains "://"
        char16_t before = 0;
        char16_t last = 0;
        void add(char16_t character);
    };

    // Folding happens when a question is asked, so lines that are never asked cost nothing.
    void fold(qsizetype start, qsizetype end) const; // one final character
    void foldAll() const; // every character up to the last one
    CodeSigns signsWithLast() const;

    QString m_text;
    qsizetype m_trimStart = -1; // first code unit that is not whitespace; -1 while there is none
    qsizetype m_trimEnd = 0; // end of the last code unit that is not whitespace
    mutable qsizetype m_folded = 0; // characters before this position are folded and final
    mutable CodeSigns m_signs;
    mutable Piece m_run; // the piece that ends at m_folded (empty after a space)
    mutable Piece m_lastPiece; // the last non-empty piece before m_run
};
