#pragma once

#include "MaskedPaste.h"
#include "Pasteboard.h"
#include "QuilloStats.h"
#include "Scheduler.h"
#include "SecretScanner.h"
#include "Targets.h"
#include "WindowInspector.h"
#include "Workspace.h"

#include <QDateTime>
#include <QObject>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

class Clock;
class SettingsStore;

// Veilo's engine. Each paste gesture in a guarded place comes here while the key waits: the
// engine decides whether this paste is guarded, and if so puts a masked copy of the clipboard
// text on the clipboard for this one paste and puts the user's copy back 0.8 s later. It also
// keeps Veilo's switches, the last five masked pastes, today's counts, the one-shot bypass and
// the paste of the original.
class Guardian : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY changed FINAL)
    Q_PROPERTY(bool guardsAIApps READ guardsAIApps WRITE setGuardsAIApps NOTIFY changed FINAL)
    Q_PROPERTY(bool guardsAISites READ guardsAISites WRITE setGuardsAISites NOTIFY changed FINAL)
    Q_PROPERTY(bool guardsTerminals READ guardsTerminals WRITE setGuardsTerminals NOTIFY changed FINAL)
    Q_PROPERTY(bool guardsEditors READ guardsEditors WRITE setGuardsEditors NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList recent READ recentList NOTIFY changed FINAL)
    Q_PROPERTY(int secretsToday READ secretsToday NOTIFY changed FINAL)
    Q_PROPERTY(int pastesToday READ pastesToday NOTIFY changed FINAL)
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted NOTIFY changed FINAL)
    Q_PROPERTY(QString pasteKeyProblem READ pasteKeyProblem NOTIFY changed FINAL)
    Q_PROPERTY(bool bypassNext READ bypassNext WRITE setBypassNext NOTIFY changed FINAL)
    Q_PROPERTY(Access access READ access NOTIFY changed FINAL)
    Q_PROPERTY(QuilloStats *stats READ stats CONSTANT FINAL)

public:
    // Whether this program may read what others put on the clipboard.
    enum class Access { Allowed, Ask, Denied };
    Q_ENUM(Access)

    // How one paste gesture was handled. Everything but Masked left the clipboard untouched.
    struct Outcome
    {
        enum Kind {
            Masked,
            NotTarget,
            Paused,
            NoAccess,
            NoText,
            TooLarge,
            OwnMarker,
            NothingFound,
            BareToken,
            Bypassed,
            TimedOut, // checking ran past the deadline or could not finish; the paste went through as copied
        };
        Kind kind = NotTarget;
        int count = 0; // secrets masked
        friend bool operator==(const Outcome &, const Outcome &) = default;
    };

    // What the engine asks of the desktop, fixed at construction.
    struct Hooks
    {
        std::function<bool()> isTrusted;                               // the keyboard can be watched
        std::function<QString()> pasteKeyProblem;                      // why no paste key can be held; empty when it can
        std::function<std::optional<FrontApp>(qint32 pid)> appForPID; // nothing for an unknown pid
        std::function<FrontApp()> frontmost;
        std::function<WindowInspector::Info(qint64 pid)> windowInfo;
        std::function<bool()> sendPaste;                              // posts one paste; false when it could not
        std::function<bool()> keepPasteHeld; // the paste's key still waits, and now waits for the write; false when it went on
        std::function<void()> releasePaste;  // the paste's key goes on now
        std::function<void(std::function<void()>)> waitForRelease;    // runs the call once the shortcut is up
        std::function<QString()> clipboardProblem;                    // why the clipboard can't be read; empty when it can
    };

    static const QString markerType;    // on our own masked write only
    static const QString transientType; // asks clipboard keepers not to record the write
    static constexpr double restoreDelay = 0.8;
    // The longest the restore waits, after the newest paste of the masked copy, for that paste to
    // have read the clipboard; and how often it looks meanwhile.
    static constexpr double readWait = 2.0;
    static constexpr double readPoll = 0.02;
    static constexpr int recentLimit = 5;
    static constexpr double originalWindow = 120.0; // seconds a masked paste can be marked as pasted in the original

    Guardian(Pasteboard &pasteboard, SettingsStore &defaults, const Clock &clock, Scheduler &scheduler, Hooks hooks,
             QObject *parent = nullptr);
    ~Guardian() override;

    bool isPaused() const { return m_isPaused; }
    void setPaused(bool paused);
    bool guardsAIApps() const { return m_guardsAIApps; }
    void setGuardsAIApps(bool on);
    bool guardsAISites() const { return m_guardsAISites; }
    void setGuardsAISites(bool on);
    bool guardsTerminals() const { return m_guardsTerminals; }
    void setGuardsTerminals(bool on);
    bool guardsEditors() const { return m_guardsEditors; }
    void setGuardsEditors(bool on);
    bool isOn(TargetGroup group) const;
    // The scanner pastes are checked with (a test gives one with a small step limit).
    void setScanner(const SecretScanner &scanner) { m_scanner = scanner; }

    const std::vector<MaskedPaste> &recent() const { return m_recent; }
    QVariantList recentList() const;
    int secretsToday() const { return m_secretsToday; }
    int pastesToday() const { return m_pastesToday; }
    bool accessibilityGranted() const { return m_accessibilityGranted; }
    // Why the paste gestures can't be held on this keyboard layout; empty when they can.
    QString pasteKeyProblem() const { return m_pasteKeyProblem; }
    bool bypassNext() const { return m_bypassNext; }
    void setBypassNext(bool on);
    Access access() const { return m_access; }
    QuilloStats *stats() { return &m_stats; }
    const QuilloStats &stats() const { return m_stats; }
    bool hasPendingRestore() const { return m_pending.has_value(); }

    // Called for each masked paste, after it was recorded.
    std::function<void(const MaskedPaste &)> onMasked;

    // One paste gesture into the app with `targetPID` (0: the app in front). Past `deadline`
    // nothing is written and the outcome is TimedOut.
    Outcome handleCommandV(qint32 targetPID, std::optional<QDateTime> deadline = std::nullopt);
    // The shortcut that pastes the user's own copy once.
    void pasteOriginal();
    // A waiting restore runs now, read or not (the app quits).
    void restoreNow();
    Q_INVOKABLE void refreshAccess();
    Q_INVOKABLE void refreshAccessibility();
    Q_INVOKABLE void rollDayIfNeeded();

    // "2026-3-7": the local day of the date, without leading zeros.
    static QString dayString(const QDateTime &date);

Q_SIGNALS:
    void changed();

private:
    struct PendingRestore
    {
        PasteboardItem saved;
        qint64 changeCount = 0; // right after the masked write
        QString maskedText;
        QUuid pasteId;
        ScheduledCall work;
        // The pastes of the masked copy so far, and the reads others made of it, counted from the
        // masked write: a paste not yet served still reads the clipboard.
        int pastes = 1;
        std::optional<qint64> readsAtWrite;
        QDateTime lastPaste;
        bool dueNow = false;                            // the original is wanted: no further delay
        std::vector<std::function<void()>> afterwards; // run once the original is back
    };
    // The last restore that put a paste's original back.
    struct Restored
    {
        QUuid pasteId;
        qint64 changeCount = 0;
        std::optional<QString> text;
    };

    void setSwitch(bool &field, const QString &key, bool on);
    void runRestore(PendingRestore pending);
    void scheduleRestore(double seconds);
    void restoreWhenServed();
    bool awaitsRead(const PendingRestore &pending) const;
    bool stillHoldsMaskedWrite(const PendingRestore &pending) const;
    bool holdsOriginalOf(const QUuid &pasteId) const;
    void record(const MaskedPaste &paste);
    void markOriginalPasted(const QUuid &pasteId);
    bool isPast(const std::optional<QDateTime> &deadline) const;

    Pasteboard &m_pasteboard;
    SettingsStore &m_defaults;
    const Clock &m_clock;
    Scheduler &m_scheduler;
    Hooks m_hooks;
    QuilloStats m_stats;
    SecretScanner m_scanner;

    bool m_isPaused = false;
    bool m_guardsAIApps = true;
    bool m_guardsAISites = true;
    bool m_guardsTerminals = true;
    bool m_guardsEditors = false;
    std::vector<MaskedPaste> m_recent;
    int m_secretsToday = 0;
    int m_pastesToday = 0;
    bool m_accessibilityGranted = false;
    QString m_pasteKeyProblem;
    bool m_bypassNext = false;
    Access m_access = Access::Allowed;
    std::optional<PendingRestore> m_pending;
    std::optional<Restored> m_restored;
};
