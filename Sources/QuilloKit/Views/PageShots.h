#pragma once

#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "QuilloAppContext.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

class QImage;
class QQmlEngine;
class QQuickView;
class QTemporaryDir;
struct ToolDescriptor;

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
// Sizes the window to its page, draws it and writes it to `path`; false as well when the page
// fails PageLook's checks (each fault printed on a "look:" line).
bool render(QQuickView &view, const QString &path);
// Writes `image` to `path` and prints where and how large.
bool save(const QImage &image, const QString &path);
// Serves Qt's events until `done` holds or `ms` have passed; whether it holds.
bool serveUntil(const std::function<bool()> &done, int ms);

// One pass over the pages in one colour scheme: its name ("light" or "dark"), a QML engine made
// for the pass and ready for the kit's views, and the folder the pictures go to.
struct Scheme
{
    QString name;
    QQmlEngine &engine;
    QString folder;
    // `folder`/`page`-<name>.png
    QString file(const QString &page) const;
};
// Draws the pages once in each colour scheme, light then dark, with QUILLO_COLOR_SCHEME set for
// the pass; whether every pass succeeded.
bool forEachScheme(const QString &folder, const std::function<bool(const Scheme &)> &pages);
// A tool's panel window on the scheme's engine: loaded with `properties`, shown, turned to its
// settings page when asked, handed to `shown` for what the page needs on screen (false: no
// picture), and written to the scheme's file for `page`.
bool renderPanel(const Scheme &scheme, const QUrl &window, const QVariantMap &properties, const QString &page,
                 bool settings = false, const std::function<bool(QQuickView &)> &shown = {});
// A window drawn over other programs (a heads-up display), on a clear background, written to the
// scheme's file for `page`.
bool renderOverlay(const Scheme &scheme, const QUrl &window, const QVariantMap &properties, const QString &page);

// What a stand-alone app's pages are given as `quilloApp`: the record it shows itself by and its
// Open at Login switch, over an autostart entry in `scratch`.
class StandAloneContext
{
public:
    StandAloneContext(const QTemporaryDir &scratch, const ToolDescriptor &tool);
    StandAloneContext(const StandAloneContext &) = delete;
    StandAloneContext &operator=(const StandAloneContext &) = delete;

    QuilloAppContext *context() { return &m_context; }

private:
    XdgAutostartLoginItem m_loginItem;
    LoginItemSwitch m_loginSwitch;
    QuilloAppContext m_context;
};

}
