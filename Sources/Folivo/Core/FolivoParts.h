#pragma once

#include "FolivoPanelModel.h"
#include "HotKey.h"
#include "SearchWindow.h"

#include <memory>

class Platform;
class SearchLibrary;
class SettingsStore;
class SlideLibrary;

// Folivo's working parts, held alike by the suite's tool and the stand-alone app: the slide
// library, the search shortcut, the search window (which the views give) and the panel's view
// model. `libraryStore` keeps the user's folders and choices, `ownStore` the shortcut and the
// window's frame; both outlive the parts.
class FolivoParts
{
public:
    FolivoParts(Platform &platform, SettingsStore &libraryStore, SettingsStore &ownStore);
    ~FolivoParts();

    // On: the library watches, the shortcut toggles the window, and a pass is asked for in 1 s.
    void start();
    // Off: the library stops, the shortcut is given back, and the window hides.
    void stop();
    void showSearch() const;

    SettingsStore &ownStore;
    std::unique_ptr<SlideLibrary> library;
    std::unique_ptr<SearchLibrary> search;
    HotKey hotKey;
    std::unique_ptr<SearchWindow> window;
    std::unique_ptr<FolivoPanelModel> panel;
};
