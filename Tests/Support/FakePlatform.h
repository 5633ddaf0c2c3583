/*
 * Gathers the fakes into one Platform for tests. The code under test goes through the base class's
 * service accessors, while the test reaches the same objects through the fake ones to script input
 * and read results. Those accessors cast down from the base references and own nothing.
 */
#pragma once

#include "FakeAppCatalog.h"
#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "FakeDisplaySleep.h"
#include "FakeFolderWatcher.h"
#include "FakeKeyEvents.h"
#include "FakeMediaKeys.h"
#include "FakePasteboard.h"
#include "FakePaths.h"
#include "FakeProcesses.h"
#include "FakeScheduler.h"
#include "FakeScreenshots.h"
#include "FakeSessionEvents.h"
#include "FakeSettingsStore.h"
#include "FakeSoundClassifier.h"
#include "FakeSystemInfo.h"
#include "FakeTextRecognizer.h"
#include "FakeTrash.h"
#include "FakeWindowInspector.h"
#include "FakeWorkspace.h"
#include "Platform.h"

// The platform made of fakes, each reachable by its concrete type.
class FakePlatform : public Platform
{
public:
    // Takes its services from fakeServices(), which is what makes the casts below hold.
    FakePlatform();

    // A fake of every service, for a test that puts a real one in place of some and makes its own
    // Platform (the accessors below assume fakes).
    static Services fakeServices();

    // static_cast checks nothing at run time, so a service replaced by another type must not be
    // reached this way. The method is const, yet the fake it returns can be changed.
    FakeClock &fakeClock() const { return static_cast<FakeClock &>(clock()); }
    // Built on the same clock object that fakeClock() returns.
    FakeScheduler &fakeScheduler() const { return static_cast<FakeScheduler &>(scheduler()); }
    FakeSystemInfo &fakeSystemInfo() const { return static_cast<FakeSystemInfo &>(systemInfo()); }
    FakePaths &fakePaths() const { return static_cast<FakePaths &>(paths()); }
    FakeSettingsStores &fakeSettings() const { return static_cast<FakeSettingsStores &>(settings()); }
    // watch() still looks at the real disk, so a folder has to exist before it can be watched.
    FakeFolderWatcher &fakeFolderWatcher() const { return static_cast<FakeFolderWatcher &>(folderWatcher()); }
    // Its folder is "/Trash" under the root of fakePaths().
    FakeTrash &fakeTrash() const { return static_cast<FakeTrash &>(trash()); }
    FakeAppCatalog &fakeAppCatalog() const { return static_cast<FakeAppCatalog &>(appCatalog()); }
    FakeKeyEvents &fakeKeyEvents() const { return static_cast<FakeKeyEvents &>(keyEvents()); }
    FakeWindowInspector &fakeWindowInspector() const { return static_cast<FakeWindowInspector &>(windowInspector()); }
    // types() and data() raise the `reads` counter; current() lets a test look at the copy without
    // doing so.
    FakePasteboard &fakePasteboard() const { return static_cast<FakePasteboard &>(pasteboard()); }
    FakeWorkspace &fakeWorkspace() const { return static_cast<FakeWorkspace &>(workspace()); }
    FakeScreenshots &fakeScreenshots() const { return static_cast<FakeScreenshots &>(screenshots()); }
    FakeTextRecognizer &fakeTextRecognizer() const { return static_cast<FakeTextRecognizer &>(textRecognizer()); }
    // Stamps delivered sound with the time of fakeClock(), so advance that between feeds when the
    // times should differ.
    FakeAudioSystem &fakeAudioSystem() const { return static_cast<FakeAudioSystem &>(audioSystem()); }
    FakeSessionEvents &fakeSessionEvents() const { return static_cast<FakeSessionEvents &>(sessionEvents()); }
    FakeSoundClassifier &fakeSoundClassifier() const { return static_cast<FakeSoundClassifier &>(soundClassifier()); }
    FakeMediaKeys &fakeMediaKeys() const { return static_cast<FakeMediaKeys &>(mediaKeys()); }
    // Counts each sleepNow() call, including those that report failure because `works` is false.
    FakeDisplaySleep &fakeDisplaySleep() const { return static_cast<FakeDisplaySleep &>(displaySleep()); }
    FakeProcesses &fakeProcesses() const { return static_cast<FakeProcesses &>(processes()); }
};
