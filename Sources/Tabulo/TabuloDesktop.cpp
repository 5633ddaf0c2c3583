/*
 * Assembles the stand-alone app's desktop side around a TabuloApp that must outlive it. The
 * constructor builds in order of dependence: engine, login item, its switch, the context and last
 * the tray, which uses the engine and the context. After launch, didFinishLaunching shows the hint
 * and makes sure there is a way in, while reopen only repeats the hint.
 */
#include "TabuloDesktop.h"

#include "KitViews.h"
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "Paths.h"
#include "Platform.h"
#include "QuilloAppContext.h"
#include "QuilloAppSupport.h"
#include "TabuloApp.h"
#include "TabuloTray.h"

#include <QCoreApplication>
#include <QQmlEngine>

const QString TabuloDesktop::iconDescription = QStringLiteral("tray icon");

TabuloDesktop::TabuloDesktop(TabuloApp &app, QObject *parent) : QObject(parent), m_app(app)
{
    m_engine = std::make_unique<QQmlEngine>();
    KitViews::prepare(*m_engine);
    m_loginItem = std::make_unique<XdgAutostartLoginItem>(app.platform().paths().configHome(), TabuloApp::standardDomain(),
                                                          QuilloApp::tabulo().name, QCoreApplication::applicationFilePath());
    m_loginSwitch = std::make_unique<LoginItemSwitch>(*m_loginItem, QuilloApp::tabulo().name);
    // The app's own record, with the symbol of its tray icon.
    QuilloApp record = QuilloApp::tabulo();
    // The record is a copy, so the symbol set here doesn't alter the shared one that tabulo()
    // returns.
    record.symbol = QStringLiteral("tray.and.arrow.down");
    m_context = std::make_unique<QuilloAppContext>(record, m_loginSwitch.get());
    m_tray = std::make_unique<TabuloTray>(app.cleaner(), *m_context, *m_engine);
}

TabuloDesktop::~TabuloDesktop()
{
    // Windows go before the objects their views read.
    m_tray.reset();
    // The tray's panel is a view on this engine, so the engine can go only once the tray is gone.
    m_engine.reset();
}

void TabuloDesktop::didFinishLaunching()
{
    m_hint = QuilloAppSupport::showMenuBarHintOnFirstLaunch(QuilloApp::tabulo(), iconDescription, m_app.standardStore(),
                                                            m_app.platform().scheduler());
    if (!m_tray->hasTray())
        m_tray->showPanel();
}

void TabuloDesktop::reopen()
{
    QuilloAppSupport::showMenuBarHint(QuilloApp::tabulo(), iconDescription);
}
