/*
 * Describes Kadrix to the suite and runs its engine as one of the suite's tools. descriptor()
 * holds the names, the needs and the ways to make the tool or the stand-alone app, while start()
 * and stop() drive the engine. The status line, the attention card and the tally are worded afresh
 * from the store, the paster and the hot keys at each call, so no state is kept here for them.
 */
#include "KadrixTool.h"

#include "KadrixApp.h"
#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

const ToolDescriptor &KadrixTool::descriptor()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for its callers.
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Kadrix"), QStringLiteral("kadrix"), QStringLiteral("photo.on.rectangle")),
        .brief = {u"Pastes your latest screenshot with Ctrl+Super+V, or an older one with Ctrl+Super+1–9, into any app, "
            u"without dragging files out of the file manager."_s,
            {{u"folder"_s, u"Access to the folder your screenshots save to"_s},
             {u"accessibility"_s, u"Keyboard access on X11, to press Ctrl+V for you"_s}}},
        .olderName = QStringLiteral("Kadrix"),
        .makeTool = makeTool<KadrixTool>,
        .standAlone = {.makeApp = makeApp<KadrixApp>,
                        .panel = u"qrc:/qt/qml/Kadrix/qml/KadrixPanelWindow.qml"_s,
                        .iconDescription = u"stacked photos icon"_s,
                        .traySymbol = {},
                        .needsX11 = true},
    };
    return tool;
}

// The engine is made on defaults(), the base class's store, which exists by then because a base is
// built before the members.
KadrixTool::KadrixTool(Platform &platform, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Pastes recent screenshots with a shortcut"), ToolGroup::Files, {13, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_engine(platform, defaults())
{
    forward(&m_engine);
}

KadrixTool::~KadrixTool() = default;

void KadrixTool::start()
{
    m_engine.start();
    // The paster looked at key access when it was made; this looks again, as that may have changed
    // before the tool is switched on.
    m_engine.paster()->refreshTrust();
}

void KadrixTool::stop()
{
    m_engine.stop();
}

void KadrixTool::willTerminate()
{
    // A clipboard waiting to come back comes back now, running or not.
    m_engine.paster()->restoreNow();
    ToolModule::willTerminate();
}

QString KadrixTool::status() const
{
    const ScreenshotStore &store = *m_engine.store();
    // Folder access is checked before key access, in the same order as in attention(), so the line
    // and the card speak of the same trouble.
    if (store.status() == ScreenshotStore::Status::NoAccess)
        return QStringLiteral("Needs access to ") + store.displayFolder();
    if (!m_engine.paster()->accessibilityGranted())
        return QStringLiteral("Needs an X11 session to paste");
    // With 12 screenshots in the store this ends in "V pastes the latest · 12 recent".
    return m_engine.hotKeys()->symbol() + QStringLiteral("V pastes the latest · ") + QString::number(store.count())
        + QStringLiteral(" recent");
}

std::optional<ToolAttention> KadrixTool::attention() const
{
    const ScreenshotStore &store = *m_engine.store();
    if (store.status() == ScreenshotStore::Status::NoAccess)
        return ToolAttention{QStringLiteral("Kadrix can't open ") + store.displayFolder()
                                 + QStringLiteral(", where your screenshots save."),
                             QStringLiteral("Open Kadrix"), {}};
    if (!m_engine.paster()->accessibilityGranted())
        // Nothing to switch on here: keys can only be typed in an X11 session.
        return ToolAttention{QStringLiteral("Kadrix needs an X11 session to paste with ") + m_engine.hotKeys()->symbol()
                                 + QStringLiteral("V."),
                             QStringLiteral("Open Kadrix"), {}};
    return std::nullopt;
}

std::optional<ToolTally> KadrixTool::today() const
{
    // Copies made from the panel count here too, since the paster records one for a copy as it
    // does for a paste.
    return ToolTally{m_engine.paster()->stats()->count(1), QStringLiteral("pasted")};
}

QUrl KadrixTool::panel() const
{
    return QUrl(QStringLiteral("qrc:/qt/qml/Kadrix/qml/PanelView.qml"));
}
