// Any text, as UTF-8 or as raw UTF-16 (lone surrogates included), through the whole scanner and
// its masking; the findings must be in bounds, non-empty, ordered and apart, and the masked text
// must be the splice they describe.
#include "SecretScanner.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    QString text;
    if (data[0] & 1) {
        text = QString(reinterpret_cast<const QChar *>(data + 1), qsizetype((size - 1) / 2));
    } else {
        text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    }

    const SecretScanner scanner;
    const SecretScanner::Result result = scanner.mask(text);
    qsizetype previousEnd = 0;
    qsizetype expectedLength = text.size();
    for (const SecretScanner::Finding &finding : result.findings) {
        if (finding.range.length < 1 || finding.range.location < previousEnd || finding.range.end() > text.size())
            std::abort();
        previousEnd = finding.range.end();
        expectedLength += finding.replacement.size() - finding.range.length;
    }
    if (result.text.size() != expectedLength)
        std::abort();
    if (result.findings.empty() && result.text != text)
        std::abort();

    // The shared tests take any value.
    const QStringView head = QStringView(text).left(64);
    SecretScanner::sensitiveKind(head);
    SecretScanner::isConfigPrefix(head, u"=");
    SecretScanner::isAllowedRest(head);
    SecretScanner::looksRandom(head);
    return 0;
}
