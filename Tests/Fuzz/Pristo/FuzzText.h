#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes as a text. The first byte chooses: UTF-8 (what the clipboard hands over) or
// raw UTF-16 code units, so lone surrogates and every code point are reached as well. It is also
// returned for the target to take a switch or two from.
inline QString fuzzText(const uint8_t *data, size_t size, uint8_t &mode)
{
    mode = size > 0 ? data[0] : 0;
    if (size > 0) {
        ++data;
        --size;
    }
    if (mode & 1)
        return QString(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}
