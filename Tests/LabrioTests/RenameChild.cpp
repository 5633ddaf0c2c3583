// Renames the screenshots that arrive in <root>/shots, with the real folder watch and timers,
// and kills itself with SIGKILL right after the engine's <renames>th rename: the kill test's
// child. The shots wait in <root>/incoming and are moved in one by one once the engine watches.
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
    if (argc != 3)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int killAfter = std::atoi(argv[2]);
    const QString shots = root + QStringLiteral("/shots");

    if (!killAfterMoves(shots, killAfter))
        return 3;

    SystemClock clock;
    TimerScheduler scheduler;
    InotifyFolderWatcher watcher;
    FakeScreenshots screenshots;
    screenshots.folderList = {shots};
    InlineRecognizer recognizer;
    FakeWorkspace workspace;
    FakeSettingsStore prefs;
    prefs.setValue(QStringLiteral("includeApp"), false);
    ShotEngine engine(ShotEngine::Services{screenshots, watcher, scheduler, clock, recognizer, workspace}, prefs,
                      root + QStringLiteral("/data/Labrio"), root, clock.now().addSecs(-60), [] { return std::nullopt; });
    engine.start();
    if (!engine.isWatching())
        return 4;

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
    // Done when every shot has a new name; the kill normally comes first.
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (waiting.isEmpty() && engine.working() == 0 && QDir(shots).entryList({QStringLiteral("shot-*")}, QDir::Files).isEmpty())
            app.quit();
    });
    done.start(50);
    QTimer::singleShot(60000, [&] { app.exit(5); });
    return app.exec();
}
