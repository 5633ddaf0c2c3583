#include "CommandFixer.h"
#include "FuzzText.h"
#include "Graphemes.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t mode = 0;
    const QString text = fuzzText(data, size, mode);
    const auto result = CommandFixer{}.fix(text);
    if (!result)
        return 0;
    if (result->parts.isEmpty() || result->text == text)
        std::abort();
    // Invisible characters are gone, and no character the fixer replaces is left (one that carries
    // a combining mark is another character and stays).
    for (QChar c : result->text) {
        if (CommandFixer::invisible().contains(c.unicode()))
            std::abort();
    }
    for (QStringView character : Graphemes::split(result->text)) {
        const char16_t c = character.size() == 1 ? character[0].unicode() : 0;
        if (CommandFixer::quotes().contains(c) || CommandFixer::spaces().contains(c) || c == 0x2013 || c == 0x2014
            || c == 0x2026)
            std::abort();
    }
    return 0;
}
