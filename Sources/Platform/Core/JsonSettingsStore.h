#pragma once

#include "RecordFile.h"
#include "SettingsStore.h"

#include <QJsonObject>

#include <sys/types.h>

// A settings domain kept as one JSON object in one file, written whole and atomically on every
// change. A file that is not a JSON object (or cannot be read, or is far too large for settings)
// is set aside as "<name>.damaged-<time>" (see RecordFile) and the store starts empty. Another process (a tool's stand-alone app) may share the file: a change
// on disk since our last look is read again before any read or write, so neither side drops the
// other's keys.
class JsonSettingsStore final : public SettingsStore
{
public:
    explicit JsonSettingsStore(QString filePath);

    QJsonValue value(const QString &key) const override;
    bool setValue(const QString &key, const QJsonValue &value) override;
    bool remove(const QString &key) override;
    QStringList keys() const override;

    QString filePath() const { return m_filePath; }

private:
    struct Stamp
    {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;
        qint64 mtimeNs = 0;
        bool operator==(const Stamp &) const = default;
    };

    Stamp stampOnDisk() const;
    void reloadIfChanged() const;
    bool save(const QJsonObject &object);

    QString m_filePath;
    mutable RecordFile m_file;
    mutable QJsonObject m_values;
    mutable Stamp m_stamp;
};

// Domains as files "<dir>/<domain>.json".
class JsonSettingsStores final : public SettingsStores
{
public:
    explicit JsonSettingsStores(QString directory) : m_directory(std::move(directory)) {}
    std::unique_ptr<SettingsStore> open(const QString &domain) override;

private:
    QString m_directory;
};
