/*
 * Builds the settings store and the clipboard watcher from one platform's services, and leaves the
 * watcher idle until launching has finished.
 */
#include "PristoApp.h"

#include "ClipboardWatcher.h"
#include "Platform.h"
#include "QuilloApp.h"
#include "SettingsStore.h"

// The store is declared before the watcher, so it exists when the watcher is built from it and is
// destroyed after it.
PristoApp::PristoApp(Platform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_standardStore(platform.openSettings(standardDomain()))
    , m_watcher(std::make_unique<ClipboardWatcher>(platform.pasteboard(), platform.workspace(), *m_standardStore,
                                                   platform.clock(), platform.scheduler()))
{
}

PristoApp::~PristoApp() = default;

QString PristoApp::standardDomain()
{
    // "org.quillo.pristo" becomes "org.quillo.pristo.app".
    return QuilloApp::pristo().defaultsDomain() + QStringLiteral(".app");
}

QString PristoApp::serviceName()
{
    return QuilloApp::pristo().defaultsDomain();
}

void PristoApp::didFinishLaunching()
{
    // Unlike the suite's tool, the app keeps the stored pause.
    m_watcher->start();
}
