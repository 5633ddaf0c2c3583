#pragma once

#include "AppTracker.h"
#include "ShotEngine.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

#include <memory>

class Clock;
class Platform;
class WindowInspector;
class Workspace;

// Labrio: names each new screenshot from the text in it. The tool starts and stops its rename
// engine and words the engine's state for the suite: the status line, the card when the
// screenshot folder cannot be read, the day's count and, for two minutes after a rename, "Undo".
class LabrioTool : public ToolModule
{
    Q_OBJECT
    Q_PROPERTY(ShotEngine *engine READ engine CONSTANT FINAL)

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit LabrioTool(Platform &platform, QObject *parent = nullptr);
    ~LabrioTool() override;

    ShotEngine *engine() const { return &m_engine; }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    std::optional<ToolTally> today() const override;
    std::optional<ToolAction> quickAction() const override;
    QUrl panel() const override;

    // How long after a rename the row offers "Undo".
    static constexpr qint64 undoSeconds = 120;

    // Made on first use: from then on the app in front is followed.
    AppTracker &tracker() const;

protected:
    void start() override;
    void stop() override;

private:
    const Clock &m_clock;
    const Workspace &m_workspace;
    WindowInspector &m_windows;
    mutable std::unique_ptr<AppTracker> m_tracker;
    mutable ShotEngine m_engine;
};
