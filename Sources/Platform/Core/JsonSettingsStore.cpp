#include "JsonSettingsStore.h"

#include <QFile>
#include <QJsonDocument>

#include <sys/stat.h>

JsonSettingsStore::JsonSettingsStore(QString filePath) : m_filePath(std::move(filePath)), m_file(m_filePath)
{
    reloadIfChanged();
}

JsonSettingsStore::Stamp JsonSettingsStore::stampOnDisk() const
{
    struct stat st {};
    if (::stat(QFile::encodeName(m_filePath).constData(), &st) != 0)
        return {};
    return Stamp{true, st.st_dev, st.st_ino, static_cast<qint64>(st.st_size),
                 static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

void JsonSettingsStore::reloadIfChanged() const
{
    const Stamp stamp = stampOnDisk();
    if (stamp == m_stamp)
        return;
    m_stamp = stamp;
    m_values = {};
    if (!stamp.exists)
        return;

    RecordFile &file = m_file;
    const std::optional<QByteArray> bytes = file.read();
    if (bytes) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
        if (error.error == QJsonParseError::NoError && doc.isObject()) {
            m_values = doc.object();
            return;
        }
        file.markDamaged();
    }
    // Keep what we could not read (junk, a file far too large, one we may not read) for the user
    // instead of writing over it on the next change; should that fail, no change is written until
    // it can be set aside.
    file.setAsideIfDamaged();
    m_stamp = stampOnDisk();
}

QJsonValue JsonSettingsStore::value(const QString &key) const
{
    reloadIfChanged();
    return m_values.value(key);
}

bool JsonSettingsStore::setValue(const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        return remove(key);
    reloadIfChanged();
    // A value the file already holds is not written again: every write is an atomic replace with
    // a flush to the disk, which can take a good part of a second on a busy disk, and callers set
    // values they may already have (a tool ends a pause each time it starts).
    if (const auto found = m_values.constFind(key); found != m_values.constEnd() && *found == value)
        return true;
    QJsonObject next = m_values;
    next.insert(key, value);
    return save(next);
}

bool JsonSettingsStore::remove(const QString &key)
{
    reloadIfChanged();
    if (!m_values.contains(key))
        return true;
    QJsonObject next = m_values;
    next.remove(key);
    return save(next);
}

QStringList JsonSettingsStore::keys() const
{
    reloadIfChanged();
    return m_values.keys();
}

bool JsonSettingsStore::save(const QJsonObject &object)
{
    if (!m_file.write(QJsonDocument(object).toJson(QJsonDocument::Indented),
                      QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    m_values = object;
    m_stamp = stampOnDisk();
    return true;
}

std::unique_ptr<SettingsStore> JsonSettingsStores::open(const QString &domain)
{
    return std::make_unique<JsonSettingsStore>(m_directory + QLatin1Char('/') + domain + QStringLiteral(".json"));
}
