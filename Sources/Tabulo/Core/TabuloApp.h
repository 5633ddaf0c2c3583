#pragma once

#include "TrayApp.h"

#include <memory>

class DesktopCleaner;
class Platform;
class RuleStore;
class SettingsStore;

// The stand-alone Tabulo application: the sorter without the suite. It keeps its settings in a
// store of its own, so the suite's Tabulo and this app never see each other's settings, while
// both use the same rules and last-clean record in Tabulo's support folder (clean and undo take
// the record's lock, so the two never work on it at once). There is no tool object and no on/off
// switch: the cleaner scans when its panel is shown and when the rules change, and watches its
// folder until the app quits.
class TabuloApp : public TrayApp
{
    Q_OBJECT

public:
    explicit TabuloApp(Platform &platform, QObject *parent = nullptr);
    ~TabuloApp() override;

    Platform &platform() const { return m_platform; }
    SettingsStore &standardStore() const override { return *m_standardStore; }
    QVariantMap panelProperties() const override;
    RuleStore &rules() const { return *m_rules; }
    DesktopCleaner &cleaner() const { return *m_cleaner; }

private:
    Platform &m_platform;
    std::unique_ptr<SettingsStore> m_standardStore;
    std::unique_ptr<RuleStore> m_rules;
    std::unique_ptr<DesktopCleaner> m_cleaner;
};
