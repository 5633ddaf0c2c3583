/*
 * Turns QML pages into image files in a fixed sequence: prepare() sets the environment Qt reads
 * when the application object is made, load() fills a view, and render() sizes and grabs it and
 * hands the picture to save(). serveUntil() can be used in between to let a page settle.
 */
#include "PageShots.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace PageShots {

void prepare(const QTemporaryDir &scratch, bool home)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("QUILLO_REDUCE_MOTION", "1");
    if (home)
        qputenv("HOME", QFile::encodeName(scratch.filePath(QStringLiteral("home"))));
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
    // Must come before setSource(), which creates the root object with these properties.
    view.setInitialProperties(properties);
    view.setSource(url);
    if (view.status() == QQuickView::Ready)
        return true;
    for (const QQmlError &error : view.errors())
        std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
    return false;
}

bool render(QQuickView &view, const QString &path)
{
    QCoreApplication::processEvents();
    // The window follows the page's size.
    if (QQuickItem *root = view.rootObject())
        view.resize(root->size().toSize());
    // A second round lets the page take in the new size before it is grabbed.
    QCoreApplication::processEvents();
    return save(view.grabWindow(), path);
}

bool serveUntil(const std::function<bool()> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        // Up to 20 ms of events, then a 5 ms sleep, so that waiting does not keep a core busy.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    // Asked once more, so a condition met in the last round still counts.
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

}
