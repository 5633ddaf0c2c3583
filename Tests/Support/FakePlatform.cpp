#include "FakePlatform.h"

namespace {
Platform::Services fakeServices()
{
    Platform::Services services;
    auto clock = std::make_unique<FakeClock>();
    services.scheduler = std::make_unique<FakeScheduler>(*clock);
    services.clock = std::move(clock);
    services.systemInfo = std::make_unique<FakeSystemInfo>();
    services.paths = std::make_unique<FakePaths>();
    services.settings = std::make_unique<FakeSettingsStores>();
    return services;
}
}

FakePlatform::FakePlatform() : Platform(fakeServices()) {}
