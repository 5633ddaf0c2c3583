/*
 * Runs the talk engine on its own behind a tray icon. Engine changes are reduced to a small tray
 * value, and the tray is told only when that value differs. The engine is built in the constructor
 * but measures nothing until launching has finished and the sound server is ready.
 */
#include "ParlioApp.h"

#include "ParlioTool.h"
#include "AudioSystem.h"
#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

ParlioApp::ParlioApp(Platform &platform, QObject *parent)
    : TrayApp(parent)
    , m_audio(platform.audioSystem())
    , m_standardStore(platform.openSettings(ParlioTool::descriptor().standardDomain()))
{
    const QuilloApp &app = ParlioTool::descriptor().app;
    // The engine keeps a reference to the settings store, so the store is made first and, as the
    // earlier member, destroyed last.
    m_engine = std::make_unique<TalkEngine>(app.supportDirectory(platform.paths()), *m_standardStore,
                                            ParlioTool::dependencies(platform));
    m_tray = trayOf(*m_engine);
    connect(m_engine.get(), &TalkEngine::changed, this, [this] {
        // The engine signals on every tick of a call, but a share that still rounds to the same
        // text leaves the tray alone.
        if (const Tray now = trayOf(*m_engine); now != m_tray) {
            m_tray = now;
            Q_EMIT trayChanged();
        }
    });
}

ParlioApp::Tray ParlioApp::trayOf(const TalkEngine &engine)
{
    const auto &live = engine.live();
    if (!live)
        return {{}, {}, {}}; // the tool's own symbol and name
    Tray tray{u"chart.pie.fill"_s, {}, u"Parlio"_s};
    // With the share turned off or nobody having talked yet, the filled symbol shows with no text
    // and a plain label.
    if (engine.showsShareInMenuBar())
        if (const auto share = CallHistory::share(live->tally)) {
            tray.text = Format::percent(share);
            tray.label = u"Parlio: you've done "_s + tray.text + u" of the talking"_s;
        }
    return tray;
}

ParlioApp::~ParlioApp() = default;

QVariantMap ParlioApp::panelProperties() const
{
    return {{u"engine"_s, QVariant::fromValue(m_engine.get())}};
}

QString ParlioApp::traySymbol() const
{
    return m_tray.symbol;
}

QString ParlioApp::trayLabel() const
{
    return m_tray.label;
}

QString ParlioApp::trayText() const
{
    return m_tray.text;
}

void ParlioApp::didFinishLaunching()
{
    // Measuring starts once the sound server has first answered.
    m_audio.whenReady(this, [this] { m_engine->start(); });
}

void ParlioApp::applicationWillTerminate()
{
    // Stopping ends the live call, which records it if it was long enough.
    m_engine->stop();
}
