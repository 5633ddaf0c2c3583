/*
 * Turns rename records into the JSON text of the history and back. Reading hands recordFrom to the
 * RecordFile helpers, which call for a record from a JSON value; it gives either a complete record
 * or nothing, so no half-filled record gets through. Writing builds one object per record, under
 * the same keys and in the list's order. The two directions must mirror each other: folder, date,
 * method and identity each have a text or number form that reading has to undo.
 */
#include "RenameRecord.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <cmath>

namespace {
const QDateTime &referenceDate()
{
    // Fixed in UTC, so a stored number means the same moment in whatever time zone it is read.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return reference;
}

// Shared by recordFrom and encode. Changing the text of a required key makes records already on
// disk fail to read.
const QString keyId = QStringLiteral("id");
const QString keyFolder = QStringLiteral("folder");
const QString keyOriginal = QStringLiteral("originalName");
const QString keyNew = QStringLiteral("newName");
const QString keyDate = QStringLiteral("date");
const QString keyMethod = QStringLiteral("method");
const QString keyUndone = QStringLiteral("undone");
const QString keyIdentity = QStringLiteral("identity"); // ours, only where markers are refused

QString identityText(const FileId &identity)
{
    return QStringLiteral("%1:%2:%3").arg(identity.device).arg(identity.inode).arg(identity.birthNanoseconds);
}

// Inverse of identityText: "5:1234:-1" gives device 5, inode 1234 and birth -1. The first two are
// unsigned, so a minus sign there fails the whole text.
std::optional<FileId> identityFrom(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 3)
        return std::nullopt;
    bool okDevice = false, okInode = false, okBirth = false;
    FileId identity{parts[0].toULongLong(&okDevice), parts[1].toULongLong(&okInode), parts[2].toLongLong(&okBirth)};
    if (!okDevice || !okInode || !okBirth)
        return std::nullopt;
    return identity;
}

std::optional<RenameRecord> recordFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(keyId), folder = object.value(keyFolder), original = object.value(keyOriginal),
                     renamed = object.value(keyNew), date = object.value(keyDate), method = object.value(keyMethod),
                     undone = object.value(keyUndone);
    if (!id.isString() || !folder.isString() || !original.isString() || !renamed.isString() || !date.isDouble()
        || !method.isString() || !undone.isBool())
        return std::nullopt;
    RenameRecord record;
    record.id = QUuid::fromString(id.toString());
    if (record.id.isNull())
        return std::nullopt;
    const QUrl url(folder.toString(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    record.folder = url.toLocalFile();
    // "//" names the folder "/" does: kept as written, "file:////" would come back as "file://",
    // which names no local folder.
    static const QRegularExpression repeatedSlashes(QStringLiteral("/{2,}"));
    record.folder.replace(repeatedSlashes, QStringLiteral("/"));
    // Stops at one character so that the root folder stays "/"; "/home/a/" becomes "/home/a".
    while (record.folder.size() > 1 && record.folder.endsWith(u'/'))
        record.folder.chop(1);
    if (!record.folder.startsWith(u'/'))
        return std::nullopt;
    record.originalName = original.toString();
    record.newName = renamed.toString();
    const double seconds = date.toDouble();
    // Keeps the product with 1000 within 1e14, which fits a qint64.
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
        return std::nullopt;
    // Rounded, as a double rarely holds thousandths exactly: 86400.5 gives 86400500 ms, half a
    // second into 2 January 2001.
    record.date = referenceDate().addMSecs(qint64(std::llround(seconds * 1000.0)));
    const auto named = namingMethodFromName(method.toString());
    if (!named)
        return std::nullopt;
    record.method = *named;
    record.undone = undone.toBool();
    // Optional: a missing or malformed identity leaves the field empty and the record is still
    // kept.
    if (const QJsonValue identity = object.value(keyIdentity); identity.isString())
        record.identity = identityFrom(identity.toString());
    return record;
}
}

namespace RenameHistory {

std::optional<RecordList<RenameRecord>> decode(const QByteArray &json)
{
    return RecordFile::decodeArray<RenameRecord>(json, recordFrom);
}

QList<RenameRecord> read(RecordFile &file)
{
    return file.readArray<RenameRecord>(recordFrom);
}

QByteArray encode(const QList<RenameRecord> &records)
{
    QJsonArray array;
    for (const RenameRecord &record : records) {
        QJsonObject object{
            {keyId, record.id.toString(QUuid::WithoutBraces).toUpper()},
            {keyFolder, QUrl::fromLocalFile(record.folder.endsWith(u'/') ? record.folder : record.folder + u'/')
                            .toString(QUrl::FullyEncoded)},
            {keyOriginal, record.originalName},
            {keyNew, record.newName},
            {keyDate, double(referenceDate().msecsTo(record.date)) / 1000.0},
            {keyMethod, namingMethodName(record.method)},
            {keyUndone, record.undone},
        };
        if (record.identity)
            object.insert(keyIdentity, identityText(*record.identity));
        array.append(object);
    }
    // Every "/" sits inside a string in compact JSON, so escaping them all is safe.
    return QJsonDocument(array).toJson(QJsonDocument::Compact).replace("/", "\\/");
}

}
