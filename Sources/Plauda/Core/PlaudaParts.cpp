/*
 * Wires the clap and snap engine to the platform. dependencies() turns the platform's services
 * into the set of callbacks the engine calls, and the constructor builds the muter, the performer
 * and the engine on top of each other, letting the caller adjust those callbacks first. The
 * callbacks hold references to the platform's services, so the platform must outlive the parts.
 */
#include "PlaudaParts.h"

#include "AudioSystem.h"
#include "DisplaySleep.h"
#include "MediaKeys.h"
#include "MicListener.h"
#include "PlaudaTool.h"
#include "Platform.h"
#include "Processes.h"
#include "SessionEvents.h"
#include "Worker.h"

#include <QCoreApplication>

using namespace Qt::Literals::StringLiterals;

QString PlaudaParts::shortcutsFolder(Platform &platform)
{
    return PlaudaTool::descriptor().app.supportDirectory(platform.paths()) + u"Shortcuts"_s;
}

const SoundClassifier &PlaudaParts::classifier(Platform &platform)
{
    return platform.quickSoundClassifier();
}

CueEngine::Dependencies PlaudaParts::dependencies(Platform &platform, std::function<CueHeadsUp *()> hud)
{
    AudioSystem &audio = platform.audioSystem();
    MediaKeys &keys = platform.mediaKeys();
    SessionEvents &session = platform.sessionEvents();
    CueEngine::Dependencies deps;
    const SoundClassifier &classifier = PlaudaParts::classifier(platform);
    deps.makeListener = [&audio, &classifier] { return std::make_unique<MicListener>(audio, classifier); };
    deps.processes = [&audio] { return audio.snapshot().processes; };
    deps.ownPID = QCoreApplication::applicationPid();
    // The sound server asks its clients for no permission.
    deps.micAuthorization = [] { return CueEngine::MicAccess::Allowed; };
    deps.requestMic = [](std::function<void(bool)> answer) { answer(true); };
    // Media keys reach the players over the session bus, or are typed on X11; without both
    // there is nothing to grant, only something missing.
    deps.postEventAccess = [&keys] { return keys.unavailableReason().isEmpty(); };
    deps.requestPostEventAccess = [] {};
    // Copies of this callback share the one worker made here, which lives as long as the last
    // copy.
    deps.listShortcuts = [folder = shortcutsFolder(platform),
                          worker = std::make_shared<Worker>(u"Tappora shortcuts"_s, 1)](
                             QObject *receiver, std::function<void(QStringList)> done) {
        Shortcuts(folder).list(*worker, receiver, std::move(done));
    };
    // The view is looked up at each call, so it may be set after the engine is built; while there
    // is none, the content is dropped.
    deps.showHUD = [hud = std::move(hud)](const HUDContent &content) {
        if (CueHeadsUp *shown = hud())
            shown->show(content);
    };
    // The last report wins: a lock, a sleep, an unlock or a wake.
    deps.watchScreen = [&session](std::function<void(bool)> report) {
        // The connections live as long as this object, so destroying it ends all three at once.
        auto context = std::make_shared<QObject>();
        QObject::connect(&session, &SessionEvents::lockedChanged, context.get(), [&session, report] { report(session.isLocked()); });
        // Sleep counts as locked whatever the lock state is. Waking reads the real state again, so
        // a screen that was never locked reports false.
        QObject::connect(&session, &SessionEvents::willSleep, context.get(), [report] { report(true); });
        QObject::connect(&session, &SessionEvents::didWake, context.get(), [&session, report] { report(session.isLocked()); });
        // The current state is reported before this returns, so the receiver must be ready for a
        // call during the set-up.
        report(session.isLocked());
        return std::function<void()>([context]() mutable { context.reset(); });
    };
    return deps;
}

// Members are built in the order the class declares them: the muter needs `control`, the performer
// needs `mic`, and `hud` already exists, still empty, when the engine's callback refers to it.
// Destruction runs the other way, so the engine goes before what it uses.
PlaudaParts::PlaudaParts(Platform &platform, SettingsStore &store, const Adjust &adjust)
    : control(platform.audioSystem())
    , mic(control, store)
    , performer(platform.mediaKeys(), platform.displaySleep(), platform.processes(), platform.audioSystem(),
                Shortcuts(shortcutsFolder(platform)), mic)
    , engine(store, performer, platform.clock(), platform.scheduler(), [&] {
          CueEngine::Dependencies deps = dependencies(platform, [this] { return hud.get(); });
          // Runs after the defaults are filled in, so whatever it sets replaces them.
          if (adjust)
              adjust(deps);
          return deps;
      }())
    , soundSettings(platform.workspace())
{
}

PlaudaParts::~PlaudaParts() = default;
