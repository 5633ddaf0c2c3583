#include "FuzzText.h"
#include "IcuRegex.h"
#include "MarkdownFlattener.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    uint8_t mode = 0;
    const QString text = fuzzText(data, size, mode);
    const auto result = MarkdownFlattener{bool(mode & 2)}.flatten(text);
    if (result && (result->parts.isEmpty() || result->text == text))
        std::abort();

    // The linear link pattern must find the links the plain pattern finds (short texts only: the
    // plain pattern is quadratic). Without bold, italic and code marks only links change.
    if (text.size() <= 512) {
        static const IcuRegex plain(QStringLiteral(R"(\[([^\]\n]+)\]\((https?://[^)\s]+)\))"));
        QString linksOnly = text;
        linksOnly.remove(u'*').remove(u'_').remove(u'`');
        const QString expected = plain.replaceAll(linksOnly, [&](const IcuRegex::Match &m) {
            const QString label = m.captured(linksOnly, 1).toString();
            const QString address = m.captured(linksOnly, 2).toString();
            return label == address ? label : label + QStringLiteral(" (") + address + QLatin1Char(')');
        });
        if (MarkdownFlattener::inlineMarks(linksOnly) != expected)
            std::abort();
    }
    return 0;
}
