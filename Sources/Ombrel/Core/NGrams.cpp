/*
 * Turns a text's bytes into two bitmaps, one for byte pairs and one for hashed triples, and tests
 * literals against them. The constructor, folded() and ofBytes() all end in add(), which only sets
 * bits, so nothing that occurs in the text is ever lost. mayContain() asks for the exact pairs
 * first, then the triples, and stops at the first one missing. A literal tested against a folded
 * set must be folded too, or its capitals would count as absent.
 */
#include "NGrams.h"

#include <QString>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace {

// The 32-bit golden-ratio constant of multiplicative hashing.
constexpr std::uint32_t tripleHash(unsigned char a, unsigned char b, unsigned char c)
{
    // The bytes form one 24-bit number, so the product wraps modulo 2^32 without merging two
    // triples; collisions come only from the bits dropped later.
    return (std::uint32_t(a) * 65536u + std::uint32_t(b) * 256u + std::uint32_t(c)) * 2654435761u;
}

} // namespace

NGrams::NGrams(QStringView text)
{
    add(text.toUtf8());
}

bool NGrams::foldsToAscii(char16_t c)
{
    static const std::vector<bool> table = [] {
        std::vector<bool> t(65536);
        for (char32_t u = 128; u < 65536; ++u) {
            // Half of a surrogate pair is no character, so characters beyond U+FFFF never count as
            // folding to ASCII.
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            const UChar in = UChar(u);
            UChar out[8];
            UErrorCode status = U_ZERO_ERROR;
            const int32_t n = u_strFoldCase(out, 8, &in, 1, U_FOLD_CASE_DEFAULT, &status);
            for (int32_t k = 0; U_SUCCESS(status) && k < n; ++k) {
                if (out[k] < 128)
                    t[u] = true;
            }
        }
        return t;
    }();
    return c >= 128 && table[c];
}

char16_t NGrams::asciiLetterFold(char16_t c)
{
    static const std::vector<char16_t> table = [] {
        std::vector<char16_t> t(65536);
        for (char32_t u = 128; u < 65536; ++u) {
            if (u >= 0xD800 && u <= 0xDFFF)
                continue;
            // Folding one to one, unlike the full folding above: U+00DF stays itself here and so
            // gives 0.
            const UChar32 folded = u_foldCase(UChar32(u), U_FOLD_CASE_DEFAULT);
            if (folded >= u'a' && folded <= u'z')
                t[u] = char16_t(folded);
        }
        return t;
    }();
    return c >= 128 ? table[c] : 0;
}

NGrams NGrams::folded(QStringView text)
{
    // ASCII folds to lower case directly. A character that folds to ASCII letters (U+212A KELVIN
    // SIGN to "k", U+00DF to "ss") goes through ICU's full case folding, so that it leaves the
    // same pairs as the letters it matches; anything else cannot take part in an ASCII literal
    // and stays as it is.
    QString folded;
    folded.reserve(text.size());
    for (QChar qc : text) {
        const char16_t c = qc.unicode();
        if (c < 128) {
            folded.append(QChar(c >= u'A' && c <= u'Z' ? c + 32 : c));
            continue;
        }
        if (!foldsToAscii(c)) {
            folded.append(qc);
            continue;
        }
        const UChar in = c;
        UChar out[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(out, 8, &in, 1, U_FOLD_CASE_DEFAULT, &status);
        // If ICU fails, the character is kept unfolded rather than dropped, so its neighbours form
        // no false pair.
        if (U_SUCCESS(status))
            folded.append(reinterpret_cast<const QChar *>(out), n);
        else
            folded.append(qc);
    }
    NGrams grams;
    grams.add(folded.toUtf8());
    return grams;
}

NGrams NGrams::ofBytes(const QByteArray &bytes)
{
    NGrams grams;
    grams.add(bytes);
    return grams;
}

void NGrams::add(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // "ab" gives 97 * 256 + 98 = 24930, which is bit 34 of word 389.
        const unsigned index = unsigned(p[i]) * 256u + p[i + 1];
        m_bigrams[index >> 6] |= std::uint64_t(1) << (index & 63);
        if (i + 2 < n) {
            const std::uint32_t h = tripleHash(p[i], p[i + 1], p[i + 2]);
            // The hash's top 14 bits choose one of 16384 words and the next 6 the bit in it;
            // hasTriple() must slice it the same way.
            m_trigrams[h >> 18] |= std::uint64_t(1) << ((h >> 12) & 63);
        }
    }
}

bool NGrams::hasPair(unsigned char a, unsigned char b) const
{
    const unsigned index = unsigned(a) * 256u + b;
    return m_bigrams[index >> 6] & (std::uint64_t(1) << (index & 63));
}

bool NGrams::hasTriple(unsigned char a, unsigned char b, unsigned char c) const
{
    const std::uint32_t h = tripleHash(a, b, c);
    return m_trigrams[h >> 18] & (std::uint64_t(1) << ((h >> 12) & 63));
}

bool NGrams::mayContain(const QByteArray &hint) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(hint.constData());
    const qsizetype n = hint.size();
    // An empty or one-byte hint has no pair to look up, so it can't be ruled out.
    if (n < 2)
        return true;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (!hasPair(p[i], p[i + 1]))
            return false;
    }
    if (n == 2)
        return true;
    for (qsizetype i = 0; i + 2 < n; ++i) {
        if (!hasTriple(p[i], p[i + 1], p[i + 2]))
            return false;
    }
    return true;
}
