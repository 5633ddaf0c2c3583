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
