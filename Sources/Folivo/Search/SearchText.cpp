#include "SearchText.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

namespace SearchText {

namespace {

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// Runs an ICU conversion from `text` into a string of its own, written in place: first into room
// for twice the text, and again with the room the first run asked for when that was too little.
template<typename Convert>
QString converted(const QString &text, Convert convert)
{
    UErrorCode status = U_ZERO_ERROR;
    QString out(text.size() * 2 + 16, Qt::Uninitialized);
    const auto *src = reinterpret_cast<const UChar *>(text.utf16());
    int32_t length = convert(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), src, int32_t(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(length);
        length = convert(reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), src, int32_t(text.size()), &status);
    }
    if (U_FAILURE(status))
        return text;
    out.resize(length);
    return out;
}

QString normalized(const UNormalizer2 *normalizer, const QString &text)
{
    return converted(text, [normalizer](UChar *dest, int32_t capacity, const UChar *src, int32_t length, UErrorCode *error) {
        return unorm2_normalize(normalizer, src, length, dest, capacity, error);
    });
}

// Calls `take` with each code point of the text, and keeps it when `take` returns false. Kept
// code points are copied a run at a time.
template<typename Take>
QString eachCodePoint(const QString &text, Take take)
{
    QString out;
    out.reserve(text.size());
    const auto *units = reinterpret_cast<const UChar *>(text.utf16());
    const int32_t length = int32_t(text.size());
    int32_t kept = 0; // where the run of code points kept as they stand begins
    const auto flush = [&](int32_t to) {
        out.append(reinterpret_cast<const QChar *>(units + kept), to - kept);
    };
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c;
        U16_NEXT(units, i, length, c);
        if (U_IS_SURROGATE(c)) { // a lone half of a pair: what a string made of its code point holds
            flush(start);
            kept = i;
            if (!take(c, out))
                out.append(QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1));
            continue;
        }
        QString replaced;
        if (!take(c, replaced))
            continue;
        flush(start);
        out.append(replaced);
        kept = i;
    }
    flush(length);
    return out;
}

} // namespace

QString folded(QStringView text)
{
    if (isAscii(text))
        return text.toString().toLower(); // case folding of ASCII is lower-casing; nothing else applies

    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *nfd = unorm2_getNFDInstance(&status);
    const UNormalizer2 *nfc = unorm2_getNFCInstance(&status);
    const UNormalizer2 *nfkc = unorm2_getNFKCInstance(&status);
    if (U_FAILURE(status))
        return text.toString().toLower();

    const QString caseFolded = converted(text.toString(), [](UChar *dest, int32_t capacity, const UChar *src,
                                                              int32_t length, UErrorCode *error) {
        return u_strFoldCase(dest, capacity, src, length, U_FOLD_CASE_DEFAULT, error);
    });

    // Half-width and full-width forms first: a half-width voicing mark becomes the combining
    // one here, so that it composes with its kana below instead of standing apart.
    const QString ordinary = eachCodePoint(caseFolded, [nfkc](UChar32 c, QString &out) {
        const int type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        if (type != U_DT_WIDE && type != U_DT_NARROW)
            return false;
        UChar mapping[8];
        UErrorCode mappingStatus = U_ZERO_ERROR;
        const int32_t n = unorm2_getRawDecomposition(nfkc, c, mapping, 8, &mappingStatus);
        if (U_FAILURE(mappingStatus) || n <= 0)
            return false;
        out.append(reinterpret_cast<const QChar *>(mapping), n);
        return true;
    });
    const QString decomposed = normalized(nfd, ordinary);

    // Diacritics go; the voiced and semi-voiced sound marks of kana stay, since they make another
    // letter (ト and ド are different words' letters).
    const QString plain = eachCodePoint(decomposed, [](UChar32 c, QString &) {
        return u_charType(c) == U_NON_SPACING_MARK && c != 0x3099 && c != 0x309A;
    });
    const QString composed = normalized(nfc, plain);
    return converted(composed, [](UChar *dest, int32_t capacity, const UChar *src, int32_t length, UErrorCode *error) {
        return u_strToLower(dest, capacity, src, length, "", error);
    });
}

QString squeezed(const QString &text)
{
    return text.simplified();
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QStringList lines(const QString &text)
{
    QStringList out;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isNewline(text[i])) {
            if (i > start)
                out.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

bool isWordCharacter(char32_t codePoint)
{
    return u_hasBinaryProperty(UChar32(codePoint), UCHAR_ALPHABETIC)
        || u_getIntPropertyValue(UChar32(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

} // namespace SearchText
