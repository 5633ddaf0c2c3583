/*
 * Presents the talk engine as a tool of the suite. The descriptor is the fixed identity used by
 * both the suite and the stand-alone app, and dependencies wires the engine to the platform's
 * sound, clock and scheduler. From then on control runs one way: start and stop drive the engine,
 * and the status, attention, tally and tray methods read its state afresh on each call.
 */
#include "ParlioTool.h"

#include "AudioSystem.h"
#include "Clock.h"
#include "ParlioApp.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "Workspace.h"

#include <QCoreApplication>

#include <cmath>

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &ParlioTool::descriptor()
{
    // Built on the first call and then shared, so the returned reference stays good for the life
    // of the program.
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Parlio"), QStringLiteral("parlio"), QStringLiteral("chart.pie")),
        .brief = {u"Shows how much of a Zoom, Meet or Teams call you did the talking, from loudness only. Nothing is "
            u"recorded."_s,
            {{u"mic"_s, u"Microphone, to tell when you're talking"_s},
             {u"speaker.wave.2"_s, u"Call audio loudness, to tell when others are"_s}}},
        .olderName = QStringLiteral("Parlio"),
        .makeTool = makeTool<ParlioTool>,
        .standAlone = {.makeApp = makeApp<ParlioApp>,
                       .panel = u"qrc:/qt/qml/Parlio/qml/ParlioPanelWindow.qml"_s,
                       .iconDescription = u"pie chart icon"_s},
    };
    return tool;
}

TalkEngine::Dependencies ParlioTool::dependencies(Platform &platform)
{
    // Starts from the narrower overload, which needs no workspace, and adds the two sound settings
    // operations.
    TalkEngine::Dependencies deps = dependencies(platform.audioSystem(), platform.clock(), platform.scheduler());
    Workspace &workspace = platform.workspace();
    deps.soundSettingsName = [&workspace] { return workspace.soundSettingsName(); };
    deps.openSoundSettings = [&workspace] { return workspace.openSoundSettings(); };
    return deps;
}

TalkEngine::Dependencies ParlioTool::dependencies(AudioSystem &audio, const Clock &clock, Scheduler &scheduler)
{
    TalkEngine::Dependencies deps;
    // These lambdas hold references to the services, which must therefore outlive the engine. This
    // one returns the process list by value, so a poll works on its own copy while the snapshot
    // moves on.
    deps.processes = [&audio] { return audio.snapshot().processes; };
    deps.makeMic = [&audio] { return std::make_unique<MicLevel>(audio); };
    deps.makeCall = [&audio](const std::vector<quint32> &processes) {
        return std::make_unique<CallLevel>(audio, processes);
    };
    // The sound server asks no permission of its clients.
    deps.micAuthorization = [] { return TalkEngine::MicAccess::Allowed; };
    deps.ownPID = QCoreApplication::applicationPid();
    deps.now = [&clock] { return clock.now(); };
    deps.scheduler = &scheduler;
    // Without this the engine's start does nothing and calls begin no tick timer.
    deps.runsTimers = true;
    return deps;
}

// The base class is constructed first and receives the settings store, which is why defaults() can
// be handed to the engine here.
ParlioTool::ParlioTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Your share of the talking on calls"), ToolGroup::Sound, {14, 2, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_clock(platform.clock())
    , m_audio(platform.audioSystem())
    , m_engine(descriptor().app.supportDirectory(platform.paths()), defaults(), dependencies(platform))
{
    forward(&m_engine);
    // The sound server's first answer (or that none runs) changes what the tool shows.
    connect(&m_audio, &AudioSystem::ready, this, &ToolModule::changed);
}

ParlioTool::~ParlioTool() = default;

void ParlioTool::start()
{
    // Turning the tool on always ends a pause.
    m_engine.setPaused(false);
    // Measuring starts once the sound server has first answered, if the tool is still on then.
    if (m_audio.isReady())
        m_engine.start();
    else
        m_audio.whenReady(this, [this] { if (isRunning()) m_engine.start(); });
}

void ParlioTool::stop()
{
    m_engine.stop();
}

QUrl ParlioTool::panel() const
{
    return QUrl(u"qrc:/qt/qml/Parlio/qml/PanelView.qml"_s);
}

QString ParlioTool::status() const
{
    // The first state that applies wins: missing access hides a pause, and a pause hides a call.
    if (m_engine.micAccess() != TalkEngine::MicAccess::Allowed)
        return u"Needs microphone access"_s;
    if (m_engine.isPaused())
        return u"Paused"_s;
    if (const auto &live = m_engine.live())
        return u"On "_s + live->app.name + u" · you "_s + Format::percent(CallHistory::share(live->tally));
    return u"Waiting for a call"_s;
}

std::optional<ToolAttention> ParlioTool::attention() const
{
    // Only a denial raises the card; access that has not been decided yet shows in the status line
    // alone.
    if (m_engine.micAccess() == TalkEngine::MicAccess::Denied)
        return ToolAttention{u"Parlio can't use the microphone, so it can't tell when you talk."_s, u"Open Parlio"_s, {}};
    // Without a sound server there is nothing to measure; say why rather than wait for a call.
    if (const QString reason = m_audio.unavailableReason(); !reason.isEmpty())
        return ToolAttention{reason, u"Open Parlio"_s, {}};
    return std::nullopt;
}

std::optional<ToolTally> ParlioTool::today() const
{
    // Days are compared in local time and by the start of the call, so one running from 23:50 to
    // 00:20 counts for the day it began.
    const QDate today = m_clock.now().toLocalTime().date();
    const auto calls = std::count_if(m_engine.history().cbegin(), m_engine.history().cend(),
                                     [&](const CallRecord &record) { return record.start.toLocalTime().date() == today; });
    return ToolTally{int(calls), u"calls"_s};
}

std::optional<MenuBarOverride> ParlioTool::menuBarOverride() const
{
    const auto &live = m_engine.live();
    if (!live || !m_engine.showsShareInMenuBar())
        return std::nullopt;
    // Until someone has talked there is no share, and the tray keeps its usual look rather than
    // show an empty figure.
    const auto fraction = CallHistory::share(live->tally);
    if (!fraction)
        return std::nullopt;
    const QString percent = Format::percent(fraction);
    return MenuBarOverride::text(percent, u"Parlio: you've done "_s + percent + u" of the talking"_s);
}
