#pragma once

#include "KeyEvents.h"
#include "Pasteboard.h"
#include "QuilloStats.h"
#include "Scheduler.h"
#include "Worker.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <list>
#include <map>
#include <optional>

class Clock;
class KeeperLink;
class SettingsStore;
class Workspace;

// Puts one screenshot file into the app in front: writes the picture to the clipboard (PNG, the
// file's URL, and in a terminal the path escaped for the shell as text), waits until the user has
// let go of the shortcut, types the paste gesture, and a moment later puts back what the clipboard
// held before. Where keys cannot be typed (no X11 session) it only copies, and says so.
//
// The user's clipboard is kept across quick repeats: a paste made while an earlier one waits to
// put the clipboard back keeps the earlier snapshot, and only the last restore runs. The restore
// runs only while the clipboard still holds our write (a clipboard keeper that took it over with
// the same content counts as ours), and restoreNow() runs a waiting one at once, for stop and quit.
// With a keeper, the user's copy is handed to it before our write, so that a Kadrix killed before
// its restore does not take the copy along.
//
// The file is read (and a picture that is not a PNG re-encoded) on a worker, so a large screenshot
// never holds up the GUI thread; the clipboard is written when the picture is back. Pastes and
// copies asked for while an earlier one is being read follow it in the order asked, each as it
// would have gone on its own; restoreNow() also drops those not yet read.
class Paster : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool accessibilityGranted READ accessibilityGranted WRITE setAccessibilityGranted NOTIFY changed FINAL)
    Q_PROPERTY(QString notice READ noticeText NOTIFY changed FINAL)
    Q_PROPERTY(QuilloStats *stats READ stats CONSTANT FINAL)

public:
    // Reading: the picture is being read; the paste or copy goes on (or fails, with a notice) when
    // it is back.
    enum class Outcome { Pasted, Copied, Failed, Reading };
    Q_ENUM(Outcome)

    static const QString pngType; // "image/png"
    static constexpr double defaultRestoreDelay = 0.5;
    static constexpr double releaseWait = 1.0;   // longest wait for the shortcut's keys
    static constexpr double releasePoll = 0.015;
    static constexpr double postDelay = 0.03;    // from the keys seen up to the typed paste
    static constexpr double noticeSeconds = 6.0;

    Paster(Pasteboard &pasteboard, KeyEvents &keys, const Workspace &workspace, SettingsStore &statsDefaults,
           const Clock &clock, Scheduler &scheduler, double restoreDelay = defaultRestoreDelay,
           KeeperLink *keeper = nullptr, Worker::Mode reading = Worker::Mode::Thread, QObject *parent = nullptr);
    ~Paster() override;

    // Whether keys can be typed into other apps here (an X11 session).
    bool isTrusted() const;
    bool accessibilityGranted() const { return m_accessibilityGranted; }
    void setAccessibilityGranted(bool granted);
    // Asks isTrusted() and keeps the answer, announcing only a change.
    Q_INVOKABLE void refreshTrust();

    const std::optional<QString> &notice() const { return m_notice; }
    QString noticeText() const { return m_notice.value_or(QString()); }
    QuilloStats *stats() { return &m_stats; }
    const QuilloStats &stats() const { return m_stats; }
    bool hasPendingRestore() const { return m_pending.has_value(); }
    int readsUnderWay() const { return int(m_reads.size()); }
    // Where the pictures are read: tests that run it on demand see the state while a read runs.
    Worker &reader() { return m_reader; }

    Outcome paste(const QString &path);
    // Writes the picture and its URL (never the escaped path), types nothing, restores nothing.
    Outcome copy(const QString &path, const std::optional<QString> &note, Outcome outcome);
    Q_INVOKABLE void copyFile(const QString &path) { copy(path, std::nullopt, Outcome::Copied); }
    // Puts the user's clipboard back now when a restore is waiting (a paste not yet typed is dropped).
    void restoreNow();

    // The path for a shell: characters the shell treats specially get a backslash; a path holding
    // any control character is written whole in $'…' form, so a newline never runs a command.
    static QString shellEscaped(const QString &path);
    // The file's PNG bytes: a .png file as it is, any other picture re-encoded; nothing when unreadable.
    static std::optional<QByteArray> pngData(const QString &path);
    // The gesture that pastes into an app: Ctrl+Shift+V in a terminal, else Ctrl+V.
    static KeyEvents::PasteGesture gestureFor(const std::optional<QString> &appId);
    // The modifiers that must be up before the gesture is typed: those it does not use itself.
    static Qt::KeyboardModifiers modifiersToRelease(KeyEvents::PasteGesture gesture);

Q_SIGNALS:
    void changed();

private:
    // The user's clipboard waiting to come back, and what we wrote over it.
    struct Pending
    {
        PasteboardItem saved;
        qint64 changeCount = 0; // right after our write
        PasteboardItem written;
    };

    // A picture as the worker hands it back: its PNG bytes (nothing when unreadable) and, for the
    // clipboard keeper, their digest.
    struct Picture
    {
        std::optional<QByteArray> png;
        QByteArray digest;
    };
    using AfterRead = std::function<Outcome(const Picture &picture)>;
    // Reads the picture on the worker and hands it to `then` here; `then`'s outcome when it ran at
    // once, else Reading.
    Outcome read(const QString &path, bool withDigest, AfterRead then);
    Outcome pasteRead(const QString &path, const Picture &picture);
    Outcome copyRead(const QString &path, const Picture &picture, const std::optional<QString> &note, Outcome outcome);
    void show(const QString &message);
    PasteboardItem itemFor(const QString &path, const QByteArray &png, bool pathAsText) const;
    bool stillHoldsOurWrite(const Pending &pending) const;
    void restore(const Pending &pending);
    void writeAndType(Pending pending, QDateTime releaseDeadline, KeyEvents::PasteGesture gesture);
    void runRestore();
    void whenShortcutReleased(QDateTime deadline, KeyEvents::PasteGesture gesture);
    void post(KeyEvents::PasteGesture gesture);
    void scheduleRestore();

    Pasteboard &m_pasteboard;
    KeyEvents &m_keys;
    const Workspace &m_workspace;
    const Clock &m_clock;
    Scheduler &m_scheduler;
    const double m_restoreDelay;
    KeeperLink *const m_keeper; // outlives us
    QuilloStats m_stats;
    bool m_accessibilityGranted = false;
    std::optional<QString> m_notice;
    ScheduledCall m_noticeClear;
    std::optional<Pending> m_pending;
    ScheduledCall m_restore;
    std::list<ScheduledCall> m_waits; // release polls and typed pastes still to come
    std::map<quint64, WorkTicket> m_reads; // by the order they were asked for
    quint64 m_nextRead = 0;
    // Last, so that it goes first: a read under way ends before the rest of the paster goes.
    Worker m_reader;
};
