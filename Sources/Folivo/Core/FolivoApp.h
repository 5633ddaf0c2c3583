#pragma once

#include "TrayApp.h"

#include <memory>

class FolivoParts;
class Platform;
class SettingsStore;

// The stand-alone Folivo: the slide search without the suite, with the same library, shortcut,
// search window and panel. The shortcut and the window's frame are its own (its standard store),
// while the folders and choices live in the suite's Folivo settings, as the decks live in the
// suite's support folder: with two lists of folders, each one's pass would drop the decks only the
// other lists. The library reads those settings again before each pass. Launched again, it shows
// the search window; quitting (SIGTERM too) stops the library and gives the shortcut back.
class FolivoApp : public TrayApp
{
    Q_OBJECT

public:
    explicit FolivoApp(Platform &platform, QObject *parent = nullptr);
    ~FolivoApp() override;

    // The settings the app keeps in the suite's domain; copied there once from its own store when
    // that domain has none of them.
    static void adoptOwnChoices(const SettingsStore &own, SettingsStore &suite);

    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    FolivoParts &parts() const { return *m_parts; }

    void didFinishLaunching() override;
    bool reopen() override;
    void applicationWillTerminate() override;

private:
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<SettingsStore> m_libraryStore;
    std::unique_ptr<FolivoParts> m_parts;
};
