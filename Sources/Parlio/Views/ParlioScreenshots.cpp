// Renders Parlio's panel pages to PNG files without a display, light and dark:
//   parlio-screenshots <output folder>
// The idle page with a last call and the week, the idle page with no calls, a live call with all
// four notes, the settings page, its dialog to clear the history, and the microphone onboarding.
// Nothing of the user's is read or written. Exits non-zero when a page fails.
#include "CallHistory.h"
#include "Clock.h"
#include "PageShots.h"
#include "ParlioTool.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <cstdio>
#include "QuilloQmlPlugins.h"

namespace {
// A level source that gives what the page needs.
struct Scripted final : LevelSource
{
    explicit Scripted(const float *level, std::optional<QString> failure = {}) : level(level), failure(std::move(failure)) {}
    std::optional<QString> start() override { return failure; }
    void stop() override {}
    float take() override { return *level; }
    const float *level;
    std::optional<QString> failure;
};
}

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    PageShots::prepare(scratch, true);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Parlio"));
    const QString out = PageShots::outputFolder(argc, argv);
    const std::unique_ptr<Platform> platform = makePlatform();
    const QDateTime now = platform->clock().now();
    const QString data = scratch.filePath(QStringLiteral("data"));

    // Five calls of the last days, the newest an hour ago.
    QList<CallRecord> calls;
    for (int i = 4; i >= 0; --i)
        calls.append(CallRecord{QUuid::createUuid(), i % 2 ? QStringLiteral("Chrome") : QStringLiteral("Zoom"),
                                now.addSecs(-3600 - i * 86400), TalkMeter::Tally{610.0 + i * 40, 1290.0 - i * 30, 42, 1925,
                                                                                   2 + i % 2, 95, -18}});
    QList<CallRecord> merged;
    CallHistoryFile(data + QStringLiteral("/Parlio/calls.json")).append(calls, merged);

    float mic = 0, call = 0;
    AudioProcess zoom;
    zoom.id = 1;
    zoom.pid = 7;
    zoom.bundleID = QStringLiteral("us.zoom.Zoom");
    bool micOpen = true;
    const auto dependencies = [&](bool failing, TalkEngine::MicAccess access = TalkEngine::MicAccess::Allowed) {
        TalkEngine::Dependencies deps;
        deps.micAuthorization = [access] { return access; };
        deps.soundSettingsName = [] { return std::optional(QStringLiteral("Volume Control")); };
        deps.processes = [&] {
            AudioProcess process = zoom;
            process.isRunningInput = micOpen;
            return std::vector<AudioProcess>{process};
        };
        deps.makeMic = [&] { return std::make_unique<Scripted>(&mic); };
        deps.makeCall = [&, failing](const std::vector<quint32> &) {
            return std::make_unique<Scripted>(&call, failing ? std::optional(QStringLiteral("Couldn't listen (sound server error)."))
                                                             : std::nullopt);
        };
        deps.now = [&] { return platform->clock().now(); };
        deps.runsTimers = false;
        return deps;
    };
    const auto store = platform->openSettings(QStringLiteral("org.quillo.parlio.screenshots"));
    TalkEngine idle(data + QStringLiteral("/Parlio"), *store, dependencies(false));
    TalkEngine empty(data + QStringLiteral("/Empty"), *store, dependencies(false));
    TalkEngine live(data + QStringLiteral("/Live"), *store, dependencies(true));
    TalkEngine asking(data + QStringLiteral("/Empty"), *store, dependencies(false, TalkEngine::MicAccess::NotDetermined));
    // A call of two and a half minutes in which the user did most of the talking, the call audio
    // silent (so the no-call-audio note shows), and then the call app closing the mic.
    live.poll();
    for (int tick = 0; tick < 1500; ++tick) {
        mic = tick > 10 && (tick / 30) % 5 != 4 ? 0.1f : 0.0f;
        live.tick();
    }
    micOpen = false;
    live.poll();

    PageShots::StandAloneContext app(scratch, ParlioTool::descriptor());

    const QUrl panelWindow(QStringLiteral("qrc:/qt/qml/Parlio/qml/ParlioPanelWindow.qml"));
    const bool ok = PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        enum class Shown { Main, Settings, ClearDialog };
        const auto page = [&](TalkEngine &talk, const QString &name, Shown shown) {
            // The clear dialog opens over the settings page.
            const auto openDialog = [shown](QQuickView &view) {
                if (shown != Shown::ClearDialog)
                    return true;
                QObject *dialog = view.rootObject()->findChild<QObject *>(QStringLiteral("clearDialog"));
                if (dialog && QMetaObject::invokeMethod(dialog, "open"))
                    return true;
                std::fprintf(stderr, "parlio-screenshots: no dialog to clear the history\n");
                return false;
            };
            return PageShots::renderPanel(scheme, panelWindow,
                                          {{QStringLiteral("engine"), QVariant::fromValue(&talk)},
                                           {QStringLiteral("quilloApp"), QVariant::fromValue(app.context())}},
                                          QStringLiteral("parlio-") + name, shown != Shown::Main, openDialog);
        };
        bool drawn = page(idle, QStringLiteral("panel"), Shown::Main);
        drawn &= page(empty, QStringLiteral("panel-empty"), Shown::Main);
        drawn &= page(live, QStringLiteral("panel-live"), Shown::Main);
        drawn &= page(idle, QStringLiteral("settings"), Shown::Settings);
        drawn &= page(idle, QStringLiteral("settings-clear"), Shown::ClearDialog);
        drawn &= page(asking, QStringLiteral("onboarding"), Shown::Main);
        return drawn;
    });
    return ok ? 0 : 1;
}
