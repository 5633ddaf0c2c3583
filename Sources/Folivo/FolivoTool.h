#pragma once

#include "FolivoPanelModel.h"
#include "HotKey.h"
#include "SearchWindow.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

#include <memory>

class Platform;
class SearchLibrary;
class SlideLibrary;

// Folivo: makes every slide of the user's decks searchable. The tool owns the slide library, the
// search shortcut and the search window (which the views give it), and words the library's state
// as its status, attention and quick action.
class FolivoTool : public ToolModule
{
    Q_OBJECT
    Q_PROPERTY(FolivoPanelModel *panelModel READ panelModel CONSTANT FINAL)

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit FolivoTool(Platform &platform, QObject *parent = nullptr);
    ~FolivoTool() override;

    SlideLibrary &library() const { return *m_library; }
    SearchLibrary &search() const { return *m_search; }
    HotKey &hotKey() { return m_hotKey; }
    FolivoPanelModel *panelModel() const { return m_panel.get(); }
    SearchWindow *searchWindow() const { return m_window.get(); }
    void setSearchWindow(std::unique_ptr<SearchWindow> window) { m_window = std::move(window); }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    std::optional<ToolAction> quickAction() const override;
    QUrl panel() const override;

    void showSearch() const;

protected:
    void start() override;
    void stop() override;

private:
    std::unique_ptr<SlideLibrary> m_library;
    std::unique_ptr<SearchLibrary> m_search;
    HotKey m_hotKey;
    std::unique_ptr<SearchWindow> m_window;
    std::unique_ptr<FolivoPanelModel> m_panel;
};
