/*
 * Records the byte pairs and triples of a text in two bit sets, so that mayContain() can rule out
 * a literal without searching the text. add() and the two lookups must compute their bit positions
 * in the same way, or a literal that is present could be ruled out.
 */
#include "NGrams.h"

#include <QString>

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace {

// The 32-bit golden-ratio constant of multiplicative hashing.
constexpr std::uint32_t tripleHash(unsigned char a, unsigned char b, unsigned char c)
{
    return (std::uint32_t(a) * 65536u + std::uint32_t(b) * 256u + std::uint32_t(c)) * 2654435761u;
}

} // namespace

NGrams::NGrams(QStringView text)
{
    add(text.toUtf8());
}

NGrams NGrams::folded(QStringView text)
{
    // ASCII folds to lower case directly; anything else goes through ICU's full case folding, so
    // that a character folding to ASCII letters (U+212A KELVIN SIGN to "k", U+00DF to "ss") leaves
    // the same pairs as the letters it matches.
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 128) {
            folded.append(QChar(c >= u'A' && c <= u'Z' ? c + 32 : c));
            continue;
        }
        const qsizetype length
            = QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        // Full case folding gives at most three code points for one, so eight units are enough. If
        // ICU reports an error, the character is kept as it was.
        UChar out[8];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t n = u_strFoldCase(
            out, 8, reinterpret_cast<const UChar *>(text.utf16() + i), int32_t(length), U_FOLD_CASE_DEFAULT, &status);
        if (U_SUCCESS(status))
            folded.append(reinterpret_cast<const QChar *>(out), n);
        else
            folded.append(text.mid(i, length));
        // Skips the second half of a surrogate pair, which was folded together with the first.
        i += length - 1;
    }
    NGrams grams;
    grams.add(folded.toUtf8());
    return grams;
}

void NGrams::add(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i + 1 < n; ++i) {
        // The 16-bit index picks one of 1024 words and a bit in it. For "ab" it is 97 * 256 + 98 =
        // 24930, which is word 389, bit 34.
        const unsigned index = unsigned(p[i]) * 256u + p[i + 1];
        m_bigrams[index >> 6] |= std::uint64_t(1) << (index & 63);
        if (i + 2 < n) {
            const std::uint32_t h = tripleHash(p[i], p[i + 1], p[i + 2]);
            // The top 14 bits of the hash pick one of 16384 words and the next 6 bits the bit in
            // it.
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

// The hint is compared as given, so one tested against folded grams has to be folded already.
bool NGrams::mayContain(const QByteArray &hint) const
{
    const auto *p = reinterpret_cast<const unsigned char *>(hint.constData());
    const qsizetype n = hint.size();
    // An empty or one-byte hint has no pair to test, so it cannot be ruled out.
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
