#pragma once

#include "FakeClock.h"
#include "FakeFolderWatcher.h"
#include "FakeScheduler.h"
#include "FakeScreenshots.h"
#include "FakeSettingsStore.h"
#include "FakeTextRecognizer.h"
#include "FakeWorkspace.h"
#include "ShotEngine.h"

// The faked services and settings a test's ShotEngine runs on.
struct ShotEngineFakes
{
    ShotEngine::Services services() { return {screenshots, watcher, scheduler, clock, recognizer, workspace}; }

    FakeClock clock;
    // Bound to the clock, which therefore has to be declared before it.
    FakeScheduler scheduler{clock};
    FakeFolderWatcher watcher;
    FakeScreenshots screenshots;
    FakeTextRecognizer recognizer;
    FakeWorkspace workspace;
    FakeSettingsStore prefs;
};
