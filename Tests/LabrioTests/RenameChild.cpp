// Renames the screenshots that arrive in <root>/shots, with the real folder watch and timers,
// and kills itself with SIGKILL right after the <count>th event of a kind: "renamed" (a file
// moved to its new name), "marked" (a mark set), "saving" (a new history file begun), "saved" (a
// history file put in place); "none" runs until every shot is handled. The kill tests' child. The
// shots wait in <root>/incoming and are moved in one by one once the engine watches; a fourth
// argument "unmarked" plays a file system without marks.
#include "FakeScreenshots.h"
#include "FakeSettingsStore.h"
#include "FakeWorkspace.h"
#include "InotifyFolderWatcher.h"
#include "FolderEventSignal.h"
#include "ShotEngine.h"
#include "SystemClock.h"
#include "TimerScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QTimer>


namespace {
// Reads each picture's "text" from its width, on the GUI thread's next turn.
class InlineRecognizer final : public TextRecognizer
{
public:
    Ticket run(Job job) override
    {
        auto ticket = std::make_shared<int>(0);
        std::weak_ptr<int> wanted = ticket;
        QTimer::singleShot(0, [job = std::move(job), wanted] {
            struct ByWidth final : Engine
            {
                Result recognize(const QImage &image) override
                {
                    return {{{QStringLiteral("Harbour Report %1").arg(image.width()), 0.9, QRect(0, 0, 10, 4)}}, {}};
                }
            } engine;
            const std::function<void()> answer = job(engine);
            if (!wanted.expired() && answer)
                answer();
        });
        return ticket;
    }
};
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 4 && argc != 5)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString kind = QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    const QString shots = root + QStringLiteral("/shots");
    const QString data = root + QStringLiteral("/data/Labrio");

    bool watching = true;
    QString watched; // the folder whose events kill the child
    if (kind == QLatin1String("renamed") || kind == QLatin1String("marked"))
        watched = shots;
    else if (kind == QLatin1String("saving") || kind == QLatin1String("saved"))
        watched = data;
    if (kind == QLatin1String("renamed"))
        watching = killAfterMoves(shots, count);
    else if (kind == QLatin1String("marked"))
        watching = signalAfterEvents(shots, IN_ATTRIB, SIGKILL, count);
    else if (kind == QLatin1String("saving"))
        watching = signalAfterEvents(data, IN_CREATE, SIGKILL, count);
    else if (kind == QLatin1String("saved"))
        watching = signalAfterEvents(data, IN_MOVED_TO, SIGKILL, count);
    if (!watching)
        return 3;

    SystemClock clock;
    TimerScheduler scheduler;
    InotifyFolderWatcher watcher;
    FakeScreenshots screenshots;
    screenshots.folderList = {shots};
    screenshots.refuseMarkers = argc == 5 && QLatin1String(argv[4]) == QLatin1String("unmarked");
    InlineRecognizer recognizer;
    FakeWorkspace workspace;
    FakeSettingsStore prefs;
    prefs.setValue(QStringLiteral("includeApp"), false);
    ShotEngine engine(ShotEngine::Services{screenshots, watcher, scheduler, clock, recognizer, workspace}, prefs,
                      data, root, clock.now().addSecs(-3600), [] { return std::nullopt; });
    engine.start();
    if (!engine.isWatching())
        return 4;
    // Shots a killed run left in the folder are taken at the first folder event: make one.
    {
        QFile poke(shots + QStringLiteral("/.poke"));
        poke.open(QIODevice::WriteOnly);
        poke.close();
        poke.remove();
    }

    // The shots arrive one after another, as a user takes them.
    const QDir incoming(root + QStringLiteral("/incoming"));
    QStringList waiting = incoming.entryList(QDir::Files, QDir::Name);
    QTimer arrivals;
    QObject::connect(&arrivals, &QTimer::timeout, [&] {
        if (waiting.isEmpty())
            return;
        const QString name = waiting.takeFirst();
        QFile::rename(incoming.filePath(name), shots + u'/' + name);
    });
    arrivals.start(5);
    // Done when every shot has a new name, or carries a mark (a run killed between the mark and
    // the move left it, and it is never taken again); the kill normally comes first.
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (!waiting.isEmpty() || engine.working() != 0)
            return;
        const QStringList left = QDir(shots).entryList({QStringLiteral("shot-*")}, QDir::Files);
        if (std::all_of(left.cbegin(), left.cend(), [&](const QString &name) { return screenshots.marker(shots + u'/' + name); })) {
            if (!watched.isEmpty())
                awaitFolderEventSignal(watched); // a kill due by now comes first
            app.quit();
        }
    });
    done.start(50);
    QTimer::singleShot(60000, [&] { app.exit(5); });
    return app.exec();
}
