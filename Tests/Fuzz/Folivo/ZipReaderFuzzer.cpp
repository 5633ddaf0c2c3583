#include "ZipReader.h"

#include <cstdlib>

// Any bytes may be handed in as a deck. Every entry is read; what a read returns must have the
// length the directory promised (stored: its compressed size; deflated: its size).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const ZipReader::Opened opened = ZipReader::fromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!opened.reader)
        return 0;
    for (const ZipReader::Entry &entry : opened.reader->entries()) {
        const ZipReader::Read read = opened.reader->read(entry.name);
        if (read.bytes.has_value() == read.error.has_value())
            std::abort();
        if (!read.bytes)
            continue;
        const qint64 expected = entry.method == 0 ? entry.compressedSize : entry.size;
        if (read.bytes->size() != expected)
            std::abort();
    }
    return 0;
}
