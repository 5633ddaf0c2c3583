/*
 * Joins the paste engine to the desktop in both directions and reports its state to the suite.
 * hooksFor() gives the engine its calls out to the keyboard, windows and clipboard; wire() gives
 * the tap, the shortcut and the engine's own callback their way in. Both are static in use, taking
 * all they need as arguments, so the stand-alone application shares them. start() clears a pause
 * and wires, stop() lets go of the keys, and willTerminate() puts back the user's copy.
 */
#include "OmbrelTool.h"

#include "Clock.h"
#include "KeyEvents.h"
#include "OmbrelApp.h"
#include "Pasteboard.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "WindowInspector.h"
#include "Workspace.h"

#include <QTimer>

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &OmbrelTool::descriptor()
{
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Veilo"), QStringLiteral("ombrel"), QStringLiteral("lock.shield"), QStringLiteral("Ombrel")),
        .brief = {u"Masks API keys, tokens and passwords in what you paste into ChatGPT, Claude or a terminal. "
            u"Ctrl+Alt+Super+V pastes the original once."_s,
            {{u"accessibility"_s, u"Keyboard access on X11, to see Ctrl+V before the app does"_s}}},
        .olderName = QStringLiteral("Ombrel"),
        .makeTool = makeTool<OmbrelTool>,
        .standAlone = {.makeApp = makeApp<OmbrelApp>,
                       .panel = u"qrc:/qt/qml/Ombrel/qml/VeiloPanelWindow.qml"_s,
                       .iconDescription = u"shield icon"_s,
                       .needsX11 = true},
    };
    return tool;
}

OmbrelTool::OmbrelTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Masks API keys before you paste them"), ToolGroup::Clipboard, {13, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_platform(platform)
    , m_windows(platform.windowInspector(), platform.clock())
    , m_tap(platform.keyEvents(), platform.windowInspector(), platform.workspace(), platform.clock(), platform.scheduler())
    , m_hotKey(platform.keyEvents())
    , m_guardian(std::make_unique<Guardian>(platform.pasteboard(), defaults(), platform.clock(), platform.scheduler(),
                                            hooksFor(platform, m_windows, m_tap)))
{
    forward(m_guardian.get());
}

OmbrelTool::~OmbrelTool()
{
    // Nothing may call into the engine once it is gone.
    m_tap.stop();
    m_hotKey.unregisterKey();
}

// The hooks hold references, so the platform, the window cache and the tap must outlive the engine
// that gets them. appForPID stays unset; calling an empty std::function throws, so it has to be
// tested before use.
Guardian::Hooks OmbrelTool::hooksFor(Platform &platform, WindowInfoCache &windows, PasteTap &tap)
{
    Guardian::Hooks hooks;
    // These locals are references, so a lambda capturing one refers to the platform's own object
    // and stays valid after this function returns.
    KeyEvents &keys = platform.keyEvents();
    Pasteboard &pasteboard = platform.pasteboard();
    const Clock &clock = platform.clock();
    // The keyboard names no target process here: the paste goes to the app in front.
    hooks.isTrusted = [&keys] { return keys.unavailableReason().isEmpty(); };
    hooks.pasteKeyProblem = [&keys] { return keys.pasteKeyProblem(); };
    hooks.frontmost = [&tap] { return tap.frontApp(); };
    // The hook's 64-bit pid is narrowed to 32 bits for the cache.
    hooks.windowInfo = [&windows](qint64 pid) { return windows.info(qint32(pid)); };
    hooks.sendPaste = [&tap] { return tap.postCommandV(); };
    hooks.keepPasteHeld = [&keys] { return keys.keepPasteHeld(); };
    hooks.releasePaste = [&keys] { keys.releasePaste(); };
    hooks.waitForRelease = [&tap, &clock](std::function<void()> call) {
        // The wait is told in seconds and becomes whole milliseconds, so 1.5 would give 1500. The
        // deadline counts from the moment the engine asks, not from when the hooks were made.
        tap.whenShortcutReleased(clock.now().addMSecs(qint64(PasteTap::releaseWait * 1000.0)), std::move(call));
    };
    hooks.clipboardProblem = [&pasteboard] { return pasteboard.unavailableReason(); };
    return hooks;
}

void OmbrelTool::wire(Guardian &guardian, PasteTap &tap, OriginalHotKey &hotKey, const std::unique_ptr<HeadsUp> &hud,
                      const KeyEvents &keys)
{
    // The display is drawn after the key has gone on to the app.
    guardian.onMasked = [&guardian, &hud](const MaskedPaste &paste) {
        // The count and labels are copied because the record may be gone when the event loop gets
        // here. With the engine as context, the call is dropped if the engine is destroyed first.
        // The display is looked up only then, so it may be set late or be missing.
        QTimer::singleShot(0, &guardian, [&hud, count = paste.count, labels = paste.labels] {
            if (hud)
                hud->show(count, labels);
        });
    };
    tap.onCommandV = [&guardian, &hud](qint32 pid, const QDateTime &deadline) {
        // Only a timeout is shown from here: a masked paste reports itself through onMasked, and
        // the other outcomes stay silent.
        if (guardian.handleCommandV(pid, deadline).kind == Guardian::Outcome::TimedOut) {
            QTimer::singleShot(0, &guardian, [&hud] {
                if (hud)
                    hud->showUnchecked();
            });
        }
    };
    // A pause overrides every group's switch, so no group counts as guarded while it lasts.
    tap.isGuarded = [&guardian](TargetGroup group) { return !guardian.isPaused() && guardian.isOn(group); };
    // The tap starts only after its callbacks are set, so the first gesture finds them in place.
    // The second function ignores the state it is given and lets the engine ask the keyboard
    // itself.
    tap.start([&keys] { return keys.unavailableReason().isEmpty(); },
              [&guardian](bool) { guardian.refreshAccessibility(); });
    guardian.refreshAccessibility(); // the keyboard as it is now, not at the next health check
    // Set before the key is registered, so that no press arrives without a handler.
    hotKey.onPress = [&guardian] { guardian.pasteOriginal(); };
    hotKey.registerKey();
}

void OmbrelTool::start()
{
    // A stored pause does not survive a start; it is cleared before wiring, so the tap never
    // starts against a paused engine.
    m_guardian->setPaused(false);
    // Wiring again after stop() replaces the callbacks instead of adding to them. The connection
    // below is unique for the same reason: otherwise each restart would add one more refresh per
    // change.
    wire(*m_guardian, m_tap, m_hotKey, m_hud, m_platform.keyEvents());
    // Pausing or a guard switch changes what is held in the app in front.
    connect(m_guardian.get(), &Guardian::changed, &m_tap, &PasteTap::refresh, Qt::UniqueConnection);
}

void OmbrelTool::stop()
{
    // Only the keys are let go here. The engine keeps its counts and a restore that is still
    // waiting.
    m_tap.stop();
    m_hotKey.unregisterKey();
}

void OmbrelTool::willTerminate()
{
    // Quitting doesn't wait out the restore delay: the user's copy goes back before the base class
    // ends its own work.
    m_guardian->restoreNow();
    ToolModule::willTerminate();
}

QString OmbrelTool::status() const
{
    // The first obstacle wins: with no keyboard access a paused guard still shows the X11 message,
    // since resuming alone would not help.
    if (!m_guardian->accessibilityGranted())
        return QStringLiteral("Needs an X11 session to guard Ctrl+V");
    if (!m_guardian->pasteKeyProblem().isEmpty())
        return QStringLiteral("Can't find the V key of this keyboard layout");
    if (m_guardian->isPaused())
        return QStringLiteral("Paused");
    // One gives "1 secret masked today" and three "3 secrets masked today"; zero falls through to
    // the general line.
    if (const int secrets = m_guardian->secretsToday(); secrets >= 1)
        return QString::number(secrets) + (secrets == 1 ? QStringLiteral(" secret") : QStringLiteral(" secrets"))
            + QStringLiteral(" masked today");
    return QStringLiteral("Guarding pastes into AI apps");
}

std::optional<ToolAttention> OmbrelTool::attention() const
{
    // No fix action: the suite opens Veilo's page, whose card says what is missing.
    if (!m_guardian->accessibilityGranted())
        return ToolAttention{QStringLiteral("Veilo needs an X11 session to see Ctrl+V before the app does."),
                             QStringLiteral("Open Veilo"), {}};
    // Without a key that types V nothing is held, so pastes would go through unmasked unsaid.
    if (!m_guardian->pasteKeyProblem().isEmpty())
        return ToolAttention{QStringLiteral("Veilo can't find the V key of this keyboard layout, so pastes go through "
                                            "unmasked. Add a layout with Latin letters."),
                             QStringLiteral("Open Veilo"), {}};
    // A pause asks for no attention; only status() tells of it.
    return std::nullopt;
}

std::optional<ToolTally> OmbrelTool::today() const
{
    // The tally is given even at zero, so the optional is never empty.
    return ToolTally{m_guardian->secretsToday(), QStringLiteral("masked")};
}

QUrl OmbrelTool::panel() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Ombrel/qml/PanelView.qml"));
}
