// One clean of <root>/home/Desktop into its rule folders, the crash tests' child. HOME and the XDG
// folders are the test's. Arguments: <root> <trash folder> <when> [installers]
//   <when> "never": the clean runs to its end;
//          "stop-after-<n>": the child stops itself (SIGSTOP) once <n> items have left the Desktop,
//          holding the record's lock, for the test to start a second clean and kill this one;
//          "kill-after-<n>": it kills itself (SIGKILL) once <n> items have left the Desktop;
//          "kill-in-copy": it kills itself once a hidden half-made copy appears in the Trash;
//          "kill-at-reservation": it kills itself as soon as the Trash has written the record of
//          the first place it takes, before the clean's next step.
//   "installers": installers of installed apps go to the Trash.
// It prints "waiting" when it finds the record's lock held by another clean, and "done" when its
// clean has ended.
#include "DesktopCleaner.h"
#include "FakePlatform.h"
#include "FolderEventSignal.h"
#include "RuleStore.h"
#include "SystemClock.h"
#include "TimerScheduler.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// The test's Trash, killing this process the moment it has written the record of a place.
class KillingTrash final : public Trash
{
public:
    explicit KillingTrash(const QString &folder) : m_trash(folder) {}
    std::optional<QString> moveToTrash(const QString &path) override { return m_trash.moveToTrash(path); }
    std::optional<Place> reserve(const QString &path, const Announce &announce) override
    {
        auto place = m_trash.reserve(path, announce);
        if (place && QFile::exists(place->info))
            ::raise(SIGKILL);
        return place;
    }
    void release(const Place &place) override { m_trash.release(place); }
    bool holds(const QString &path) const override { return m_trash.holds(path); }
    bool forgetRestored(const QString &path) override { return m_trash.forgetRestored(path); }

private:
    FakeTrash m_trash;
};

void watch(const QString &folder, uint32_t mask, int signal, int after, bool hiddenOnly)
{
    if (!signalAfterEvents(folder, mask, signal, after, hiddenOnly))
        ::_exit(3);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString trashFolder = QString::fromLocal8Bit(argv[2]);
    const QByteArray when = argv[3];
    const bool installers = argc > 4 && QByteArray(argv[4]) == "installers";

    Platform::Services services;
    services.clock = std::make_unique<SystemClock>();
    services.scheduler = std::make_unique<TimerScheduler>();
    services.systemInfo = std::make_unique<FakeSystemInfo>();
    services.paths = std::make_unique<XdgPaths>();
    services.settings = std::make_unique<FakeSettingsStores>();
    services.folderWatcher = std::make_unique<FakeFolderWatcher>();
    if (when == "kill-at-reservation")
        services.trash = std::make_unique<KillingTrash>(trashFolder);
    else
        services.trash = std::make_unique<FakeTrash>(trashFolder);
    auto catalog = std::make_unique<FakeAppCatalog>();
    catalog->folders = {root + QStringLiteral("/applications")};
    services.appCatalog = std::move(catalog);
    Platform platform(std::move(services));

    const QString desktop = root + QStringLiteral("/home/Desktop");
    if (when.startsWith("stop-after-"))
        watch(desktop, IN_MOVED_FROM | IN_DELETE, SIGSTOP, when.mid(11).toInt(), false);
    else if (when.startsWith("kill-after-"))
        watch(desktop, IN_MOVED_FROM | IN_DELETE, SIGKILL, when.mid(11).toInt(), false);
    else if (when == "kill-in-copy") {
        QDir().mkpath(trashFolder + QStringLiteral("/files"));
        watch(trashFolder + QStringLiteral("/files"), IN_CREATE, SIGKILL, 1, true);
    }

    FakeSettingsStore defaults;
    const QString support = root + QStringLiteral("/data/Tabulo");
    RuleStore rules(support, platform.paths());
    // The work runs inline: this child has no display to keep responsive, and the test watches the
    // files, not the child's threads.
    DesktopCleaner cleaner(rules, desktop, defaults, support, platform, std::nullopt, CleanerWorker::Mode::Inline);
    if (installers)
        cleaner.setTrashesInstalledInstallers(true);
    {
        CleanJournal probe(support);
        if (!probe.tryLock().held()) {
            std::puts("waiting");
            std::fflush(stdout);
        }
    }
    QObject::connect(&cleaner, &DesktopCleaner::changed, &app, [&] {
        if (!cleaner.isBusy())
            app.quit();
    });
    cleaner.clean();
    if (cleaner.isBusy())
        app.exec();
    std::puts("done");
    std::fflush(stdout);
    return cleaner.status().kind == DesktopCleaner::Status::Kind::Cleaned ? 0 : 1;
}
