// Renders Sordiva's panel pages to PNG files without a display, light and dark:
//   sordiva-screenshots <output folder>
// The main page listening with six recent mutes (the newest still held), the live check with four
// bars (one that would mute), waiting for a call, no microphone, both microphone-access pages,
// and the settings page in each listen mode. Nothing of the user's is read or written. Exits
// non-zero when a page fails.
#include "AudioSystem.h"
#include "Clock.h"
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "MuteState.h"
#include "PageShots.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "QuilloAppContext.h"
#include "SettingsStore.h"
#include "SordivaTool.h"

#include <QApplication>
#include <QTemporaryDir>
#include "QuilloQmlPlugins.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Time that moves only when the program says so.
struct PageClock final : Clock
{
    QDateTime now() const override { return at; }
    QDateTime at;
};

// A listener that hears what the program hands it.
struct PageListener final : SoundListener
{
    explicit PageListener(std::vector<PageListener *> &live) : live(live) { live.push_back(this); }
    ~PageListener() override { std::erase(live, this); }
    QDateTime heard() const override { return {}; }
    std::optional<SordivaError> start() override { return std::nullopt; }
    void stop() override {}
    void setCallIsPlaying(bool) override {}
    std::vector<PageListener *> &live;
};

// A microphone whose state is what was last written to it.
struct PageMuter final : MicMuter
{
    std::optional<MicState> read(const QString &) const override { return state; }
    void write(const MicState &written, const QString &, Done done) override
    {
        if (written.mute)
            state.mute = written.mute;
        QMetaObject::invokeMethod(this, [done] { done(true); }, Qt::QueuedConnection);
    }
    MicState state{false, {{0, 1.0f}}};
};

struct Scene
{
    bool call = true;           // Zoom records from the microphone
    bool microphone = true;     // there is an input device
    MuteEngine::MicAccess access = MuteEngine::MicAccess::Allowed;
    MuteEngine::ListenMode mode = MuteEngine::ListenMode::DuringCalls;
};

class Page
{
public:
    Page(Platform &platform, const QString &domain, const Scene &scene, const QDateTime &start)
        : m_store(platform.openSettings(domain)), m_scene(scene)
    {
        m_clock.at = start;
        MuteEngine::Dependencies deps;
        deps.processes = [this] {
            std::vector<AudioProcess> processes;
            if (m_scene.call)
                processes.push_back(AudioProcess{.id = 3, .pid = 4100, .name = u"zoom"_s, .bundleID = u"us.zoom.Zoom"_s,
                                                 .binary = u"zoom"_s, .isRunningInput = true, .sources = {u"mic"_s}});
            return processes;
        };
        deps.inputDevices = [this](const std::vector<quint32> &) {
            return m_scene.microphone ? std::vector<AudioDeviceInfo>{device()} : std::vector<AudioDeviceInfo>{};
        };
        deps.defaultInput = [this] { return m_scene.microphone ? std::optional(device()) : std::nullopt; };
        deps.makeListener = [this](const AudioDeviceInfo &) { return std::make_unique<PageListener>(m_live); };
        deps.makeMuter = [] { return std::make_unique<PageMuter>(); };
        deps.micAuthorization = [this] { return m_scene.access; };
        deps.ownPID = 1;
        deps.clock = &m_clock;
        deps.runsTimers = false;
        m_engine = std::make_unique<MuteEngine>(*m_store, std::move(deps));
        m_engine->setMode(scene.mode);
        m_engine->start();
    }

    MuteEngine &engine() { return *m_engine; }

    // A sound heard `after` seconds from now; the mute it starts is written before this returns.
    void hear(double after, std::map<QString, double> scores)
    {
        m_clock.at = m_clock.at.addMSecs(qint64(after * 1000));
        if (!m_live.empty() && m_live.back()->onFrame)
            m_live.back()->onFrame(SoundFrame{std::move(scores), 0});
        QCoreApplication::processEvents();
    }
    // The hold ends `after` seconds from now.
    void release(double after)
    {
        m_clock.at = m_clock.at.addMSecs(qint64(after * 1000));
        m_engine->tickHold();
        QCoreApplication::processEvents();
    }

private:
    static AudioDeviceInfo device() { return {u"mic"_s, u"Built-in Audio Analog Stereo"_s}; }

    std::unique_ptr<SettingsStore> m_store;
    Scene m_scene;
    PageClock m_clock;
    std::vector<PageListener *> m_live;
    std::unique_ptr<MuteEngine> m_engine;
};
}

int main(int argc, char *argv[])
{
    QTemporaryDir scratch;
    PageShots::prepare(scratch, true);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sordiva"));
    const QString out = PageShots::outputFolder(argc, argv);
    const std::unique_ptr<Platform> platform = makePlatform();
    const QDateTime morning(QDate::currentDate(), QTime(9, 12));

    // Six mutes this morning, the last one still held.
    Page listening(*platform, u"org.quillo.sordiva.shots.main"_s, {}, morning);
    const std::vector<std::pair<QString, double>> sounds{{u"cough"_s, 1.6}, {u"dog_bark"_s, 3.4}, {u"knock"_s, 1.5},
                                                         {u"cough"_s, 2.0}, {u"sneeze"_s, 1.5}};
    for (const auto &[label, length] : sounds) {
        listening.hear(17 * 60, {{label, 0.9}});
        listening.release(length);
    }
    listening.hear(11 * 60, {{u"cough"_s, 0.93}});

    Page live(*platform, u"org.quillo.sordiva.shots.live"_s, {.call = false}, morning);
    live.engine().setLiveCheck(true);
    live.hear(1, {{u"speech"_s, 0.724}, {u"cough"_s, 0.66}, {u"typing"_s, 0.21}, {u"music"_s, 0.06}});

    Page waiting(*platform, u"org.quillo.sordiva.shots.waiting"_s, {.call = false}, morning);
    Page noMicrophone(*platform, u"org.quillo.sordiva.shots.nomic"_s, {.microphone = false}, morning);
    Page onboarding(*platform, u"org.quillo.sordiva.shots.ask"_s, {.access = MuteEngine::MicAccess::NotDetermined}, morning);
    Page denied(*platform, u"org.quillo.sordiva.shots.denied"_s, {.access = MuteEngine::MicAccess::Denied}, morning);
    Page always(*platform, u"org.quillo.sordiva.shots.always"_s, {.call = false, .mode = MuteEngine::ListenMode::Always},
                morning);

    XdgAutostartLoginItem loginItem(scratch.filePath(QStringLiteral("config")), SordivaTool::descriptor().standardDomain(),
                                    QStringLiteral("Sordiva"), QCoreApplication::applicationFilePath());
    LoginItemSwitch loginSwitch(loginItem, QStringLiteral("Sordiva"));
    QuilloAppContext context(SordivaTool::descriptor().app, &loginSwitch);

    const QUrl panelWindow(QStringLiteral("qrc:/qt/qml/Sordiva/qml/SordivaPanelWindow.qml"));
    const bool ok = PageShots::forEachScheme(out, [&](const PageShots::Scheme &scheme) {
        const auto page = [&](Page &scene, const QString &name, bool settings) {
            return PageShots::renderPanel(scheme, panelWindow,
                                          {{QStringLiteral("engine"), QVariant::fromValue(&scene.engine())},
                                           {QStringLiteral("quilloApp"), QVariant::fromValue(&context)}},
                                          QStringLiteral("sordiva-") + name, settings);
        };
        bool drawn = page(listening, QStringLiteral("panel"), false);
        // The panel ends the live check when it closes; each picture starts it again.
        live.engine().setLiveCheck(true);
        live.hear(0.125, {{u"speech"_s, 0.724}, {u"cough"_s, 0.66}, {u"typing"_s, 0.21}, {u"music"_s, 0.06}});
        drawn &= page(live, QStringLiteral("live-check"), false);
        drawn &= page(waiting, QStringLiteral("waiting"), false);
        drawn &= page(noMicrophone, QStringLiteral("no-microphone"), false);
        drawn &= page(onboarding, QStringLiteral("allow-microphone"), false);
        drawn &= page(denied, QStringLiteral("microphone-off"), false);
        drawn &= page(listening, QStringLiteral("settings-during-calls"), true);
        drawn &= page(always, QStringLiteral("settings-always"), true);
        return drawn;
    });
    return ok ? 0 : 1;
}
