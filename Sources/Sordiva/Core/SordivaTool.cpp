/*
 * Connects the mute engine to the platform's services and words its state for the suite.
 * dependencies() wraps the audio system, classifier, clock, scheduler and session events for the
 * engine, which the constructor then owns. start() lets the engine run only once the sound server
 * has answered, and stop() and willTerminate() end it. The status, attention, tally and tray
 * methods keep no state of their own: they ask the engine, and attention() also the audio system,
 * at each call.
 */
#include "SordivaTool.h"

#include "AudioSystem.h"
#include "MuteState.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "SordivaApp.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

// Built on the first call and kept until the program ends, so the reference stays valid. The
// constructor takes the tool's identity and settings domain from it too.
const ToolDescriptor &SordivaTool::descriptor()
{
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Sordiva"), QStringLiteral("sordiva"), QStringLiteral("waveform.badge.mic")),
        .brief = {u"Mutes your mic for a moment when it hears a cough, sneeze, dog bark or doorbell on a call, then turns "
            u"it back on."_s,
            {{u"mic"_s, u"Microphone, during calls, heard on your computer"_s}}},
        .olderName = QStringLiteral("Sordiva"),
        .makeTool = makeTool<SordivaTool>,
        .standAlone = {.makeApp = makeApp<SordivaApp>,
                       .panel = u"qrc:/qt/qml/Sordiva/qml/SordivaPanelWindow.qml"_s,
                       .iconDescription = u"microphone icon"_s},
    };
    return tool;
}

QString SordivaTool::mutedLabel()
{
    return u"Sordiva: your mic is muted for a moment"_s;
}

MuteEngine::Dependencies SordivaTool::dependencies(Platform &platform)
{
    AudioSystem &audio = platform.audioSystem();
    const SoundClassifier &classifier = platform.soundClassifier();
    MuteEngine::Dependencies deps;
    // Each of these calls takes a snapshot when the engine asks, so the answer follows devices and
    // processes as they come and go. The lambdas hold the audio system and classifier by
    // reference, and the pointers below are not owned either: the platform has to outlive the
    // engine.
    deps.processes = [&audio] { return audio.snapshot().processes; };
    deps.inputDevices = [&audio](const std::vector<quint32> &ids) { return AudioDevices::inputDevices(audio.snapshot(), ids); };
    deps.defaultInput = [&audio] { return AudioDevices::defaultInput(audio.snapshot()); };
    deps.makeListener = [&audio, &classifier](const AudioDeviceInfo &device) -> std::unique_ptr<SoundListener> {
        return std::make_unique<MicSoundListener>(audio, classifier, device.uid);
    };
    deps.makeMuter = [&audio] { return std::make_unique<AudioSystemMuter>(audio); };
    // The sound server asks no permission of its clients.
    deps.micAuthorization = [] { return MuteEngine::MicAccess::Allowed; };
    // Answers before it returns, so the engine's callback runs inside its own request call.
    deps.requestMic = [](std::function<void(bool)> done) { done(true); };
    deps.ownPID = QCoreApplication::applicationPid();
    deps.clock = &platform.clock();
    deps.scheduler = &platform.scheduler();
    deps.session = &platform.sessionEvents();
    deps.runsTimers = true;
    return deps;
}

SordivaTool::SordivaTool(Platform &platform, QObject *parent)
    : SordivaTool(platform, dependencies(platform), parent)
{
}

// The base class is built first, with the opened settings store, which is why defaults() can be
// handed to the engine in the member list.
SordivaTool::SordivaTool(Platform &platform, MuteEngine::Dependencies dependencies, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Mutes coughs and barks on calls"), ToolGroup::Sound, {14, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_audio(platform.audioSystem())
    , m_engine(std::make_unique<MuteEngine>(defaults(), std::move(dependencies)))
    , m_soundSettings(std::make_unique<SoundSettingsLink>(platform.workspace()))
{
    forward(m_engine.get());
    // The sound server's first answer (or that none runs) changes what the tool shows.
    connect(&m_audio, &AudioSystem::ready, this, &ToolModule::changed);
}

SordivaTool::~SordivaTool() = default;

void SordivaTool::start()
{
    // Turning the tool on always ends a pause.
    m_engine->setPaused(false);
    // Listening starts once the sound server has first answered, if the tool is still on then.
    if (m_audio.isReady())
        m_engine->start();
    else
        m_audio.whenReady(this, [this] { if (isRunning()) m_engine->start(); });
}

// Nothing has to be cancelled when the tool is turned off before the sound server's first answer:
// the callback left by start() checks isRunning() before it starts the engine.
void SordivaTool::stop()
{
    m_engine->stop();
}

void SordivaTool::willTerminate()
{
    // Called on the engine directly, not through stop(), so it happens even if the tool is already
    // off.
    m_engine->shutdown();
    deactivate();
}

QUrl SordivaTool::panel() const
{
    return QUrl(u"qrc:/qt/qml/Sordiva/qml/PanelView.qml"_s);
}

QString SordivaTool::status() const
{
    using Kind = MuteEngine::Status::Kind;
    // The order is the priority: a held mute hides a missing permission, and that hides the
    // engine's status. With the platform's own dependencies access is answered as Allowed, so the
    // permission line is for dependencies given from outside.
    if (m_engine->isMuted())
        return u"Mic muted for a moment"_s;
    if (m_engine->micAccess() != MuteEngine::MicAccess::Allowed)
        return u"Needs microphone access"_s;
    const MuteEngine::Status &status = m_engine->status();
    switch (status.kind) {
    case Kind::Paused:
        return u"Paused"_s;
    case Kind::NoMicrophone:
        return u"No microphone found"_s;
    case Kind::Waiting:
        return u"Waiting for a call"_s;
    case Kind::Listening:
        return status.app ? u"Listening on "_s + *status.app : u"Listening"_s;
    }
    // Reached only if the kind matches no case; the switch has no default, so a compiler can warn
    // about a newly added kind.
    return {};
}

std::optional<ToolAttention> SordivaTool::attention() const
{
    // First: until the user answers, they may be talking into a muted microphone.
    if (m_engine->micLeftMuted()) {
        // The action captures the engine's bare pointer, so it must not be run once the tool,
        // which owns the engine, is gone.
        MuteEngine *engine = m_engine.get();
        return ToolAttention{u"Your mic was left muted when Sordiva stopped unexpectedly."_s, u"Unmute"_s,
                             [engine] { engine->unmuteLeftMuted(); }};
    }
    // One card is returned at a time, the first that applies: left muted, access denied, the
    // engine's last error, then the sound server's reason. From here on the cards carry an empty
    // action, only the button's text.
    if (m_engine->micAccess() == MuteEngine::MicAccess::Denied)
        return ToolAttention{u"Sordiva can't use the microphone, so it can't hear coughs on calls."_s, u"Open Sordiva"_s, {}};
    if (const auto &error = m_engine->lastError())
        return ToolAttention{*error, u"Open Sordiva"_s, {}};
    // Without a sound server there is no microphone to guard; say why rather than wait for a call.
    if (const QString reason = m_audio.unavailableReason(); !reason.isEmpty())
        return ToolAttention{reason, u"Open Sordiva"_s, {}};
    return std::nullopt;
}

std::optional<ToolTally> SordivaTool::today() const
{
    return ToolTally{m_engine->todayTotal(), u"muted"_s};
}

std::optional<MenuBarOverride> SordivaTool::menuBarOverride() const
{
    // Asks the same isMuted() as status(), so the tray picture and the status line change
    // together.
    if (!m_engine->isMuted())
        return std::nullopt;
    return MenuBarOverride::image(m_mutedPicture, mutedLabel());
}
