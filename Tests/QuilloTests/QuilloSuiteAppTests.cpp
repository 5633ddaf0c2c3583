/*
 * Drives the app object inside the test process, over a fake platform and three fake tools that
 * write entries such as "tabulo.start" into one shared log. The order of that log is the main
 * evidence. Each test saves the enabled ids, builds the app and then launches it, either directly
 * through applicationDidFinishLaunching() or through launch() and exec(), which need the event
 * loop to turn. Quitting is tested by direct call, in the middle of a launch, and by signal.
 */
#include "AfterWaitingEvents.h"
#include "EventWait.h"
#include "FakePlatform.h"
#include "FakeTool.h"
#include "QtPrinters.h"
#include "QuilloSuiteApp.h"
#include "Suite.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

#include <csignal>
#include <optional>

#include <gtest/gtest.h>

namespace {

class QuilloSuiteAppTest : public ::testing::Test
{
protected:
    FakePlatform platform;
    // The tools keep a pointer to this list, so it has to outlive the app; the app is local to
    // each test body and goes first.
    QStringList log;

    QuilloSuiteApp::ToolFactory factory()
    {
        // The order of ids here is the factory order that every expected log follows, whatever
        // order the ids were saved in.
        return [this](Platform &p) {
            std::vector<std::unique_ptr<ToolModule>> tools;
            for (const QString &id : {QStringLiteral("tabulo"), QStringLiteral("pristo"), QStringLiteral("plauda")})
                tools.push_back(std::make_unique<FakeTool>(id, p.systemInfo(), &log));
            return tools;
        };
    }
    void saveEnabled(const QStringList &ids)
    {
        platform.fakeSettings().store(QStringLiteral("org.quillo.quillo")).setValue(QStringLiteral("EnabledTools"),
                                                                                  QJsonArray::fromStringList(ids));
    }
};

TEST_F(QuilloSuiteAppTest, ToolsStartOnlyWhenLaunchingHasFinished)
{
    saveEnabled({QStringLiteral("plauda"), QStringLiteral("tabulo")});
    QuilloSuiteApp app(platform, factory());
    // Building the app makes the tools but must not start them.
    EXPECT_TRUE(log.isEmpty());
    app.applicationDidFinishLaunching();
    EXPECT_EQ(log, (QStringList{QStringLiteral("tabulo.start"), QStringLiteral("plauda.start")}));
}

TEST_F(QuilloSuiteAppTest, QuitReachesEveryToolOnce)
{
    saveEnabled({QStringLiteral("pristo")});
    QuilloSuiteApp app(platform, factory());
    app.applicationDidFinishLaunching();
    log.clear();
    app.applicationWillTerminate();
    // The second call must add nothing to the log.
    app.applicationWillTerminate();
    // Tools that are off still hear willTerminate. Only pristo was running, so it alone gets a
    // stop, right after its own notice and before the next tool's.
    EXPECT_EQ(log, (QStringList{QStringLiteral("tabulo.willTerminate"), QStringLiteral("pristo.willTerminate"),
                                QStringLiteral("pristo.stop"), QStringLiteral("plauda.willTerminate")}));
}

// Launching from a running loop starts the tools one by one, each in a turn of the loop of its
// own, and says it has finished once all are on; a quit in between starts no more.
TEST_F(QuilloSuiteAppTest, LaunchStartsTheToolsOneByOneAndNoneAfterQuit)
{
    saveEnabled({QStringLiteral("tabulo"), QStringLiteral("pristo"), QStringLiteral("plauda")});
    const QStringList all{QStringLiteral("tabulo.start"), QStringLiteral("pristo.start"), QStringLiteral("plauda.start")};
    {
        QuilloSuiteApp app(platform, factory());
        std::optional<QStringList> onAtFinish;
        // Copies the log at the moment of the signal, so a finish announced before the last tool
        // was on would show a shorter list.
        QObject::connect(&app, &QuilloSuiteApp::didFinishLaunching, [&] { onAtFinish = log; });
        app.launch();
        EXPECT_TRUE(log.isEmpty());
        ASSERT_TRUE(EventWait::until([&] { return onAtFinish.has_value(); }, 20000));
        EXPECT_EQ(*onAtFinish, all);
    }
    log.clear();
    QuilloSuiteApp app(platform, factory());
    bool finished = false;
    QObject::connect(&app, &QuilloSuiteApp::didFinishLaunching, [&] { finished = true; });
    // Quits from inside the notice of the first start, while two tools are still due. The
    // condition holds only while tabulo.start is the sole entry.
    QObject::connect(&app.suite(), &Suite::changed, [&] {
        if (log == QStringList{all.first()})
            app.applicationWillTerminate();
    });
    app.launch();
    // Turns of the loop after the one that would have started the next tool.
    int turns = 0;
    // The function queues itself again on turns 1, 2 and 3 and stops at 4. Something that must not
    // happen cannot be waited for, so the test lets the loop turn a few times and then looks.
    std::function<void()> turn = [&] {
        if (++turns < 4)
            afterWaitingEvents(&app, turn);
    };
    afterWaitingEvents(&app, turn);
    ASSERT_TRUE(EventWait::until([&] { return turns == 4; }, 20000));
    EXPECT_FALSE(finished);
    // Quitting has logged entries of its own by now, so only the starts are compared.
    EXPECT_EQ(log.filter(QStringLiteral(".start")), QStringList{all.first()});
}

class SignalQuitTable : public QuilloSuiteAppTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SignalQuitTable, ASignalEndsTheLoopAndEveryToolStopsInOrder)
{
    saveEnabled({QStringLiteral("tabulo"), QStringLiteral("plauda")});
    QuilloSuiteApp app(platform, factory());
    // The signal comes once launching has started both tools.
    QObject::connect(&app.suite(), &Suite::changed, [&] {
        // std::raise runs the handler before it returns, so the signal arrives in the middle of a
        // change notice. Two entries ending in plauda.start mean that both enabled tools are on.
        if (log.size() == 2 && log.last() == QStringLiteral("plauda.start"))
            std::raise(GetParam());
    });
    // Code 99 differs from the expected 0, so a signal that fails to end the loop gives a failed
    // test and not a hang.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); }); // a safety net, not a timing check
    EXPECT_EQ(app.exec(), 0);
    EXPECT_EQ(log, (QStringList{QStringLiteral("tabulo.start"), QStringLiteral("plauda.start"),
                                QStringLiteral("tabulo.willTerminate"), QStringLiteral("tabulo.stop"),
                                QStringLiteral("pristo.willTerminate"), QStringLiteral("plauda.willTerminate"),
                                QStringLiteral("plauda.stop")}));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalQuitTable, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto &info) { return info.param == SIGTERM ? std::string("sigterm") : "sigint"; });

} // namespace
