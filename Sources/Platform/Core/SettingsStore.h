#pragma once

#include <QJsonValue>
#include <QStringList>

#include <memory>
#include <optional>

// One settings domain: typed values under string keys. Values keep their JSON types, so a stored
// false reads back as a boolean and a map of integers as a map of integers. Every setter is on
// disk when it returns.
class SettingsStore
{
public:
    virtual ~SettingsStore() = default;

    // QJsonValue::Undefined when the key is absent.
    virtual QJsonValue value(const QString &key) const = 0;
    // False when the value could not be written; the value is then not kept either.
    virtual bool setValue(const QString &key, const QJsonValue &value) = 0;
    virtual bool remove(const QString &key) = 0;
    virtual QStringList keys() const = 0;

    bool contains(const QString &key) const { return !value(key).isUndefined(); }

    // Typed reads: the fallback when the key is absent or holds another type.
    bool boolValue(const QString &key, bool fallback = false) const;
    qint64 integer(const QString &key, qint64 fallback = 0) const;
    double number(const QString &key, double fallback = 0.0) const;
    QString string(const QString &key, const QString &fallback = {}) const;
    // Present only when the key holds an array whose every element is a string.
    std::optional<QStringList> stringList(const QString &key) const;

    // A whole number held by a JSON value (a number with no fractional part), or nothing.
    static std::optional<qint64> asInteger(const QJsonValue &value);
};

// Opens the store of a settings domain ("org.quillo.pristo").
class SettingsStores
{
public:
    virtual ~SettingsStores() = default;
    virtual std::unique_ptr<SettingsStore> open(const QString &domain) = 0;
};
