/*
 * Imitates a trash folder on disk, where an item and its record are tied together by file name
 * alone. An item gets in either through moveToTrash(), which moves it and writes the record in one
 * call, or through reserve(), which only claims a name by creating the record. After a
 * reservation, release() drops the record if no item arrived, and forgetRestored() drops it once
 * the item has left again.
 */
#pragma once

#include "FileMover.h"
#include "Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

// A Trash in a folder of the test's own: "<folder>/files" holds the items, "<folder>/info" one
// "<name>.trashinfo" per item. Set `failing` to make every trash attempt fail.
class FakeTrash final : public Trash
{
public:
    explicit FakeTrash(QString folder) : m_folder(std::move(folder)) {}

    bool failing = false;

    std::optional<QString> moveToTrash(const QString &path) override
    {
        if (failing || !QFileInfo(path).exists())
            return std::nullopt;
        QDir().mkpath(filesFolder());
        QDir().mkpath(infoFolder());
        const QString name = QFileInfo(path).fileName();
        QString target = filesFolder() + QLatin1Char('/') + name;
        // A taken name gets a number at its end: a second "a.txt" becomes "a.txt.2", the next
        // "a.txt.3".
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = filesFolder() + QLatin1Char('/') + name + QLatin1Char('.') + QString::number(n);
        // A rename cannot cross file systems, so the trash folder must be on the same one as the
        // item; otherwise the item stays where it was.
        if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0)
            return std::nullopt;
        QFile info(infoPath(target));
        if (info.open(QIODevice::WriteOnly))
            info.write("[Trash Info]\nPath=" + QFile::encodeName(path) + "\n");
        return target;
    }

    std::optional<Place> reserve(const QString &path, const Announce &announce) override
    {
        if (failing || !FileMover::exists(QFile::encodeName(path)))
            return std::nullopt;
        QDir().mkpath(filesFolder());
        QDir().mkpath(infoFolder());
        const QString name = QFileInfo(path).fileName();
        QString target = filesFolder() + QLatin1Char('/') + name;
        // Records are checked too, because a reserved name has its record before any file is
        // there.
        for (int n = 2; QFileInfo::exists(target) || QFileInfo::exists(infoPath(target)); ++n)
            target = filesFolder() + QLatin1Char('/') + name + QLatin1Char('.') + QString::number(n);
        // Announced before the record exists, so a refusal leaves no record behind.
        if (announce && !announce(Place{target, infoPath(target)}))
            return std::nullopt;
        QFile info(infoPath(target));
        // NewOnly fails when the record already exists, so a name claimed since the check above is
        // not overwritten.
        if (!info.open(QIODevice::NewOnly))
            return std::nullopt;
        info.write("[Trash Info]\nPath=" + QFile::encodeName(path) + "\n");
        return Place{target, infoPath(target)};
    }

    void release(const Place &place) override
    {
        // The folder check matters because infoPath() looks only at the file name: a path
        // elsewhere would otherwise match the record of a trashed item with the same name.
        if (holds(place.file) && !QFileInfo::exists(place.file))
            QFile::remove(infoPath(place.file));
    }

    bool holds(const QString &path) const override
    {
        return FileMover::isInside(QFile::encodeName(path), QFile::encodeName(filesFolder()));
    }

    bool forgetRestored(const QString &pathInTrash) override
    {
        // While the item is still in the trash its record is kept; false also comes back when
        // there was no record to remove.
        if (QFileInfo::exists(pathInTrash))
            return false;
        return QFile::remove(infoPath(pathInTrash));
    }

    QString filesFolder() const { return m_folder + QStringLiteral("/files"); }
    QString infoFolder() const { return m_folder + QStringLiteral("/info"); }
    QStringList items() const { return QDir(filesFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }
    QStringList records() const { return QDir(infoFolder()).entryList(QDir::Files | QDir::Hidden); }

private:
    QString infoPath(const QString &pathInTrash) const
    {
        return infoFolder() + QLatin1Char('/') + QFileInfo(pathInTrash).fileName() + QStringLiteral(".trashinfo");
    }

    QString m_folder;
};
