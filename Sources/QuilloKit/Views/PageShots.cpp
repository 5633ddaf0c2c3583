/*
 * Draws QML pages offscreen, writes them to image files and reports any failure as false, so that
 * a program can turn it into its exit status. The environment comes first, then the application
 * object, then forEachScheme, which hands the caller a fresh engine for each scheme. From there
 * renderPanel or renderOverlay loads a view on that engine, shows it and passes it to render,
 * which settles the size, saves the picture and then checks the look.
 */
#include "PageShots.h"

#include "KitViews.h"
#include "PageLook.h"
#include "ToolDescriptor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace PageShots {

void prepare(const QTemporaryDir &scratch, bool home)
{
    // Qt chooses its platform plugin while the application object is built, so a later setting
    // would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QUILLO_REDUCE_MOTION", "1");
    if (home)
        qputenv("HOME", QFile::encodeName(scratch.filePath(QStringLiteral("home"))));
    // StandAloneContext hands the same "config" folder to its login item, so the two names must
    // change together.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("data"))));
}

QString outputFolder(int argc, char *argv[])
{
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(out);
    return out;
}

bool load(QQuickView &view, const QUrl &url, const QVariantMap &properties)
{
    // The root object takes these values while setSource creates it; set afterwards they would
    // come too late.
    view.setInitialProperties(properties);
    view.setSource(url);
    // Local files and resources are loaded by the time setSource returns. A view still loading
    // counts as failed, with no errors to print.
    if (view.status() == QQuickView::Ready)
        return true;
    for (const QQmlError &error : view.errors())
        std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    return false;
}

bool render(QQuickView &view, const QString &path)
{
    QCoreApplication::processEvents();
    // The window follows the page's size. Layouts settle only when a frame is drawn (a layout
    // sized by its new content, then the frame by the layout), so the page is drawn and the
    // window sized again until the two agree.
    if (QQuickItem *root = view.rootObject()) {
        // The limit ends the loop for a page that keeps changing size with its window; the last
        // size is then used. Sizes are compared in whole pixels, so a root 480.4 wide agrees with
        // a window of 480.
        for (int round = 0; round < 20; ++round) {
            view.grabWindow();
            if (view.size() == root->size().toSize())
                break;
            view.resize(root->size().toSize());
            QCoreApplication::processEvents();
        }
    }
    QCoreApplication::processEvents();
    // Saved before the checks, so a page that fails them still leaves its picture to look at.
    if (!save(view.grabWindow(), path))
        return false;
    // Each page drawn is also read as a user would: a page below the contrast a reader needs, or
    // with a control in Qt's bare style, fails the program.
    const QStringList problems = PageLook::check(view);
    for (const QString &problem : problems)
        std::fprintf(stderr, "look: %s: %s\n", qPrintable(QFileInfo(path).fileName()), qPrintable(problem));
    return problems.isEmpty();
}

// `done` is called on each round and once more at the end, so it must bear repeating; a condition
// met during the last round still counts. With 0 ms no events are served.
bool serveUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return done();
}

bool save(const QImage &image, const QString &path)
{
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "%s: could not write %s\n", qPrintable(QFileInfo(QCoreApplication::applicationFilePath()).fileName()),
                     qPrintable(path));
        return false;
    }
    std::printf("%s (%dx%d)\n", qPrintable(path), image.width(), image.height());
    return true;
}

QString Scheme::file(const QString &page) const
{
    return folder + QLatin1Char('/') + page + QLatin1Char('-') + name + QStringLiteral(".png");
}

bool forEachScheme(const QString &folder, const std::function<bool(const Scheme &)> &pages)
{
    bool ok = true;
    for (const char *name : {"light", "dark"}) {
        // Set before the engine is made, because a Palette reads the variable when it is
        // constructed.
        qputenv("QUILLO_COLOR_SCHEME", name);
        QQmlEngine engine;
        KitViews::prepare(engine);
        // `&=` does not short-circuit: the dark pages are drawn even when a light one failed. The
        // engine dies at the end of the pass, so `pages` must keep neither the Scheme nor a view
        // on it.
        ok &= pages(Scheme{QString::fromLatin1(name), engine, folder});
    }
    return ok;
}

bool renderPanel(const Scheme &scheme, const QUrl &window, const QVariantMap &properties, const QString &page,
                 bool settings, const std::function<bool(QQuickView &)> &shown)
{
    QQuickView view(&scheme.engine, nullptr);
    if (!load(view, window, properties))
        return false;
    view.show();
    if (settings) {
        if (auto *panel = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("panel")))
            panel->setProperty("showingSettings", true);
    }
    if (shown && !shown(view))
        return false;
    return render(view, scheme.file(page));
}

bool renderOverlay(const Scheme &scheme, const QUrl &window, const QVariantMap &properties, const QString &page)
{
    QQuickView view(&scheme.engine, nullptr);
    if (!load(view, window, properties))
        return false;
    // An alpha channel has to be requested before the native window exists, hence before show.
    view.setColor(Qt::transparent);
    view.show();
    return render(view, scheme.file(page));
}


// Each member is built from the one before it, so their order of declaration in the class must
// stay; destruction runs the other way round.
StandAloneContext::StandAloneContext(const QTemporaryDir &scratch, const ToolDescriptor &tool)
    : m_loginItem(scratch.filePath(QStringLiteral("config")), tool.standardDomain(), tool.app.name,
                  QCoreApplication::applicationFilePath())
    , m_loginSwitch(m_loginItem, tool.app.name)
    , m_context(tool.standAloneRecord(), &m_loginSwitch)
{
}

}
