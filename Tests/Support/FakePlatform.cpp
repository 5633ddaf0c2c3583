/*
 * Fills a Platform::Services with fakes and passes it to the Platform constructor. The order
 * matters where one fake is built from another: the scheduler and audio system need the clock, and
 * the trash needs the root of the paths.
 */
#include "FakePlatform.h"

Platform::Services FakePlatform::fakeServices()
{
    Platform::Services services;
    auto clock = std::make_unique<FakeClock>();
    services.scheduler = std::make_unique<FakeScheduler>(*clock);
    // Moving the pointer leaves the clock object where it is, so the reference given to the
    // scheduler still names it.
    services.clock = std::move(clock);
    services.systemInfo = std::make_unique<FakeSystemInfo>();
    auto paths = std::make_unique<FakePaths>();
    // Built before `paths` is moved away, while root() can still be called on it.
    services.trash = std::make_unique<FakeTrash>(paths->root() + QStringLiteral("/Trash"));
    services.paths = std::move(paths);
    services.settings = std::make_unique<FakeSettingsStores>();
    services.folderWatcher = std::make_unique<FakeFolderWatcher>();
    services.appCatalog = std::make_unique<FakeAppCatalog>();
    services.keyEvents = std::make_unique<FakeKeyEvents>();
    services.windowInspector = std::make_unique<FakeWindowInspector>();
    services.pasteboard = std::make_unique<FakePasteboard>();
    services.workspace = std::make_unique<FakeWorkspace>();
    services.screenshots = std::make_unique<FakeScreenshots>();
    services.textRecognizer = std::make_unique<FakeTextRecognizer>();
    // Needs services.clock to be filled already. The fake keeps the reference, so the clock must
    // be alive whenever sound is delivered.
    services.audioSystem = std::make_unique<FakeAudioSystem>(*services.clock);
    services.sessionEvents = std::make_unique<FakeSessionEvents>();
    services.soundClassifier = std::make_unique<FakeSoundClassifier>();
    services.mediaKeys = std::make_unique<FakeMediaKeys>();
    services.displaySleep = std::make_unique<FakeDisplaySleep>();
    services.processes = std::make_unique<FakeProcesses>();
    return services;
}

FakePlatform::FakePlatform() : Platform(fakeServices()) {}
