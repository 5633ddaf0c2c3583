#pragma once

#include "Scheduler.h"
#include "SearchWindow.h"

#include <QObject>
#include <QRect>

#include <memory>

class Clock;
class KeyEvents;
class QQuickView;
class SearchLibrary;
class SearchModel;
class SearchViewModel;
class SettingsStore;
class Workspace;

// Owns the search window: builds it, its model and its key handling at the first show() and
// keeps them for the rest of the run; brings it to the front from any application with the
// keyboard in the search field; hides it; and keeps its frame under "FolivoSearch".
class SearchWindowController : public QObject, public SearchWindow
{
    Q_OBJECT

public:
    static constexpr int width = 1000;
    static constexpr int height = 640;
    static constexpr int minimumWidth = 760;
    static constexpr int minimumHeight = 480;
    static const QString frameKey; // "FolivoSearch"

    SearchWindowController(SearchLibrary &library, SettingsStore &store, Scheduler &scheduler, Clock &clock,
                           KeyEvents &keyEvents, Workspace &workspace, QObject *parent = nullptr);
    ~SearchWindowController() override;

    void show() override;
    void hide() override;
    void toggle() override;

    QQuickView *window() const { return m_window.get(); }
    SearchModel *model() const { return m_model.get(); }
    SearchViewModel *viewModel() const { return m_viewModel.get(); }

    // Where a saved frame goes: kept when it lies on a screen now, else none.
    static std::optional<QRect> restoredFrame(const QRect &saved, const QList<QRect> &screens);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool make();
    void saveFrameSoon();

    SearchLibrary &m_library;
    SettingsStore &m_store;
    Scheduler &m_scheduler;
    Clock &m_clock;
    KeyEvents &m_keyEvents;
    Workspace &m_workspace;
    std::unique_ptr<SearchModel> m_model;
    std::unique_ptr<SearchViewModel> m_viewModel;
    std::unique_ptr<QQuickView> m_window;
    ScheduledCall m_frameSave;
};
