#pragma once

#include "Pasteboard.h"
#include "QuilloStats.h"
#include "Scheduler.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <optional>

class Clock;
class SettingsStore;
class Workspace;

// Pristo's engine. Each time the clipboard announces a change (or, where it announces none, five
// times a second) it compares the clipboard's change counter with the one it saw last; on a new
// copy it asks which app is in front, checks that the copy is plain text that
// is not concealed, transient, ours or a file list, runs the cleaning passes for that kind of app
// until one changes the text, writes the result back as one copy carrying our marker type, keeps
// the original so it can be put back once, and counts the day's cleans. It also holds the tool's
// eight settings and whether the clipboard can be read at all.
class ClipboardWatcher : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isPaused READ isPaused WRITE setPaused NOTIFY changed FINAL)
    Q_PROPERTY(bool cleansInEditors READ cleansInEditors WRITE setCleansInEditors NOTIFY changed FINAL)
    Q_PROPERTY(bool rejoinsWrappedLines READ rejoinsWrappedLines WRITE setRejoinsWrappedLines NOTIFY changed FINAL)
    Q_PROPERTY(bool cleansLinks READ cleansLinks WRITE setCleansLinks NOTIFY changed FINAL)
    Q_PROPERTY(bool fixesCommands READ fixesCommands WRITE setFixesCommands NOTIFY changed FINAL)
    Q_PROPERTY(bool flattensMarkdown READ flattensMarkdown WRITE setFlattensMarkdown NOTIFY changed FINAL)
    Q_PROPERTY(bool flattensInBrowsers READ flattensInBrowsers WRITE setFlattensInBrowsers NOTIFY changed FINAL)
    Q_PROPERTY(bool replacesEmDashes READ replacesEmDashes WRITE setReplacesEmDashes NOTIFY changed FINAL)
    Q_PROPERTY(int cleanedToday READ cleanedToday NOTIFY changed FINAL)
    Q_PROPERTY(Access access READ access NOTIFY changed FINAL)
    Q_PROPERTY(QString accessProblem READ accessProblem NOTIFY changed FINAL)
    Q_PROPERTY(QuilloStats *stats READ statsObject CONSTANT FINAL)
    Q_PROPERTY(int otherTargetApps READ otherTargetApps NOTIFY changed FINAL)
    // The last clean, for the panel.
    Q_PROPERTY(bool hasLast READ hasLast NOTIFY changed FINAL)
    Q_PROPERTY(CleanKind lastKind READ lastKind NOTIFY changed FINAL)
    Q_PROPERTY(QString lastAppName READ lastAppName NOTIFY changed FINAL)
    Q_PROPERTY(QString lastWhen READ lastWhen NOTIFY changed FINAL)
    Q_PROPERTY(QString lastOriginal READ lastOriginal NOTIFY changed FINAL)
    Q_PROPERTY(QString lastText READ lastText NOTIFY changed FINAL)
    Q_PROPERTY(QStringList lastParts READ lastParts NOTIFY changed FINAL)
    Q_PROPERTY(bool lastRestored READ lastRestored NOTIFY changed FINAL)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY changed FINAL)
    Q_PROPERTY(QString restoreNote READ restoreNote NOTIFY changed FINAL)

public:
    enum class CleanKind { Output, Link, Command, Markdown };
    Q_ENUM(CleanKind)
    enum class Access { Allowed, Ask, Denied };
    Q_ENUM(Access)

    // One clean.
    struct Cleaned
    {
        using Kind = CleanKind;
        QDateTime date;
        QString appName; // the front app's name, "Terminal" when it gave none
        Kind kind = Kind::Output;
        QString original; // the copied text exactly as read
        QString text;     // the text written back
        QStringList parts; // one sentence per change, in the pass's words
        PasteboardItem rich; // rich flavours written next to the text (Markdown flattening only)
        PasteboardItem originalCopy; // every type the copy carried, to put it back as it was
        bool restored = false;

        friend bool operator==(const Cleaned &, const Cleaned &) = default;
    };

    // Texts longer than this many UTF-8 bytes are left alone.
    static constexpr qsizetype largestText = 500000;
    static constexpr double pollSeconds = 0.2;

    ClipboardWatcher(Pasteboard &pasteboard, Workspace &workspace, SettingsStore &defaults, const Clock &clock,
                     Scheduler &scheduler, QObject *parent = nullptr);
    ~ClipboardWatcher() override;

    // The type that marks a copy this watcher wrote: "application/x-org.quillo.pristo.cleaned".
    static const QString &markerType();
    // A copy carrying any of these is never touched.
    static const QSet<QString> &skipTypes();
    // "2025-3-7": the day "CleanedCount" belongs to (no zero padding).
    static QString dayString(const QDateTime &date);

    // Begins watching; does nothing while watching. Whatever is on the clipboard now is never cleaned.
    void start();
    void stop();
    bool isWatching() const { return m_changes || m_timer.isActive(); }

    // Examines the current copy once; true when it wrote a cleaned copy.
    bool process();
    // Puts the last clean's original back, while the clipboard still holds what was written for it.
    Q_INVOKABLE void restoreOriginal();
    // Reads again whether the clipboard of other programs can be reached.
    Q_INVOKABLE void refreshAccess();

    const std::optional<Cleaned> &last() const { return m_last; }
    int cleanedToday() const { return m_cleanedToday; }
    Access access() const { return m_access; }
    QString accessProblem() const { return m_accessProblem; }
    QuilloStats &stats() { return m_stats; }
    const QuilloStats &stats() const { return m_stats; }
    int otherTargetApps() const;

    bool isPaused() const { return m_isPaused; }
    bool cleansInEditors() const { return m_cleansInEditors; }
    bool rejoinsWrappedLines() const { return m_rejoinsWrappedLines; }
    bool cleansLinks() const { return m_cleansLinks; }
    bool fixesCommands() const { return m_fixesCommands; }
    bool flattensMarkdown() const { return m_flattensMarkdown; }
    bool flattensInBrowsers() const { return m_flattensInBrowsers; }
    bool replacesEmDashes() const { return m_replacesEmDashes; }
    void setPaused(bool on);
    void setCleansInEditors(bool on);
    void setRejoinsWrappedLines(bool on);
    void setCleansLinks(bool on);
    void setFixesCommands(bool on);
    void setFlattensMarkdown(bool on);
    void setFlattensInBrowsers(bool on);
    void setReplacesEmDashes(bool on);

    // The last clean can still be put back: not yet restored, and nothing was copied since.
    bool canRestore() const;
    // Why "Put Back Original" does nothing now; empty when it can act.
    QString restoreNote() const;

Q_SIGNALS:
    void changed();

private:
    void check();
    void tick();
    bool isFileCopy(const QStringList &types) const;
    void write(const PasteboardItem &content, bool isLink);
    void bumpCount();
    void setSetting(bool &member, const QString &key, bool on);

    bool hasLast() const { return m_last.has_value(); }
    CleanKind lastKind() const { return m_last ? m_last->kind : CleanKind::Output; }
    QString lastAppName() const { return m_last ? m_last->appName : QString(); }
    QString lastWhen() const;
    QString lastOriginal() const { return m_last ? m_last->original : QString(); }
    QString lastText() const { return m_last ? m_last->text : QString(); }
    QStringList lastParts() const { return m_last ? m_last->parts : QStringList(); }
    bool lastRestored() const { return m_last && m_last->restored; }
    QuilloStats *statsObject() { return &m_stats; }

    Pasteboard &m_pasteboard;
    Workspace &m_workspace;
    SettingsStore &m_defaults;
    const Clock &m_clock;
    Scheduler &m_scheduler;
    QuilloStats m_stats;

    std::optional<Cleaned> m_last;
    int m_cleanedToday = 0;
    Access m_access = Access::Allowed;
    QString m_accessProblem;
    bool m_isPaused = false;
    bool m_cleansInEditors = true;
    bool m_rejoinsWrappedLines = true;
    bool m_cleansLinks = true;
    bool m_fixesCommands = true;
    bool m_flattensMarkdown = true;
    bool m_flattensInBrowsers = false;
    bool m_replacesEmDashes = false;

    qint64 m_lastChangeCount = 0; // the counter last seen or last produced
    qint64 m_writtenChangeCount = -1; // the counter right after the last clean was written
    bool m_couldRestore = false; // canRestore() when last announced
    std::unique_ptr<PasteboardWatch> m_changes; // while the clipboard announces its changes
    ScheduledCall m_check; // the look at the counter after an announcement
    ScheduledCall m_timer; // the poll, where the clipboard announces nothing
};
