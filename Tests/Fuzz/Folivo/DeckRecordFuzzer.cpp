#include "Models.h"

#include <cstdlib>

// Deck records are read back from disk, where anything may have been left: reading must never
// fail hard, and a record it accepts must survive a round trip unchanged. (Text that is not
// Unicode, such as a lone surrogate written as an escape, is made valid by the first write; from
// then on the record must stay as it is.)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto deck = DeckRecord::fromJsonBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!deck)
        return 0;
    if (!DeckRecord::isValidId(deck->id))
        std::abort();
    const auto again = DeckRecord::fromJsonBytes(deck->toJsonBytes());
    if (!again)
        std::abort();
    const auto third = DeckRecord::fromJsonBytes(again->toJsonBytes());
    if (!third || *third != *again)
        std::abort();
    return 0;
}
