#pragma once

#include "EventWait.h"

#include <QProcess>
#include <QScopeGuard>
#include <QString>

// A microphone of the test's own on the test session's sound server (scripts/with-test-session):
// a null sink "<tag>_feed", and a source "<tag>_mic" that records the feed's monitor, so what
// `paplay --device=<tag>_feed` plays is what the microphone hears. Unloaded when destroyed.
class TestMicrophone
{
public:
    explicit TestMicrophone(const QString &tag) : feed(tag + QStringLiteral("_feed")), mic(tag + QStringLiteral("_mic"))
    {
        if (!available())
            return;
        m_feedModule = run(QStringLiteral("pactl"), {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                                     QStringLiteral("sink_name=") + feed});
        m_micModule = run(QStringLiteral("pactl"),
                          {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                           QStringLiteral("source_name=") + mic, QStringLiteral("master=%1.monitor").arg(feed)});
    }
    ~TestMicrophone()
    {
        unplug();
        if (!m_feedModule.isEmpty())
            run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), m_feedModule});
    }
    TestMicrophone(const TestMicrophone &) = delete;
    TestMicrophone &operator=(const TestMicrophone &) = delete;

    static bool available()
    {
        return !qEnvironmentVariableIsEmpty("PULSE_SERVER") && !run(QStringLiteral("pactl"), {QStringLiteral("info")}).isEmpty();
    }
    bool loaded() const { return !m_feedModule.isEmpty() && !m_micModule.isEmpty(); }
    // Takes the microphone away, as an unplugged device goes.
    void unplug()
    {
        if (!m_micModule.isEmpty())
            run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), m_micModule});
        m_micModule.clear();
    }
    // Makes the microphone the server's default input; the one before is the default again when
    // the returned guard ends.
    [[nodiscard]] auto madeDefault() const
    {
        const QString before = run(QStringLiteral("pactl"), {QStringLiteral("get-default-source")});
        run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), mic});
        return qScopeGuard([before] { run(QStringLiteral("pactl"), {QStringLiteral("set-default-source"), before}); });
    }
    // "Mute: yes" or "Mute: no", as pactl tells it.
    QString muteShown() const { return run(QStringLiteral("pactl"), {QStringLiteral("get-source-mute"), mic}); }

    // A program's standard output, trimmed.
    static QString run(const QString &program, const QStringList &arguments)
    {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(30000);
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    // Polls, running the event loop, with a deadline generous enough for a busy machine.
    static bool waitFor(const std::function<bool()> &condition) { return EventWait::until(condition, 60000); }

    const QString feed;
    const QString mic;

private:
    QString m_feedModule;
    QString m_micModule;
};
