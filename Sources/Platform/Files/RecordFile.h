#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The records of a JSON array that could be read, and how many could not.
template <typename Record>
struct RecordList
{
    QList<Record> records;
    int skipped = 0;
    bool complete() const { return skipped == 0; }
};

// A file of records a tool keeps (a history, a list of calls, a record of a change to undo, a
// settings domain), read forgivingly and never written over while it holds something we could
// not read: a file that is too large, not a regular file, unreadable, not the JSON we expect, or
// holding one record we could not read is set aside as "<name>.damaged-<time>" before the next
// write, so the user keeps it, and only the records that read are carried on. The size limit keeps
// a file of junk from taking the program's memory: such a file is never read, only set aside.
class RecordFile
{
public:
    // Far above what any of our record files holds (a few hundred kilobytes at most).
    static constexpr qint64 defaultSizeLimit = 4 * 1024 * 1024;

    explicit RecordFile(QString path, qint64 sizeLimit = defaultSizeLimit)
        : m_path(std::move(path)), m_sizeLimit(sizeLimit)
    {
    }
    const QString &path() const { return m_path; }

    // The whole file; nothing when it is missing, and nothing (the file marked damaged) when it
    // is larger than the limit, not a regular file or cannot be read. Each read judges the file
    // afresh.
    std::optional<QByteArray> read();
    // The records of the file's JSON array, each made by `from` (a function from QJsonValue to
    // std::optional<Record>); a file that is no JSON array, or any record `from` refuses, marks
    // the file damaged. A missing file gives no records and is not damaged.
    template <typename Record, typename From>
    QList<Record> readArray(From from)
    {
        const std::optional<QByteArray> bytes = read();
        if (!bytes)
            return {};
        std::optional<RecordList<Record>> list = decodeArray<Record>(*bytes, from);
        if (!list || !list->complete())
            markDamaged();
        return list ? std::move(list->records) : QList<Record>{};
    }

    // The file holds something the caller could not read.
    void markDamaged() { m_damaged = true; }
    bool isDamaged() const { return m_damaged; }

    // Moves a file found damaged aside; true when nothing is left in the way of a write (the file
    // was sound, is gone, or was moved). After a failure the file must not be written over.
    bool setAsideIfDamaged();
    // Writes the bytes atomically, a damaged file first set aside; false when either failed (the
    // file on disk is then as it was). `permissions`, when given, are the new file's.
    bool write(const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // Moves the file at `path` to "<path>.damaged-<yyyyMMdd-HHmmss-zzz>" (a number added when that
    // is taken); the path it got, nothing when it could not be moved.
    static std::optional<QString> setAside(const QString &path);

    // The readable records of a JSON array, in order; nothing when the text is no JSON array.
    template <typename Record, typename From>
    static std::optional<RecordList<Record>> decodeArray(const QByteArray &json, From from)
    {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        if (error.error != QJsonParseError::NoError || !document.isArray())
            return std::nullopt;
        RecordList<Record> list;
        const QJsonArray array = document.array();
        for (const QJsonValue &value : array) {
            if (std::optional<Record> record = from(value))
                list.records.append(std::move(*record));
            else
                ++list.skipped;
        }
        return list;
    }

private:
    QString m_path;
    qint64 m_sizeLimit;
    bool m_damaged = false;
};
