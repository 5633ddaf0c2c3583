// Runs one clean of <root>/home/Desktop into its rule folders and kills itself with SIGKILL once
// <moves> files have left the Desktop: the crash test's child. HOME and the XDG folders are the
// test's.
#include "DesktopCleaner.h"
#include "FakePlatform.h"
#include "KillAfterMoves.h"
#include "RuleStore.h"

#include <QCoreApplication>


int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    const QString root = QString::fromLocal8Bit(argv[1]);
    const int killAfter = std::atoi(argv[2]);

    Platform::Services services;
    auto clock = std::make_unique<FakeClock>();
    services.scheduler = std::make_unique<FakeScheduler>(*clock);
    services.clock = std::move(clock);
    services.systemInfo = std::make_unique<FakeSystemInfo>();
    services.paths = std::make_unique<XdgPaths>();
    services.settings = std::make_unique<FakeSettingsStores>();
    services.folderWatcher = std::make_unique<FakeFolderWatcher>();
    services.trash = std::make_unique<FakeTrash>(root + QStringLiteral("/Trash"));
    services.appCatalog = std::make_unique<FakeAppCatalog>();
    Platform platform(std::move(services));

    const QString desktop = root + QStringLiteral("/home/Desktop");
    if (!killAfterMoves(desktop, killAfter))
        return 3;

    FakeSettingsStore defaults;
    RuleStore rules(root + QStringLiteral("/data/Tabulo"), platform.paths());
    DesktopCleaner cleaner(rules, desktop, defaults, root + QStringLiteral("/data/Tabulo"), platform, QStringList{});
    cleaner.clean();
    return 0; // the clean finished before the kill came
}
