/*
 * Wires a talk engine to the tray and the panel: each change of the engine rebuilds the tray
 * label, and the application's launch and quit hooks start and stop the engine. The engine works
 * on the store opened just before it, so the store must be created first and outlive it.
 */
#include "ParlioApp.h"

#include "ParlioTool.h"
#include "Platform.h"
#include "SettingsStore.h"

using namespace Qt::Literals::StringLiterals;

ParlioApp::ParlioApp(Platform &platform, QObject *parent)
    : TrayApp(parent)
    , m_standardStore(platform.openSettings(ParlioTool::descriptor().standardDomain()))
{
    const QuilloApp &app = ParlioTool::descriptor().app;
    m_engine = std::make_unique<TalkEngine>(app.supportDirectory(platform.paths()), *m_standardStore,
                                            ParlioTool::dependencies(platform));
    connect(m_engine.get(), &TalkEngine::changed, this, [this] {
        const auto &live = m_engine->live();
        QString label;
        if (live && m_engine->showsShareInMenuBar())
            if (const auto share = CallHistory::share(live->tally))
                label = u"Parlio: you've done "_s + Format::percent(share) + u" of the talking"_s;
        // The engine can change without the percent moving, so the tray is told only of a new
        // text. The label is empty without a call, with the share turned off or while there is no
        // share yet.
        if (label != m_label) {
            m_label = label;
            Q_EMIT trayChanged();
        }
    });
}

ParlioApp::~ParlioApp() = default;

QVariantMap ParlioApp::panelProperties() const
{
    return {{u"engine"_s, QVariant::fromValue(m_engine.get())}};
}

QString ParlioApp::trayLabel() const
{
    return m_label;
}

void ParlioApp::didFinishLaunching()
{
    m_engine->start();
}

void ParlioApp::applicationWillTerminate()
{
    m_engine->stop();
}
