// Renders Tappora's panel pages and capsule to PNG files without a display, light and dark:
//   tappora-screenshots <output folder>
// The listening page with marks and a result line, the page with both callouts, first use, the
// refused microphone, the settings page and the capsule. Nothing of the user's is read or
// written. Exits non-zero when a page fails.
#include "Clock.h"
#include "CueEngine.h"
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "PageShots.h"
#include "PlaudaParts.h"
#include "PlaudaTool.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "QuilloAppContext.h"
#include "Scheduler.h"
#include "SettingsStore.h"

#include <QApplication>
#include <QTemporaryDir>
#include "QuilloQmlPlugins.h"

namespace {
// A clock the pages are dated on: sounds of the last seconds are spread over the track.
class PageClock final : public Clock
{
public:
    QDateTime now() const override { return m_now; }
    void advance(double seconds) { m_now = m_now.addMSecs(qint64(seconds * 1000)); }

private:
    QDateTime m_now = QDateTime::currentDateTime().addSecs(-60);
};

// A listener that is open and hears nothing by itself.
class OpenListener final : public CueListening
{
public:
    std::optional<QString> start(Sensitivity, CueSound, OnEvent) override
    {
        m_running = true;
        return std::nullopt;
    }
    void stop() override { m_running = false; }
    void setTuning(Sensitivity, CueSound) override {}
    void setMacIsPlaying(bool) override {}
    bool isRunning() const override { return m_running; }

private:
    bool m_running = false;
};

// Time stands still on the pages: no poll comes to change what a page was set up to show.
class StillScheduler final : public Scheduler
{
public:
    ScheduledCall after(double, std::function<void()>) override { return {}; }
};

// Runs nothing: the pages' gestures press no key of the user's player.
class QuietPerformer final : public ActionPerformer
{
public:
    explicit QuietPerformer(PlaudaMicMuter &mic) : m_mic(mic) {}
    void send(MediaKey) override {}
    void toggleSoundMute(Muted answer) override { answer(std::nullopt); }
    void sleepDisplay() override {}
    void runShortcut(const QString &) override {}
    PlaudaMicMuter &mic() override { return m_mic; }

private:
    PlaudaMicMuter &m_mic;
};
}

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    PageShots::prepare(scratch, true);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tappora"));
    const QString out = PageShots::outputFolder(argc, argv);
    const std::unique_ptr<Platform> platform = makePlatform();

    // A muter that is never asked to mute, a performer that runs nothing; each page's engine has a
    // store of its own.
    const auto muterStore = platform->openSettings(QStringLiteral("org.quillo.plauda.screenshots"));
    AudioDeviceControl control(platform->audioSystem());
    PlaudaMicMuter mic(control, *muterStore);
    QuietPerformer performer(mic);
    SoundSettingsLink soundSettings(platform->workspace());
    PageClock clock;
    StillScheduler scheduler;
    std::vector<std::unique_ptr<SettingsStore>> stores;
    const auto makeEngine = [&](CueEngine::MicAccess access, bool mediaKeys) {
        CueEngine::Dependencies deps;
        deps.makeListener = [] { return std::make_unique<OpenListener>(); };
        deps.micAuthorization = [access] { return access; };
        deps.postEventAccess = [mediaKeys] { return mediaKeys; };
        stores.push_back(platform->openSettings(QStringLiteral("org.quillo.plauda.screenshots.%1").arg(stores.size())));
        auto engine = std::make_unique<CueEngine>(*stores.back(), performer, clock, scheduler, deps);
        engine->start();
        return engine;
    };

    // Three claps made a triple, then two more sounds made nothing, the last a moment ago.
    const auto listening = makeEngine(CueEngine::MicAccess::Allowed, true);
    listening->stats().record(3);
    for (double gap : {0.0, 0.3, 0.3}) {
        clock.advance(gap);
        listening->handle(CueTransient{});
    }
    clock.advance(0.7);
    listening->handle(CueGesture{Gesture::Triple, CueSound::Clap, 0, 0.9f});
    clock.advance(4.0);
    listening->handle(CueTransient{});
    clock.advance(0.9);
    listening->handle(CueTransient{});
    clock.advance(1.2);
    const auto callouts = makeEngine(CueEngine::MicAccess::Allowed, false);
    callouts->setMicMutedByPlauda(true);
    callouts->setSound(CueSound::Snap);
    const auto onboarding = makeEngine(CueEngine::MicAccess::NotDetermined, true);
    const auto denied = makeEngine(CueEngine::MicAccess::Denied, true);

    XdgAutostartLoginItem loginItem(scratch.filePath(QStringLiteral("config")), PlaudaTool::descriptor().standardDomain(),
                                    QStringLiteral("Tappora"), QCoreApplication::applicationFilePath());
    LoginItemSwitch loginSwitch(loginItem, QStringLiteral("Tappora"));
    QuilloAppContext context(PlaudaTool::descriptor().app, &loginSwitch);

    const QUrl panelWindow(QStringLiteral("qrc:/qt/qml/Plauda/qml/PlaudaPanelWindow.qml"));
    const bool ok = PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        const auto page = [&](CueEngine &cues, const QString &name, bool settings) {
            return PageShots::renderPanel(scheme, panelWindow,
                                          {{QStringLiteral("engine"), QVariant::fromValue(&cues)},
                                           {QStringLiteral("soundSettings"), QVariant::fromValue(&soundSettings)},
                                           {QStringLiteral("quilloApp"), QVariant::fromValue(&context)}},
                                          QStringLiteral("tappora-") + name, settings);
        };
        bool drawn = page(*listening, QStringLiteral("panel"), false);
        drawn &= page(*callouts, QStringLiteral("panel-callouts"), false);
        drawn &= page(*onboarding, QStringLiteral("onboarding"), false);
        drawn &= page(*denied, QStringLiteral("denied"), false);
        drawn &= page(*listening, QStringLiteral("settings"), true);
        drawn &= PageShots::renderOverlay(scheme, QUrl(QStringLiteral("qrc:/qt/qml/Plauda/qml/HUDView.qml")),
                                          {{QStringLiteral("symbol"), QStringLiteral("playpause.fill")},
                                           {QStringLiteral("title"), QStringLiteral("Play/Pause")},
                                           {QStringLiteral("detail"), QStringLiteral("Double clap")}},
                                          QStringLiteral("tappora-hud"));
        return drawn;
    });
    return ok ? 0 : 1;
}
