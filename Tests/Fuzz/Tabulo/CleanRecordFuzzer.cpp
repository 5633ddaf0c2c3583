#include "CleanRecord.h"

#include <cstdlib>

// The last-clean record is read back from disk, where another version, a crash or a hand edit may
// have left anything: reading must never fail hard, and whatever it accepts must survive a round
// trip unchanged, or undo would act on something else than what was read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto record = CleanRecord::fromJson(json);
    if (!record)
        return 0;
    const auto again = CleanRecord::fromJson(record->toJson());
    if (!again || *again != *record)
        std::abort();
    return 0;
}
