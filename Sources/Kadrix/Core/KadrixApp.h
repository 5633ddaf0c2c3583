#pragma once

#include "TrayApp.h"

#include <memory>

class KadrixEngine;
class Platform;
class SettingsStore;

// The stand-alone Kadrix: the store, the paster and the shortcuts without the suite, on the app's
// own settings store (apart from the suite's tool's, so the two never write one settings file).
// There is no on/off switch: the folder is watched and the shortcuts are taken once launching has
// finished, until the app quits; quitting puts a clipboard that waits to come back first.
class KadrixApp : public TrayApp
{
    Q_OBJECT

public:
    explicit KadrixApp(Platform &platform, QObject *parent = nullptr);
    ~KadrixApp() override;

    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    KadrixEngine &engine() const { return *m_engine; }

    void didFinishLaunching() override;
    void applicationWillTerminate() override;

private:
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<KadrixEngine> m_engine;
};
