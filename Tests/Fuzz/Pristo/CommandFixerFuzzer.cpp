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
    // Outside quotes, invisible characters are gone and no character the fixer replaces is left
    // (one that carries a combining mark is another character and stays); quoted text is kept.
    // Straightened typographic quotes may pair up otherwise than they did (a straight quote ends
    // only at a straight one), so the quotes of the result are those of the copy only when it had
    // straight quotes alone.
    for (QChar c : text) {
        if (CommandFixer::quotes().contains(c.unicode()))
            return 0;
    }
    const std::vector<bool> quoted = CommandFixer::quotedUnits(result->text);
    for (qsizetype i = 0; i < result->text.size(); ++i) {
        if (!quoted[size_t(i)] && CommandFixer::invisible().contains(result->text[i].unicode()))
            std::abort();
    }
    const Graphemes characters(result->text);
    for (qsizetype pos = 0; pos < result->text.size(); pos = characters.next(pos)) {
        const QStringView character = characters.at(pos);
        const char16_t c = character.size() == 1 ? character[0].unicode() : 0;
        if (quoted[size_t(pos)])
            continue;
        if (CommandFixer::quotes().contains(c) || CommandFixer::spaces().contains(c) || c == 0x2013 || c == 0x2014
            || c == 0x2026)
            std::abort();
    }
    return 0;
}
