/*
 * Typed reads built on the backend's value(): each fetches the JSON value once and checks its type
 * before converting. A missing key or another type yields the fallback, or nothing for a list. No
 * type is coerced, so the string "1" is not an integer.
 */
#include "SettingsStore.h"

#include <QJsonArray>


bool SettingsStore::boolValue(const QString &key, bool fallback) const
{
    const QJsonValue v = value(key);
    return v.isBool() ? v.toBool() : fallback;
}

qint64 SettingsStore::integer(const QString &key, qint64 fallback) const
{
    return asInteger(value(key)).value_or(fallback);
}

double SettingsStore::number(const QString &key, double fallback) const
{
    const QJsonValue v = value(key);
    return v.isDouble() ? v.toDouble() : fallback;
}

QString SettingsStore::string(const QString &key, const QString &fallback) const
{
    const QJsonValue v = value(key);
    return v.isString() ? v.toString() : fallback;
}

std::optional<QStringList> SettingsStore::stringList(const QString &key) const
{
    const QJsonValue v = value(key);
    if (!v.isArray())
        return std::nullopt;
    QStringList out;
    for (const QJsonValue &element : v.toArray()) {
        // One element that is not a string rejects the whole list; an empty array still gives an
        // empty list.
        if (!element.isString())
            return std::nullopt;
        out << element.toString();
    }
    return out;
}

std::optional<qint64> SettingsStore::asInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger() answers its fallback for anything that is not a whole number in range; no
    // single value can come back as both fallbacks.
    const qint64 a = value.toInteger(0);
    // 2.5 gives 0 and then 1, so nothing; a stored 1 gives 1 twice and is returned.
    const qint64 b = value.toInteger(1);
    if (a != b)
        return std::nullopt;
    return a;
}
