// Records one short call after another into <folder>/calls.json through the talk engine, and
// prints the number of calls saved after each save, until it is killed: the kill test's child.
#include "AudioSystem.h"
#include "TalkEngine.h"
#include "FakeSettingsStore.h"

#include <QCoreApplication>

#include <cstdio>

namespace {
// A level source that always starts and reports whatever the float it points to holds at that
// moment. It does not own the float, which has to outlive it.
struct Steady final : LevelSource
{
    explicit Steady(const float *level) : level(level) {}
    std::optional<QString> start() override { return std::nullopt; }
    void stop() override {}
    float take() override { return *level; }
    const float *level;
};
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    // The lambdas below capture these variables by reference, so the loop steers the engine by
    // changing them. They are declared before the engine and therefore outlive it.
    float mic = 0, call = 0;
    bool inCall = true;
    QDateTime now = QDateTime::currentDateTimeUtc();
    AudioProcess zoom;
    zoom.id = 1;
    zoom.pid = 7;
    zoom.bundleID = QStringLiteral("us.zoom.Zoom");
    zoom.isRunningInput = true;

    TalkEngine::Dependencies deps;
    deps.processes = [&] { return inCall ? std::vector<AudioProcess>{zoom} : std::vector<AudioProcess>{}; };
    deps.makeMic = [&] { return std::make_unique<Steady>(&mic); };
    deps.makeCall = [&](const std::vector<quint32> &) { return std::make_unique<Steady>(&call); };
    deps.now = [&] { return now; };
    // With timers off, the loop drives the engine itself through poll() and tick().
    deps.runsTimers = false;
    FakeSettingsStore settings;
    TalkEngine engine(QString::fromLocal8Bit(argv[1]), settings, std::move(deps));

    for (qint64 saved = 0;; ) {
        inCall = true;
        engine.poll();
        // 650 ticks of 100 ms make 65 s on the simulated clock. The sides swap every 20 ticks, or
        // 2 s, so both get talking time.
        for (int tick = 0; tick < 650; ++tick) {
            mic = (tick / 20) % 2 ? 0.1f : 0.0f;
            call = (tick / 20) % 2 ? 0.0f : 0.1f;
            now = now.addMSecs(100);
            engine.tick();
        }
        inCall = false;
        engine.poll();
        std::printf("%lld\n", static_cast<long long>(++saved));
        // Output to a pipe is buffered, so without the flush the parent would not see each count
        // as it is reached.
        std::fflush(stdout);
    }
}
