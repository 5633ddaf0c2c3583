#include "RenameRecord.h"

#include <cstdlib>

// "history.json" may hold anything another version, a crash or a hand edit left: reading must
// never fail hard, and whatever it accepts must survive a round trip unchanged, or undo would act
// on other names than the ones read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto read = RenameHistory::decode(json);
    if (!read)
        return 0;
    const auto again = RenameHistory::decode(RenameHistory::encode(read->records));
    if (!again || !again->complete() || again->records != read->records)
        std::abort();
    return 0;
}
