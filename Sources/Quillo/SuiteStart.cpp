/*
 * Builds the platform and the app at once, then leaves the look and the windows to two nested
 * calls of afterWaitingEvents(); the second timer starts only when the first one's work is done,
 * so waiting events get their turn in between.
 */
#include "SuiteStart.h"

#include "AfterWaitingEvents.h"
#include "KitViews.h"
#include "Platform.h"
#include "PlatformLoader.h"
#include "QuilloSuiteApp.h"
#include "SingleInstance.h"
#include "SuiteDesktop.h"

SuiteStart::SuiteStart(SingleInstance &instance, QObject *parent)
    : QObject(parent), m_platform(makePlatform()), m_app(std::make_unique<QuilloSuiteApp>(*m_platform))
{
    connect(&instance, &SingleInstance::reopenRequested, m_app.get(), &QuilloSuiteApp::applicationShouldHandleReopen);
    afterWaitingEvents(this, [this] {
        KitViews::prepareLook();
        afterWaitingEvents(this, [this] { makeWindows(); });
    });
}

SuiteStart::~SuiteStart()
{
    m_desktop.reset();
    m_app.reset();
    m_platform.reset();
}

void SuiteStart::makeWindows()
{
    m_desktop = std::make_unique<SuiteDesktop>(*m_app);
    connect(m_app.get(), &QuilloSuiteApp::reopenRequested, m_desktop.get(), &SuiteDesktop::reopen);
    connect(m_app.get(), &QuilloSuiteApp::didFinishLaunching, m_desktop.get(), &SuiteDesktop::didFinishLaunching);
    // desktop() is set by now and launch() has not run, so a slot connected directly sees the
    // windows before the app launches.
    Q_EMIT windowsMade();
    m_app->launch();
}
