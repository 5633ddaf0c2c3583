#pragma once

#include "ClipboardWatcher.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

class Clock;
class Platform;

// Pristo: cleans freshly copied text. The tool starts and stops its watcher and words the
// watcher's state for the suite: the status line, the card when the clipboard cannot be read,
// the day's tally and, for two minutes after a clean, "Undo".
class PristoTool : public ToolModule
{
    Q_OBJECT
    Q_PROPERTY(ClipboardWatcher *watcher READ watcher CONSTANT FINAL)

public:
    // What the suite and the stand-alone app know of the tool.
    static const ToolDescriptor &descriptor();

    explicit PristoTool(Platform &platform, QObject *parent = nullptr);

    ClipboardWatcher *watcher() const { return &m_watcher; }

    QString status() const override;
    std::optional<ToolAttention> attention() const override;
    std::optional<ToolTally> today() const override;
    std::optional<ToolAction> quickAction() const override;
    QUrl panel() const override;

    // How long after a clean the row offers "Undo".
    static constexpr qint64 undoSeconds = 120;
    // "1 copy cleaned today", "<n> copies cleaned today".
    static QString cleanedTodayText(qint64 count);

protected:
    void start() override;
    void stop() override;

private:
    const Clock &m_clock;
    mutable ClipboardWatcher m_watcher;
};
