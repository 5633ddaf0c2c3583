#include "FuzzText.h"
#include "LinkCleaner.h"
#include "PlainText.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t mode = 0;
    const QString text = fuzzText(data, size, mode);
    const auto result = LinkCleaner{}.clean(text);
    if (!result)
        return 0;
    // A cleaned link says what changed, differs from the copy, and is a link again.
    if (result->parts.isEmpty() || result->text == PlainText::trimmedWithNewlines(text)
        || !UrlComponents::parse(result->text))
        std::abort();
    return 0;
}
