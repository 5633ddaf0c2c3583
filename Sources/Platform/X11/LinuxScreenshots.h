#pragma once

#include "Screenshots.h"

#include <QRegularExpression>

class Paths;
class SettingsStores;

// Screenshots on a Linux desktop. The folders, in order: the list "Folders" of the settings
// domain "<prefix>.screenshots", the save folders named in the configuration of Spectacle,
// Flameshot and xfce4-screenshooter (and $XDG_SCREENSHOTS_DIR, which grim follows), then
// Pictures/Screenshots (GNOME) and Pictures. A screenshot is told by the names GNOME, Spectacle,
// Flameshot, xfce4-screenshooter, scrot and grim give, by the "Software" text of a PNG, or by our
// marker attribute.
class LinuxScreenshots final : public Screenshots
{
public:
    // `markerAttribute`: the extended attribute that holds a renamed screenshot's earlier name, a
    // user attribute ("user.…"), as those are the ones a user may set on own files; empty: the
    // build has no tool that marks screenshots.
    LinuxScreenshots(SettingsStores &settings, const Paths &paths, const QString &bundlePrefix,
                     const QByteArray &markerAttribute);

    QStringList folders() const override { return m_folders; }
    bool isScreenshot(const QString &path) const override;
    std::optional<QDateTime> created(const QString &path) const override;
    std::optional<FileId> identity(const QString &path) const override;
    std::optional<QString> marker(const QString &path) const override;
    MarkResult setMarker(const QString &path, const QString &previousName) override;

    // The screenshot programs' own tests, shared with the fake.
    static bool hasScreenshotName(const QString &fileName);
    // Whether the PNG's "Software" text (tEXt or uncompressed iTXt) names a screenshot program.
    static bool madeByScreenshotProgram(const QString &path);
    // "~", "$HOME" and file URLs made into plain absolute paths; empty for anything else.
    static QString expandFolder(const QString &text, const QString &home);

private:
    QStringList m_folders;
    QByteArray m_marker;
};
