/*
 * Wires the library, its search adapter, the shortcut and the panel together once, then lets
 * start, stop and showSearch drive them; the window begins as null, so its uses are guarded.
 */
#include "FolivoParts.h"

#include "FolivoTool.h"
#include "Platform.h"
#include "SlideLibrary.h"
#include "SlideLibraryAdapter.h"

FolivoParts::FolivoParts(Platform &platform, SettingsStore &libraryStore, SettingsStore &ownStore)
    : ownStore(ownStore)
    , hotKey(platform.keyEvents(), ownStore, platform.scheduler())
{
    // The library makes its bridge, opening decks through the platform's workspace.
    library = std::make_unique<SlideLibrary>(FolivoTool::descriptor().app.supportDirectory(platform.paths()),
                                             libraryStore, nullptr, platform);
    search = std::make_unique<SlideLibraryAdapter>(*library);
    // The window is looked up at each press, so one set after construction still answers the
    // shortcut, and a press before that does nothing.
    hotKey.onPress = [this] {
        if (window)
            window->toggle();
    };
    panel = std::make_unique<FolivoPanelModel>(*library, hotKey, ownStore, platform);
    panel->actions.showSearch = [this] { showSearch(); };
}

FolivoParts::~FolivoParts()
{
    // The window and the panel read the library: they go first.
    window.reset();
    // The rest then goes in reverse order of declaration: shortcut, adapter, library.
    panel.reset();
}

void FolivoParts::start()
{
    library->start();
    hotKey.registerKey();
    library->scheduleRefresh(1.0);
}

void FolivoParts::stop()
{
    library->stop();
    hotKey.unregister();
    if (window)
        window->hide();
}

void FolivoParts::showSearch() const
{
    if (window)
        window->show();
}
