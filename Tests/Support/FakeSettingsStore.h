/*
 * Keeps settings as JSON values in a Domain held by shared pointer, so values and write count
 * outlive any one store. FakeSettingsStores keeps one Domain per name, made on first use, and
 * open(), shared() and store() all lead to that same object.
 */
#pragma once

#include "SettingsStore.h"

#include <QHash>
#include <QJsonObject>

#include <memory>

// An in-memory settings domain that counts its writes. Stores opened twice on the same domain
// by FakeSettingsStores share their values, as two opens of one file would.
class FakeSettingsStore final : public SettingsStore
{
public:
    struct Domain
    {
        QJsonObject values;
        int writes = 0;
    };

    // A store made this way gets a fresh Domain that no FakeSettingsStores knows of.
    FakeSettingsStore() : m_domain(std::make_shared<Domain>()) {}
    explicit FakeSettingsStore(std::shared_ptr<Domain> domain) : m_domain(std::move(domain)) {}

    QJsonValue value(const QString &key) const override { return m_domain->values.value(key); }
    bool setValue(const QString &key, const QJsonValue &value) override
    {
        m_domain->values.insert(key, value);
        // Counts calls rather than changes: setting an equal value again still adds one.
        ++m_domain->writes;
        return true;
    }
    bool remove(const QString &key) override
    {
        m_domain->values.remove(key);
        ++m_domain->writes;
        return true;
    }
    QStringList keys() const override { return m_domain->values.keys(); }

    int writes() const { return m_domain->writes; }
    Domain &domain() { return *m_domain; }

private:
    std::shared_ptr<Domain> m_domain;
};

class FakeSettingsStores final : public SettingsStores
{
public:
    std::unique_ptr<SettingsStore> open(const QString &domain) override
    {
        return std::make_unique<FakeSettingsStore>(shared(domain));
    }
    std::shared_ptr<FakeSettingsStore::Domain> shared(const QString &domain)
    {
        // A reference into the hash: a new name starts as a null pointer, and the assignment below
        // keeps its Domain for later callers.
        auto &slot = m_domains[domain];
        if (!slot)
            slot = std::make_shared<FakeSettingsStore::Domain>();
        return slot;
    }
    FakeSettingsStore store(const QString &domain) { return FakeSettingsStore(shared(domain)); }

private:
    QHash<QString, std::shared_ptr<FakeSettingsStore::Domain>> m_domains;
};
