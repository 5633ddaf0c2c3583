/*
 * Runs the slide search as a tray application: the constructor opens both stores and settles their
 * contents before it builds one FolivoParts on them, and launch, reopen and quit are then passed
 * on to it.
 */
#include "FolivoApp.h"

#include "FolivoParts.h"
#include "FolivoTool.h"
#include "Platform.h"
#include "SettingsStore.h"
#include "SlideLibrary.h"

using namespace Qt::Literals::StringLiterals;

FolivoApp::FolivoApp(Platform &platform, QObject *parent)
    : TrayApp(parent)
    , m_standardStore(platform.openSettings(FolivoTool::descriptor().standardDomain()))
    , m_libraryStore(platform.openSettings(FolivoTool::descriptor().app.defaultsDomain()))
{
    adoptOwnChoices(*m_standardStore, *m_libraryStore);
    m_parts = std::make_unique<FolivoParts>(platform, *m_libraryStore, *m_standardStore);
}

FolivoApp::~FolivoApp() = default;

void FolivoApp::adoptOwnChoices(const SettingsStore &own, SettingsStore &suite)
{
    const QStringList keys{SlideLibrary::didStartKey, SlideLibrary::foldersKey, SlideLibrary::includePDFsKey,
                           SlideLibrary::readImageTextKey};
    // One key present is enough to stop the whole copy, whatever its value: a suite that holds
    // just the folders keeps them and takes none of the other choices from the app's store.
    if (std::any_of(keys.cbegin(), keys.cend(), [&](const QString &key) { return suite.contains(key); }))
        return;
    for (const QString &key : keys) {
        if (own.contains(key))
            suite.setValue(key, own.value(key));
    }
}

QVariantMap FolivoApp::panelProperties() const
{
    return {{u"panel"_s, QVariant::fromValue(m_parts->panel.get())}};
}

void FolivoApp::didFinishLaunching()
{
    m_parts->start();
}

bool FolivoApp::reopen()
{
    m_parts->showSearch();
    return true;
}

void FolivoApp::applicationWillTerminate()
{
    m_parts->stop();
}
