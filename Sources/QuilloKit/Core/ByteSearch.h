#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first occurrence of `needle` (`n` bytes, at least one) in `haystack` (`size` bytes), or
// null. Sixteen places are tested at once for the needle's first and last bytes, and only where
// both agree is the rest compared: on text whose bytes are spread evenly (prose, base64, hex) a
// byte-by-byte search, or one that first looks for a single byte, stops at almost every place.
inline const char *findBytes(const char *haystack, std::size_t size, const char *needle, std::size_t n)
{
    if (n == 0 || n > size)
        return n == 0 ? haystack : nullptr;
    if (n == 1)
        return static_cast<const char *>(std::memchr(haystack, needle[0], size));
    const std::size_t last = size - n; // the last place the needle can start
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i lastByte = _mm_set1_epi8(needle[n - 1]);
    for (; i + 16 <= last + 1; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(haystack + i + n - 1));
        unsigned mask
            = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, lastByte))));
        while (mask) {
            const unsigned bit = unsigned(__builtin_ctz(mask));
            if (std::memcmp(haystack + i + bit + 1, needle + 1, n - 2) == 0)
                return haystack + i + bit;
            mask &= mask - 1;
        }
    }
#endif
    for (; i <= last; ++i) {
        if (haystack[i] == needle[0] && haystack[i + n - 1] == needle[n - 1]
            && std::memcmp(haystack + i + 1, needle + 1, n - 2) == 0)
            return haystack + i;
    }
    return nullptr;
}
