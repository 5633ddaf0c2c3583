#pragma once

#include "AppTracker.h"
#include "ShotEngine.h"
#include "TrayApp.h"

#include <memory>

class Platform;
class SettingsStore;

// The stand-alone Labrio application: the screenshot namer without the suite, with the same
// engine and panel. It keeps its settings in a store of its own, so the suite's Labrio and this
// app never write one settings file from two processes; the rename history is the tool's. The
// app tracker is made and the engine started once launching has finished, keeping a pause the
// user set. The tray icon reads a screenshot while one is being read.
class LabrioApp : public TrayApp
{
    Q_OBJECT

public:
    explicit LabrioApp(Platform &platform, QObject *parent = nullptr);
    ~LabrioApp() override;

    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    // The tool's own symbol while a screenshot is being read; empty (the viewfinder) otherwise.
    QString traySymbol() const override;
    ShotEngine &engine() const { return *m_engine; }

    void didFinishLaunching() override;

private:
    Platform &m_platform;
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<AppTracker> m_tracker;
    std::unique_ptr<ShotEngine> m_engine;
    bool m_reading = false;
};
