/*
 * Checks the life cycle and default answers of ToolModule, mostly through a FakeTool that counts
 * its starts and stops, and also the small value types that go with it. activate() and
 * deactivate() move a tool between stopped and running, with changed() sent after each real move;
 * a system older than the tool's minimum blocks the start. The remaining tests cover the texts for
 * unsupported systems, the forwarding of another object's changes, the group names and the
 * equality of menu bar overrides.
 */
#include "FakeSystemInfo.h"
#include "FakeTool.h"
#include "QtPrinters.h"
#include "ToolModule.h"

#include <gtest/gtest.h>

namespace {

// A tool that reports a different answer than the system: the base must still ask the system.
class LyingTool : public FakeTool
{
public:
    using FakeTool::FakeTool;
};

// Has nothing but a changed() signal for a tool to forward. Q_OBJECT in a source file needs the
// .moc include at the end of the file, or the signal has no definition to link to.
class EngineObject : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed();
};

TEST(ToolModuleTest, ActivateStartsOnceAndAnnouncesRunningOnlyAfterStart)
{
    FakeSystemInfo system;
    FakeTool tool(QStringLiteral("pristo"), system);
    QList<bool> seen;
    // Reads the state at the moment of the signal, so the list shows that isRunning() has already
    // switched when listeners are told.
    QObject::connect(&tool, &ToolModule::changed, [&] { seen << tool.isRunning(); });

    tool.activate();
    EXPECT_EQ(tool.starts, 1);
    // While start() runs the tool still counts as stopped, so code called from there must not rely
    // on isRunning().
    EXPECT_FALSE(tool.runningDuringStart);
    EXPECT_TRUE(tool.isRunning());
    EXPECT_EQ(seen, QList<bool>{true});

    // A repeated activate() neither starts again nor sends changed(): the list compared at the end
    // has two entries, one for each real switch.
    tool.activate();
    EXPECT_EQ(tool.starts, 1);

    tool.deactivate();
    tool.deactivate();
    EXPECT_EQ(tool.stops, 1);
    EXPECT_FALSE(tool.isRunning());
    EXPECT_EQ(seen, (QList<bool>{true, false}));
}

TEST(ToolModuleTest, ATooOldSystemNeverStartsTheTool)
{
    FakeSystemInfo system;
    system.version = {12, 7, 0};
    FakeTool tool(QStringLiteral("sordiva"), system, nullptr, {14, 0, 0});
    // 12.7.0 is below the minimum of 14.0.0, so the call returns with the tool still stopped and
    // reports no error.
    tool.activate();
    EXPECT_EQ(tool.starts, 0);
    EXPECT_FALSE(tool.isRunning());
    EXPECT_FALSE(tool.isSupported());
}

TEST(ToolModuleTest, WillTerminateOfAStoppedToolDoesNothing)
{
    FakeSystemInfo system;
    QStringList log;
    FakeTool tool(QStringLiteral("tabulo"), system, &log);
    tool.willTerminate();
    // This is the whole log: the call was noted, but no stop followed because the tool was not
    // running.
    EXPECT_EQ(log, QStringList{QStringLiteral("tabulo.willTerminate")});
    tool.activate();
    tool.willTerminate();
    // For a running tool the same call ends in a stop, so quitting needs no separate deactivate().
    EXPECT_EQ(log.last(), QStringLiteral("tabulo.stop"));
    EXPECT_FALSE(tool.isRunning());
}

// One row of the table: a tool's minimum version, the system's version and the reason expected,
// where nullopt means the tool is supported.
struct ReasonCase
{
    const char *name;
    OperatingSystemVersion minimum;
    OperatingSystemVersion running;
    std::optional<QString> expected;
};

class UnsupportedReasonTable : public ::testing::TestWithParam<ReasonCase>
{
};

TEST_P(UnsupportedReasonTable, NamesTheMajorAndANonZeroMinorOnly)
{
    FakeSystemInfo system;
    system.version = GetParam().running;
    FakeTool tool(QStringLiteral("parlio"), system, nullptr, GetParam().minimum);
    EXPECT_EQ(tool.unsupportedReason(), GetParam().expected);
    // Ties the two answers together: a tool has a reason exactly when it is not supported.
    EXPECT_EQ(tool.isSupported(), !GetParam().expected.has_value());
}

INSTANTIATE_TEST_SUITE_P(Cases, UnsupportedReasonTable,
    ::testing::Values(ReasonCase{"major_only", {13, 0, 0}, {12, 0, 0}, QStringLiteral("Needs system version 13")},
                      ReasonCase{"with_minor", {14, 2, 0}, {14, 1, 0}, QStringLiteral("Needs system version 14.2")},
                      ReasonCase{"patch_dropped", {13, 0, 5}, {12, 0, 0}, QStringLiteral("Needs system version 13")},
                      ReasonCase{"supported", {14, 2, 0}, {14, 2, 0}, std::nullopt},
                      ReasonCase{"newer", {13, 0, 0}, {15, 4, 1}, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ToolModuleTest, BaseReadOuts)
{
    FakeSystemInfo system;
    // The base class as it is, without the fake's overrides.
    ToolModule tool(QuilloApp(QStringLiteral("Base"), QStringLiteral("base"), QStringLiteral("circle")),
                    QStringLiteral("Does things"), ToolGroup::Sound, {13, 0, 0},
                    std::make_unique<FakeSettingsStore>(), system);
    // The id is the app's slug, not its name. The status below reads "On" although the tool was
    // never activated, so it does not tell whether a tool runs.
    EXPECT_EQ(tool.id(), QStringLiteral("base"));
    EXPECT_EQ(tool.status(), QStringLiteral("On"));
    EXPECT_FALSE(tool.attention());
    EXPECT_FALSE(tool.needsAttention());
    EXPECT_FALSE(tool.today());
    EXPECT_FALSE(tool.quickAction());
    EXPECT_FALSE(tool.menuBarOverride());
    EXPECT_TRUE(tool.panel().isEmpty());
}

TEST(ToolModuleTest, NeedsAttentionFollowsAttention)
{
    FakeSystemInfo system;
    FakeTool tool(QStringLiteral("kadrix"), system);
    EXPECT_FALSE(tool.needsAttention());
    // Set after construction and without a signal: needsAttention() works from the current
    // attention at each call.
    tool.attentionValue = ToolAttention{QStringLiteral("Needs access"), QStringLiteral("Open"), {}};
    EXPECT_TRUE(tool.needsAttention());
}

TEST(ToolModuleTest, ForwardedChangesReachTheToolAndStopWhenItIsGone)
{
    FakeSystemInfo system;
    // Declared outside the inner block so that it outlives the tool and can still send its signal
    // afterwards.
    EngineObject engine;
    int notices = 0;
    {
        FakeTool tool(QStringLiteral("labrio"), system);
        tool.forward(&engine);
        QObject::connect(&tool, &ToolModule::changed, [&] { ++notices; });
        Q_EMIT engine.changed();
        EXPECT_EQ(notices, 1);
    }
    Q_EMIT engine.changed(); // the tool is gone: nothing is sent, nothing fails
    EXPECT_EQ(notices, 1);
}

TEST(ToolGroupTest, RawValuesRoundTrip)
{
    EXPECT_EQ(toolGroupFromRawValue(QStringLiteral("Copy and paste")), ToolGroup::Clipboard);
    EXPECT_EQ(toolGroupFromRawValue(QStringLiteral("Files and screenshots")), ToolGroup::Files);
    EXPECT_EQ(toolGroupFromRawValue(QStringLiteral("Calls and sound")), ToolGroup::Sound);
    // Matching is by exact case, so a stored value has to be kept letter for letter.
    EXPECT_FALSE(toolGroupFromRawValue(QStringLiteral("copy and paste")));
    EXPECT_FALSE(toolGroupFromRawValue(QString()));
    // Stops the test on a wrong size, because the next line reads the first element.
    ASSERT_EQ(allToolGroups.size(), 3u);
    EXPECT_EQ(allToolGroups[0], ToolGroup::Files);
}

TEST(MenuBarOverrideTest, Equality)
{
    const auto a = MenuBarOverride::text(QStringLiteral("42%"), QStringLiteral("You talked 42%"));
    EXPECT_EQ(a, MenuBarOverride::text(QStringLiteral("42%"), QStringLiteral("You talked 42%")));
    EXPECT_NE(a, MenuBarOverride::text(QStringLiteral("42%"), QStringLiteral("Another label")));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const auto image = MenuBarOverride::image(picture, QStringLiteral("You talked 42%"));
    // An image and a text differ in kind, so an equal label does not make them equal.
    EXPECT_NE(image, MenuBarOverride::text(QString(), QStringLiteral("You talked 42%")));
    // copy() makes a separate pixel buffer, so this equality rests on the picture's content and
    // not on shared data.
    EXPECT_EQ(image, MenuBarOverride::image(picture.copy(), QStringLiteral("You talked 42%")));
    QImage other = picture.copy();
    other.fill(Qt::blue);
    EXPECT_NE(image, MenuBarOverride::image(other, QStringLiteral("You talked 42%")));
}

} // namespace

#include "ToolModuleTests.moc"
