/*
 * Presents the clap and snap engine to the suite as one tool. The descriptor supplies the fixed
 * facts, start() and stop() drive the engine, and the remaining overrides work out their answers
 * from the engine's current state at each call instead of storing them. The base class opens the
 * settings store first, and the parts are then built over it.
 */
#include "PlaudaTool.h"

#include "PlaudaApp.h"
#include "PlaudaTexts.h"
#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

// Built once, at the first call, and kept until the program ends, so callers may hold the
// reference. The constructor below takes the app and its settings domain from here.
const ToolDescriptor &PlaudaTool::descriptor()
{
    static const ToolDescriptor tool{
        .app = QuilloApp(QStringLiteral("Tappora"), QStringLiteral("plauda"), QStringLiteral("hands.clap.fill"), QStringLiteral("Plauda")),
        .brief = {u"Clap twice to play or pause music, three times to skip. Or snap your fingers, and pick the action: "
            u"mute, sleep the display or run a shortcut."_s,
            {{u"mic"_s, u"Microphone, to hear claps and snaps"_s},
             {u"accessibility"_s, u"Keyboard access on X11, to press media keys"_s}}},
        .olderName = QStringLiteral("Plauda"),
        .makeTool = makeTool<PlaudaTool>,
        .standAlone = {.makeApp = makeApp<PlaudaApp>,
                       .panel = u"qrc:/qt/qml/Plauda/qml/PlaudaPanelWindow.qml"_s,
                       .iconDescription = u"clapping hands icon"_s,
                       .traySymbol = u"hands.clap"_s},
    };
    return tool;
}

PlaudaTool::PlaudaTool(Platform &platform, QObject *parent) : PlaudaTool(platform, {}, parent)
{
}

// The parts are made after the base class because defaults() hands them the store that the base
// was given. They keep a reference to it, so they must not outlive the base.
PlaudaTool::PlaudaTool(Platform &platform, const PlaudaParts::Adjust &adjust, QObject *parent)
    : ToolModule(descriptor().app, QStringLiteral("Clap twice to pause the music"), ToolGroup::Sound, {14, 0, 0},
                 platform.openSettings(descriptor().app.defaultsDomain()), platform.systemInfo(), parent)
    , m_parts(std::make_unique<PlaudaParts>(platform, defaults(), adjust))
{
    forward(&m_parts->engine);
}

PlaudaTool::~PlaudaTool()
{
    // The engine goes before the muter it holds.
    m_parts.reset();
}

void PlaudaTool::start()
{
    CueEngine &engine = m_parts->engine;
    // The engine's own switch is brought in line with the tool before listening begins, and is
    // left alone when it is already on.
    if (!engine.isOn())
        engine.setOn(true);
    // Listening starts once the sound server has first answered, if the tool is still on then.
    const AudioSystem &audio = m_parts->control.audio();
    // The wait may end after the tool was stopped again, so the delayed call checks isRunning()
    // first; without that, a stopped tool would begin to listen.
    if (audio.isReady())
        engine.start();
    else
        audio.whenReady(this, [this] { if (isRunning()) m_parts->engine.start(); });
}

void PlaudaTool::stop()
{
    m_parts->engine.stop();
}

QString PlaudaTool::status() const
{
    const CueEngine &engine = m_parts->engine;
    return PlaudaTexts::toolStatus(engine.status(), engine.sound(), engine.micMutedByPlauda());
}

// Gives at most one card, the most basic problem first: failed listening, then the microphone,
// then the media keys. The pauses and the off state raise no card of their own but still reach the
// media key check.
std::optional<ToolAttention> PlaudaTool::attention() const
{
    const CueEngine &engine = m_parts->engine;
    switch (engine.status().kind) {
    case CueEngine::Status::Failed:
        return ToolAttention{u"Tappora can't listen: "_s + engine.status().text, u"Open Tappora"_s, {}};
    case CueEngine::Status::NeedsMic:
    case CueEngine::Status::MicDenied:
        return ToolAttention{u"Tappora needs the microphone to hear "_s + PlaudaTexts::noun(engine.sound()) + u'.',
                             u"Open Tappora"_s, {}};
    default:
        break;
    }
    // Nothing can be granted here: the card says what is missing and opens the page.
    if (engine.needsPostEventAccess())
        return ToolAttention{u"Tappora can't press Play/Pause and Next track for you: media keys need a D-Bus session or X11."_s,
                             u"Open Tappora"_s, {}};
    return std::nullopt;
}

// Wider than attention(): a microphone muted by the tool counts here although it has no card.
bool PlaudaTool::needsAttention() const
{
    return attention().has_value() || m_parts->engine.micMutedByPlauda();
}

std::optional<ToolTally> PlaudaTool::today() const
{
    CueEngine &engine = m_parts->engine;
    // The label follows the sound chosen now, so changing from claps to snaps changes the word at
    // the next call.
    return ToolTally{engine.stats().count(1), PlaudaTexts::noun(engine.sound())};
}

std::optional<ToolAction> PlaudaTool::quickAction() const
{
    if (!m_parts->engine.micMutedByPlauda())
        return std::nullopt;
    // The action keeps a plain pointer to the engine, so it must not be run after this tool is
    // destroyed.
    CueEngine *engine = &m_parts->engine;
    return ToolAction{u"Unmute"_s, u"mic"_s, u"Turn your mic back on"_s, [engine] { engine->unmute(); }};
}

QUrl PlaudaTool::panel() const
{
    return QUrl(u"qrc:/qt/qml/Plauda/qml/PanelView.qml"_s);
}

std::optional<MenuBarOverride> PlaudaTool::menuBarOverride() const
{
    if (!m_parts->engine.micMutedByPlauda())
        return std::nullopt;
    // The picture is passed on as it stands; it is a null image until something fills
    // mutedPicture.
    return MenuBarOverride::image(m_parts->mutedPicture, u"Tappora: microphone muted"_s);
}

void PlaudaTool::willTerminate()
{
    // Called without asking whether the tool is running, since a mute can outlast the listening.
    // No callback is given, so nothing here waits for the result.
    m_parts->engine.releaseMic();
    ToolModule::willTerminate();
}
