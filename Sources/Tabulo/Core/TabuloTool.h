#pragma once

#include "DesktopCleaner.h"
#include "RuleStore.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

class Clock;
class Platform;

// Tabulo: sorts a chosen folder into folders by rules, trashes installers of installed apps and
// undoes the last clean. The tool only words the cleaner's state for the suite; the cleaner holds
// the logic.
class TabuloTool : public ToolModule
{
    Q_OBJECT
    Q_PROPERTY(DesktopCleaner *cleaner READ cleanerObject CONSTANT FINAL)

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit TabuloTool(Platform &platform, QObject *parent = nullptr);
    // Unit tests run the cleaner's worker inline.
    TabuloTool(Platform &platform, CleanerWorker::Mode worker, QObject *parent = nullptr);

    RuleStore &rules() { return m_rules; }
    DesktopCleaner &cleaner() { return m_cleaner; }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    std::optional<ToolTally> today() const override;
    std::optional<ToolAction> quickAction() const override;
    QUrl panel() const override;

    // How long after a clean its "just now" line and the Undo action are offered.
    static constexpr qint64 recentSeconds = 600;

protected:
    void start() override;
    void stop() override;

private:
    DesktopCleaner *cleanerObject() const { return const_cast<DesktopCleaner *>(&m_cleaner); }
    QString folderName() const;
    bool recentlyCleaned() const;

    const Clock &m_clock;
    RuleStore m_rules;
    DesktopCleaner m_cleaner;
};
