#include "SortRule.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>

// "rules.json" is the user's file: every rule it yields must write back to the same rule.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QJsonArray rules = doc.isArray() ? doc.array() : QJsonArray{doc.object()};
    for (const QJsonValue &value : rules) {
        const auto rule = SortRule::fromJson(value);
        if (!rule)
            continue;
        const auto again = SortRule::fromJson(rule->toJson());
        if (!again || *again != *rule)
            std::abort();
        SortRule::expandTilde(rule->customDestination.value_or(QString()), QStringLiteral("/home/ann"));
    }
    return 0;
}
