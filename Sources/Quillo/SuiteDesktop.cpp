#include "SuiteDesktop.h"

#include "KitViews.h"
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "OlderApps.h"
#include "Paths.h"
#include "Platform.h"
#include "QuilloAppContext.h"
#include "QuilloAppSupport.h"
#include "QuilloSuiteApp.h"
#include "SettingsStore.h"
#include "SuiteTray.h"
#include "TrayPanel.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
const QString iconDescription = QStringLiteral("Quillo leaf-and-bar icon");
}

SuiteDesktop::SuiteDesktop(QuilloSuiteApp &app, QObject *parent) : QObject(parent), m_app(app)
{
    Platform &platform = app.platform();
    m_engine = std::make_unique<QQmlEngine>();
    KitViews::prepare(*m_engine);
    m_loginItem = std::make_unique<XdgAutostartLoginItem>(platform.paths().configHome(), QuilloApp::quillo().defaultsDomain(),
                                                          QuilloApp::quillo().name,
                                                          QCoreApplication::applicationFilePath());
    m_loginSwitch = std::make_unique<LoginItemSwitch>(*m_loginItem, QuilloApp::quillo().name);
    m_context = std::make_unique<QuilloAppContext>(QuilloApp::quillo(), m_loginSwitch.get());
    m_older = std::make_unique<OlderApps>(platform);
    m_tray = std::make_unique<SuiteTray>(app.suite(), *m_context, *m_older, *m_engine);
}

SuiteDesktop::~SuiteDesktop()
{
    // Windows go before the objects their views read.
    m_tray.reset();
    m_engine.reset();
}

void SuiteDesktop::didFinishLaunching()
{
    m_hint = QuilloAppSupport::showMenuBarHintOnFirstLaunch(QuilloApp::quillo(), iconDescription, m_app.standardStore(),
                                                            m_app.platform().scheduler());
    if (!m_tray->hasTray())
        m_tray->showPanel(TrayPanel::Focus::Leave);
}

void SuiteDesktop::reopen()
{
    // The panel opening under the tray icon shows where the suite lives; a hint window on top
    // would take the keyboard from the panel and so close it again.
    m_tray->showPanel();
}
