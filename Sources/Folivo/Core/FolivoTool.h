#pragma once

#include "FolivoParts.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

#include <memory>

class Platform;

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

    FolivoParts &parts() const { return *m_parts; }
    SlideLibrary &library() const { return *m_parts->library; }
    SearchLibrary &search() const { return *m_parts->search; }
    HotKey &hotKey() { return m_parts->hotKey; }
    FolivoPanelModel *panelModel() const { return m_parts->panel.get(); }
    SearchWindow *searchWindow() const { return m_parts->window.get(); }
    void setSearchWindow(std::unique_ptr<SearchWindow> window) { m_parts->window = std::move(window); }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    std::optional<ToolAction> quickAction() const override;
    QUrl panel() const override;

    void showSearch() const;

protected:
    void start() override;
    void stop() override;

private:
    std::unique_ptr<FolivoParts> m_parts;
};
