#include "PlatformLoader.h"

#include "AudioSystemUnavailable.h"
#include "DisplaySleep.h"
#include "LogindSessionEvents.h"
#include "PulseAudioSystem.h"
#include "SessionEventsUnavailable.h"
#include "FeatureSoundClassifier.h"
#include "FreedesktopTrash.h"
#include "InotifyFolderWatcher.h"
#include "KeyEventsUnavailable.h"
#include "KeyEventsX11.h"
#include "LinuxScreenshots.h"
#include "MprisMediaKeys.h"
#include "JsonSettingsStore.h"
#include "PasteboardX11.h"
#include "Paths.h"
#include "Platform.h"
#include "Processes.h"
#include "SystemClock.h"
#include "SystemInfo.h"
#include "TesseractTextRecognizer.h"
#include "TimerScheduler.h"
#include "WindowInspectorUnavailable.h"
#include "WindowInspectorX11.h"
#include "WorkspaceX11.h"
#include "XdgAppCatalog.h"
#include "YamnetSoundClassifier.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>

#include <X11/Xlib.h>

namespace {

// A service that cannot work here (no X11 session, a missing extension) is replaced by its
// unavailable backend, which carries the reason.
template<typename Service, typename Backend, typename Unavailable>
std::unique_ptr<Service> probed()
{
    auto backend = std::make_unique<Backend>();
    if (const QString problem = backend->unavailableReason(); !problem.isEmpty())
        return std::make_unique<Unavailable>(problem);
    return backend;
}

// The clipboard of other programs is only reachable through X11: on Qt's Wayland platform it
// reaches Quillo only while one of its windows has the focus. QUILLO_PASTEBOARD_BACKEND (a backend
// class name) forces one, for whole-app runs only.
std::unique_ptr<Pasteboard> makePasteboard()
{
    const QString noX11 = QStringLiteral("Reading the clipboard of other apps needs an X11 session (Xorg, or XWayland).");
    const QByteArray forced = qgetenv("QUILLO_PASTEBOARD_BACKEND");
    if (forced == "PasteboardUnavailable")
        return std::make_unique<PasteboardUnavailable>(noX11);
    if (!forced.isEmpty() && forced != "PasteboardX11")
        qWarning("QUILLO_PASTEBOARD_BACKEND: no backend named %s", forced.constData());
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return std::make_unique<PasteboardUnavailable>(QStringLiteral("There is no clipboard without a graphical session."));
    if (forced.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland"))
        return std::make_unique<PasteboardUnavailable>(noX11);
    return std::make_unique<PasteboardX11>(*QGuiApplication::clipboard());
}

// The sound server. Whether one runs is known only once it has answered (the backend says so
// then, with its reason); only a backend that cannot even start is replaced at once by the
// unavailable one. QUILLO_AUDIOSYSTEM_BACKEND (a backend class name) forces one, for whole-app runs only.
std::unique_ptr<AudioSystem> makeAudioSystem(const AppCatalog &catalog)
{
    const QByteArray forced = qgetenv("QUILLO_AUDIOSYSTEM_BACKEND");
    if (forced == "AudioSystemUnavailable")
        return std::make_unique<AudioSystemUnavailable>(QStringLiteral("No sound server is running."));
    if (!forced.isEmpty() && forced != "PulseAudioSystem")
        qWarning("QUILLO_AUDIOSYSTEM_BACKEND: no backend named %s", forced.constData());
    auto pulse = std::make_unique<PulseAudioSystem>(catalog.applicationFolders());
    if (const QString problem = pulse->unavailableReason(); !problem.isEmpty())
        return std::make_unique<AudioSystemUnavailable>(problem);
    return pulse;
}

std::unique_ptr<SessionEvents> makeSessionEvents()
{
    auto logind = std::make_unique<LogindSessionEvents>(QDBusConnection::systemBus(), QDBusConnection::sessionBus());
    if (const QString problem = logind->unavailableReason(); !problem.isEmpty())
        return std::make_unique<SessionEventsUnavailable>(problem);
    return logind;
}

}

std::unique_ptr<Platform> makePlatform()
{
    Platform::Services services;
    services.clock = std::make_unique<SystemClock>();
    services.scheduler = std::make_unique<TimerScheduler>();
    services.systemInfo = std::make_unique<LinuxSystemInfo>();
    auto paths = std::make_unique<XdgPaths>();
    services.settings = std::make_unique<JsonSettingsStores>(paths->configHome() + QStringLiteral("/quillo"));
    services.screenshots = std::make_unique<LinuxScreenshots>(*services.settings, *paths, QStringLiteral(QUILLO_BUNDLE_PREFIX),
                                                              QByteArrayLiteral(QUILLO_SCREENSHOT_MARKER));
    services.paths = std::move(paths);
    services.textRecognizer = std::make_unique<TesseractTextRecognizer>();
    // The sound model loads on a worker: the program's window and tray come up meanwhile, and a
    // sound tool started at once hears nothing until the model is in.
    services.soundClassifier = std::make_unique<YamnetSoundClassifier>(
        YamnetSoundClassifier::fromFolder(YamnetSoundClassifier::installedModelFolder()),
        YamnetSoundClassifier::Loading::InBackground);
    // YAMNet hears a lone clap or snap as a tick or as silence (it learnt clapping from applause);
    // our feature classifier names them.
    services.quickSoundClassifier = std::make_unique<FeatureSoundClassifier>();
    services.folderWatcher = std::make_unique<InotifyFolderWatcher>();
    services.trash = std::make_unique<FreedesktopTrash>();
    services.appCatalog = std::make_unique<XdgAppCatalog>();
    services.pasteboard = makePasteboard();
    services.workspace = std::make_unique<WorkspaceX11>(*services.appCatalog);
    services.keyEvents = probed<KeyEvents, KeyEventsX11, KeyEventsUnavailable>();
    services.windowInspector = probed<WindowInspector, WindowInspectorX11, WindowInspectorUnavailable>();
    services.audioSystem = makeAudioSystem(*services.appCatalog);
    services.sessionEvents = makeSessionEvents();
    services.mediaKeys = probed<MediaKeys, MprisMediaKeys, MediaKeysUnavailable>();
    services.displaySleep = probed<DisplaySleep, DpmsDisplaySleep, DisplaySleepUnavailable>();
    services.processes = std::make_unique<PosixProcesses>();
    return std::make_unique<Platform>(std::move(services));
}

std::optional<QString> displayProblem()
{
    const QByteArray qpa = qgetenv("QT_QPA_PLATFORM");
    if (qpa == "offscreen" || qpa == "minimal")
        return std::nullopt;

    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        if (!qgetenv("WAYLAND_DISPLAY").isEmpty())
            return QStringLiteral("no X11 display: DISPLAY is not set, and Quillo needs an X11 session "
                                  "(Xorg, or XWayland)");
        return QStringLiteral("no display: DISPLAY is not set (start Quillo inside a graphical X11 session)");
    }
    Display *connection = XOpenDisplay(display.constData());
    if (!connection)
        return QStringLiteral("cannot open the X11 display \"%1\" (is the X server running, and may this "
                              "user connect to it?)")
            .arg(QString::fromLocal8Bit(display));
    XCloseDisplay(connection);
    return std::nullopt;
}
