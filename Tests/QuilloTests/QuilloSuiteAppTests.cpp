#include "FakePlatform.h"
#include "FakeTool.h"
#include "QtPrinters.h"
#include "QuilloSuiteApp.h"
#include "Suite.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTimer>

#include <csignal>

#include <gtest/gtest.h>

namespace {

class QuilloSuiteAppTest : public ::testing::Test
{
protected:
    FakePlatform platform;
    QStringList log;

    QuilloSuiteApp::ToolFactory factory()
    {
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
    app.applicationWillTerminate();
    EXPECT_EQ(log, (QStringList{QStringLiteral("tabulo.willTerminate"), QStringLiteral("pristo.willTerminate"),
                                QStringLiteral("pristo.stop"), QStringLiteral("plauda.willTerminate")}));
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
        if (log.size() == 2 && log.last() == QStringLiteral("plauda.start"))
            std::raise(GetParam());
    });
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
