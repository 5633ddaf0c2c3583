#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QImage;
class QQuickView;
class QTemporaryDir;

// What the programs that render pages to PNG files share (`make screenshots`): a scratch home
// and XDG folders, so nothing of the user's is read or written, offscreen software drawing
// without motion, and views written to files at their page's size. Problems go to stderr under
// the program's name.
namespace PageShots {

// Before the application object is made: offscreen drawing, and the XDG config and data folders
// (and, with `home`, HOME) inside `scratch`.
void prepare(const QTemporaryDir &scratch, bool home = false);
// The folder named by the first argument, else "screenshots"; made when missing.
QString outputFolder(int argc, char *argv[]);
// Loads `url` into the view with the given initial properties; false (the errors printed) when it fails.
bool load(QQuickView &view, const QUrl &url, const QVariantMap &properties);
// Sizes the window to its page, draws it and writes it to `path`.
bool render(QQuickView &view, const QString &path);
// Writes `image` to `path` and prints where and how large.
bool save(const QImage &image, const QString &path);
// Serves Qt's events until `done` holds or `ms` have passed; whether it holds.
bool serveUntil(const std::function<bool()> &done, int ms);

}
