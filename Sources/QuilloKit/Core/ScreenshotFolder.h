#pragma once

#include <QString>

// What the screenshot tools say about the folder they watch: its path for people ("~" for the
// home folder), why it cannot be read, and the nearest folder above it that a file manager can show.
namespace ScreenshotFolder {

// "~" and the rest when `folder` lies in `home` (whole path components only), else `folder`.
QString displayPath(const QString &folder, const QString &home);
// The no-access page's text: the folder as shown, then why it cannot be read.
QString noAccessText(const QString &folder, const QString &shown);
// The nearest existing folder above `folder`: its parent when that exists, else the next one up.
QString nearestExisting(const QString &folder);

}
