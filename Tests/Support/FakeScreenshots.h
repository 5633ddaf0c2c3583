#pragma once

#include "FileAttributes.h"
#include "Screenshots.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

// Screenshots of the test's choosing, on real files: the folders are set by the test, and a file
// is a screenshot when its name is in `names`, or when `everyImage` is on, or when it is marked.
// Identity, birth time and the marker are the file system's (tests use folders where user
// attributes work); `refuseMarkers` acts as a file system without them, `createdOverride` pins
// birth times by file name.
class FakeScreenshots final : public Screenshots
{
public:
    QStringList folderList;
    QSet<QString> names;
    bool everyImage = true;
    bool refuseMarkers = false;
    QHash<QString, QDateTime> createdOverride;
    mutable int screenshotQuestions = 0;

    static QByteArray markerAttribute() { return QByteArrayLiteral("user.org.quillo.labrio.original"); }

    QStringList folders() const override { return folderList; }
    bool isScreenshot(const QString &path) const override
    {
        ++screenshotQuestions;
        return everyImage || names.contains(QFileInfo(path).fileName()) || marker(path).has_value();
    }
    std::optional<QDateTime> created(const QString &path) const override
    {
        if (const auto it = createdOverride.constFind(QFileInfo(path).fileName()); it != createdOverride.constEnd())
            return *it;
        return FileAttributes::created(path);
    }
    std::optional<FileId> identity(const QString &path) const override { return FileAttributes::identity(path); }
    std::optional<QString> marker(const QString &path) const override
    {
        if (refuseMarkers)
            return std::nullopt;
        const auto value = FileAttributes::attribute(path, markerAttribute());
        return value ? std::optional<QString>(QString::fromUtf8(*value)) : std::nullopt;
    }
    MarkResult setMarker(const QString &path, const QString &previousName) override
    {
        if (refuseMarkers)
            return MarkResult::Unsupported;
        return FileAttributes::setAttribute(path, markerAttribute(), previousName.toUtf8());
    }
};
