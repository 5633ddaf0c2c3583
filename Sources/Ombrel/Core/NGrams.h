#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstdint>
#include <vector>

// Which byte pairs and (hashed) byte triples occur in a text's UTF-8 bytes. A literal whose pairs
// or triples are missing cannot occur in the text, so the scanner skips the expressions that need
// it; pairs are exact, triples may collide (a false "maybe" only costs a search that finds
// nothing).
class NGrams {
public:
    explicit NGrams(QStringView text);
    // The same over the text's case folding, for literals that expressions match in any case: a
    // folded literal can only occur when its folded pairs and triples do.
    static NGrams folded(QStringView text);
    // Of bytes as they are.
    static NGrams ofBytes(const QByteArray &bytes);

    // Whether a character outside ASCII case-folds to text holding ASCII letters.
    static bool foldsToAscii(char16_t c);
    // The ASCII letter a character outside ASCII folds to on its own (U+212A KELVIN SIGN to "k",
    // U+017F LONG S to "s"), or 0. Such a character matches that letter and nothing else in any
    // case, in literals and in character classes alike, so a lower-case reading can take it for
    // the letter. Characters that fold to several (U+00DF to "ss") give 0.
    static char16_t asciiLetterFold(char16_t c);

    // False only when `hint` (given as UTF-8, or as text) cannot be a substring of the text.
    bool mayContain(const QByteArray &hint) const;
    bool mayContain(QStringView hint) const { return mayContain(hint.toUtf8()); }

private:
    NGrams() = default;
    void add(const QByteArray &bytes);
    bool hasPair(unsigned char a, unsigned char b) const;
    bool hasTriple(unsigned char a, unsigned char b, unsigned char c) const;

    std::vector<std::uint64_t> m_bigrams = std::vector<std::uint64_t>(1024);
    std::vector<std::uint64_t> m_trigrams = std::vector<std::uint64_t>(16384);
};
