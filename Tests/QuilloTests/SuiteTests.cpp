/*
 * Tests the suite's own logic over fake tools, a fake settings store and a clock moved by hand. It
 * covers which tools run, what is saved, what the headline, ledger and menu bar show, and how the
 * home page handles keys and reopening. Each test calls make() to build the suite, after filling
 * the store if a saved set matters, and then uses turnOn() or apply() to start tools. Results are
 * read from the suite, the store and a log shared by all the fake tools. Two orders recur: factory
 * order, as given to make(), and home order, with running tools first.
 */
#include "FakeClock.h"
#include "FakeSettingsStore.h"
#include "FakeSystemInfo.h"
#include "FakeTool.h"
#include "QtPrinters.h"
#include "Suite.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

class SuiteTest : public ::testing::Test
{
protected:
    FakeSystemInfo system;
    FakeSettingsStore store;
    FakeClock clock;
    QStringList log;
    // Declared last so that it is destroyed first, while the store, clock, system and log that it
    // and its tools were given still exist.
    std::unique_ptr<Suite> suite;

    // Makes a suite over tools with these ids, in this order; "old:<id>" needs a newer system.
    void make(const QStringList &ids = {QStringLiteral("tabulo"), QStringLiteral("folivo"), QStringLiteral("pristo"),
                                        QStringLiteral("parlio"), QStringLiteral("sordiva"), QStringLiteral("plauda")})
    {
        std::vector<std::unique_ptr<ToolModule>> tools;
        for (QString id : ids) {
            OperatingSystemVersion minimum{13, 0, 0};
            // "old:parlio" becomes the id "parlio" with a minimum of version 200, which the fake
            // system does not reach. Other ids need version 13.
            if (id.startsWith(QStringLiteral("old:"))) {
                id = id.mid(4);
                minimum = {200, 0, 0};
            }
            tools.push_back(std::make_unique<FakeTool>(id, system, &log, minimum));
        }
        // The suite takes ownership of the tools. A second make() would destroy them, along with
        // anything tool() had returned, but leave the store and the log as they were.
        suite = std::make_unique<Suite>(std::move(tools), store, clock);
    }
    // The cast holds because make() creates nothing but FakeTool objects. The id must be one given
    // to make(), since the result is dereferenced unchecked.
    FakeTool &tool(const QString &id) { return static_cast<FakeTool &>(*suite->tool(id)); }
    QStringList ids(const std::vector<ToolModule *> &tools)
    {
        QStringList out;
        for (ToolModule *t : tools)
            out << t->id();
        return out;
    }
    // Starts the tools in the order given here, unlike apply(), which goes by factory order.
    void turnOn(const QStringList &which)
    {
        for (const QString &id : which)
            suite->setOn(true, suite->tool(id));
    }
};

TEST_F(SuiteTest, FirstLaunchRunsNothing)
{
    make();
    suite->apply();
    EXPECT_TRUE(log.filter(QStringLiteral(".start")).isEmpty());
    EXPECT_EQ(suite->onCount(), 0);
    EXPECT_EQ(suite->headline(), (Suite::Headline{QStringLiteral("No tools on yet"), false}));
    EXPECT_EQ(suite->route(), Suite::Route::hub());
}

TEST_F(SuiteTest, SwitchingOnStoresTheSortedIdsAndStartsTheTool)
{
    make();
    turnOn({QStringLiteral("tabulo"), QStringLiteral("folivo")});
    // The saved list is sorted, so folivo comes first, while the log below keeps the order in
    // which the tools were switched on.
    EXPECT_EQ(store.stringList(Suite::enabledToolsKey), (QStringList{QStringLiteral("folivo"), QStringLiteral("tabulo")}));
    EXPECT_TRUE(tool(QStringLiteral("tabulo")).isRunning());
    EXPECT_TRUE(tool(QStringLiteral("folivo")).isRunning());
    EXPECT_EQ(log, (QStringList{QStringLiteral("tabulo.start"), QStringLiteral("folivo.start")}));
}

TEST_F(SuiteTest, TheSavedSetIsAppliedInFactoryOrderAndUnknownIdsStay)
{
    // Saved out of factory order and with an id that has no tool. The start order must come from
    // the factory, and "retired" must stay in the set although nothing can be started for it.
    store.setValue(Suite::enabledToolsKey,
                   QJsonArray{QStringLiteral("plauda"), QStringLiteral("retired"), QStringLiteral("tabulo")});
    make();
    EXPECT_TRUE(log.isEmpty()); // nothing starts before apply()
    suite->apply();
    EXPECT_EQ(log, (QStringList{QStringLiteral("tabulo.start"), QStringLiteral("plauda.start")}));
    EXPECT_TRUE(suite->enabled().contains(QStringLiteral("retired")));
}

TEST_F(SuiteTest, AWronglyTypedSavedSetCountsAsEmpty)
{
    // One entry that is not a string spoils the whole list; the valid "tabulo" beside it is not
    // kept.
    store.setValue(Suite::enabledToolsKey, QJsonArray{QStringLiteral("tabulo"), 3});
    make();
    EXPECT_TRUE(suite->enabled().isEmpty());
}

TEST_F(SuiteTest, SwitchingOnAToolThatCannotRunRecordsItButLeavesItOff)
{
    make({QStringLiteral("tabulo"), QStringLiteral("old:parlio")});
    turnOn({QStringLiteral("parlio")});
    EXPECT_EQ(store.stringList(Suite::enabledToolsKey), QStringList{QStringLiteral("parlio")});
    EXPECT_FALSE(tool(QStringLiteral("parlio")).isRunning());
    EXPECT_EQ(suite->onCount(), 0);
    // Being on has two meanings here. offTools() and onCount() go by what is running, so parlio is
    // listed as off, while isOn() reports the user's saved choice.
    EXPECT_EQ(ids(suite->offTools()), (QStringList{QStringLiteral("tabulo"), QStringLiteral("parlio")}));
    EXPECT_TRUE(suite->isOn(suite->tool(QStringLiteral("parlio"))));
}

TEST_F(SuiteTest, SwitchingOffStopsOnce)
{
    make();
    turnOn({QStringLiteral("pristo")});
    suite->setOn(false, suite->tool(QStringLiteral("pristo")));
    // The second call finds the tool already stopped and must not stop it again.
    suite->setOn(false, suite->tool(QStringLiteral("pristo")));
    EXPECT_EQ(tool(QStringLiteral("pristo")).stops, 1);
    EXPECT_EQ(store.stringList(Suite::enabledToolsKey), QStringList{});
}

TEST_F(SuiteTest, ListsKeepFactoryOrder)
{
    make();
    turnOn({QStringLiteral("plauda"), QStringLiteral("folivo")});
    EXPECT_EQ(ids(suite->onTools()), (QStringList{QStringLiteral("folivo"), QStringLiteral("plauda")}));
    // The running tools come first and the rest follow, each group in factory order: folivo and
    // plauda, then the other four.
    EXPECT_EQ(suite->homeOrder(),
              (QStringList{QStringLiteral("folivo"), QStringLiteral("plauda"), QStringLiteral("tabulo"),
                           QStringLiteral("pristo"), QStringLiteral("parlio"), QStringLiteral("sordiva")}));
}

TEST_F(SuiteTest, HeadlineCountsProblemsFirstThenRunningTools)
{
    make();
    turnOn({QStringLiteral("tabulo")});
    EXPECT_EQ(suite->headline(), (Suite::Headline{QStringLiteral("1 tool on, working"), false}));
    turnOn({QStringLiteral("folivo"), QStringLiteral("pristo")});
    EXPECT_EQ(suite->headline(), (Suite::Headline{QStringLiteral("3 tools on, all working"), false}));

    // Setting the field sends no change signal, so the headline has to be worked out afresh at
    // each call. The true in the expected value marks a headline that asks for attention.
    tool(QStringLiteral("folivo")).attentionValue = ToolAttention{QStringLiteral("a"), QStringLiteral("Fix"), {}};
    EXPECT_EQ(suite->headline(), (Suite::Headline{QStringLiteral("1 tool needs you"), true}));
    tool(QStringLiteral("tabulo")).attentionValue = ToolAttention{QStringLiteral("b"), QStringLiteral("Fix"), {}};
    EXPECT_EQ(suite->headline(), (Suite::Headline{QStringLiteral("2 tools need you"), true}));
    // An ASSERT, because the next lines index into the list.
    ASSERT_EQ(suite->problems().size(), 2u);
    // Folivo got its problem first, yet tabulo leads: problems follow factory order.
    EXPECT_EQ(suite->problems()[0].tool->id(), QStringLiteral("tabulo"));
    EXPECT_EQ(suite->problems()[1].attention.message, QStringLiteral("a"));

    // A tool that is off never reports a problem.
    tool(QStringLiteral("parlio")).attentionValue = ToolAttention{QStringLiteral("c"), QStringLiteral("Fix"), {}};
    EXPECT_EQ(suite->problems().size(), 2u);
}

TEST_F(SuiteTest, LedgerKeepsRunningToolsWithACountAndZeroStillCounts)
{
    make();
    turnOn({QStringLiteral("tabulo"), QStringLiteral("pristo")});
    EXPECT_FALSE(suite->hasCountingTools());
    // A tally of zero is still a tally: it makes pristo a counting tool but adds no line to the
    // ledger.
    tool(QStringLiteral("pristo")).todayValue = ToolTally{0, QStringLiteral("cleaned")};
    EXPECT_TRUE(suite->hasCountingTools());
    EXPECT_TRUE(suite->ledger().empty());
    tool(QStringLiteral("tabulo")).todayValue = ToolTally{3, QStringLiteral("tidied")};
    tool(QStringLiteral("pristo")).todayValue = ToolTally{1, QStringLiteral("cleaned")};
    tool(QStringLiteral("folivo")).todayValue = ToolTally{9, QStringLiteral("off")}; // not running
    EXPECT_EQ(suite->ledger(), (std::vector<ToolTally>{{3, QStringLiteral("tidied")}, {1, QStringLiteral("cleaned")}}));
}

TEST_F(SuiteTest, MenuBarOverrideFollowsThePriorityOfRunningSoundTools)
{
    // The build's tool list names them.
    EXPECT_EQ(Suite::menuBarPriority(), (QStringList{QStringLiteral("sordiva"), QStringLiteral("plauda"), QStringLiteral("parlio")}));
    make();
    const auto sordiva = MenuBarOverride::text(QStringLiteral("Muted"), QStringLiteral("s"));
    const auto parlio = MenuBarOverride::text(QStringLiteral("42%"), QStringLiteral("p"));
    tool(QStringLiteral("sordiva")).overrideValue = sordiva;
    tool(QStringLiteral("parlio")).overrideValue = parlio;
    tool(QStringLiteral("pristo")).overrideValue = MenuBarOverride::text(QStringLiteral("x"), QStringLiteral("x"));
    // Pristo is running and has an override, but it is not in the priority list, so nothing is
    // shown.
    turnOn({QStringLiteral("pristo")});
    EXPECT_FALSE(suite->menuBarOverride()); // outside the priority list
    turnOn({QStringLiteral("parlio"), QStringLiteral("sordiva")});
    // Parlio was started first, yet sordiva wins by its place in the priority list. Once sordiva
    // is off, parlio's text takes over although its tool did nothing new.
    EXPECT_EQ(suite->menuBarOverride(), sordiva);
    suite->setOn(false, suite->tool(QStringLiteral("sordiva")));
    EXPECT_EQ(suite->menuBarOverride(), parlio);
}

TEST_F(SuiteTest, NeedsAttentionOnlyForRunningTools)
{
    make();
    tool(QStringLiteral("pristo")).attentionValue = ToolAttention{QStringLiteral("a"), QStringLiteral("Fix"), {}};
    EXPECT_FALSE(suite->needsAttention());
    turnOn({QStringLiteral("pristo")});
    EXPECT_TRUE(suite->needsAttention());
}

TEST_F(SuiteTest, ReopeningAfterMoreThanAMinuteReturnsHome)
{
    make();
    suite->setRoute(Suite::Route::tool(QStringLiteral("pristo")));
    suite->menuDidOpen(); // a first opening keeps the route
    EXPECT_EQ(suite->route(), Suite::Route::tool(QStringLiteral("pristo")));

    suite->menuDidClose();
    // Exactly 60 seconds is still within the minute, so the page stays. The 61 seconds further
    // down are the first value past the limit, counted from the latest closing.
    clock.advance(60);
    suite->menuDidOpen();
    EXPECT_EQ(suite->route(), Suite::Route::tool(QStringLiteral("pristo")));

    suite->menuDidClose();
    clock.advance(61);
    suite->menuDidOpen();
    EXPECT_EQ(suite->route(), Suite::Route::hub());
}

TEST_F(SuiteTest, ClosingClearsTheSelection)
{
    make();
    // One arrow press makes the selection that closing must clear.
    suite->handleKey(Suite::KeyDownArrow, false);
    ASSERT_TRUE(suite->selection());
    suite->menuDidClose();
    EXPECT_FALSE(suite->selection());
}

struct KeyCase
{
    const char *name;
    // The page shown when the key under test arrives, set after the selection has been made.
    Suite::Route route;
    std::optional<QString> selection; // set by arrow presses before the key
    // A key code as the suite's Key constants give it; the case with 0 stands for a key it does
    // not handle.
    quint16 code;
    bool command;
    bool handled;
    std::optional<QString> selectionAfter;
    Suite::Route routeAfter;
};

class SuiteKeyTable : public SuiteTest, public ::testing::WithParamInterface<KeyCase>
{
};

TEST_P(SuiteKeyTable, HandlesTheHomePageKeys)
{
    make({QStringLiteral("tabulo"), QStringLiteral("folivo"), QStringLiteral("pristo")});
    turnOn({QStringLiteral("pristo")}); // home order: pristo, tabulo, folivo
    const KeyCase &c = GetParam();
    // Must come before setRoute(), because arrows move the selection only on the home page. From
    // no selection, tabulo takes two presses: pristo, then tabulo. The wanted id has to be one of
    // the three rows, or the loop would never end.
    if (c.selection) {
        // Walk down to the wanted row.
        while (suite->selection() != c.selection)
            suite->handleKey(Suite::KeyDownArrow, false);
    }
    suite->setRoute(c.route);
    EXPECT_EQ(suite->handleKey(c.code, c.command), c.handled);
    EXPECT_EQ(suite->selection(), c.selectionAfter);
    EXPECT_EQ(suite->route(), c.routeAfter);
}

const auto hub = Suite::Route::hub();
const auto settings = Suite::Route::settings();
const auto pristoPage = Suite::Route::tool(QStringLiteral("pristo"));
const QString pristo = QStringLiteral("pristo");
const QString tabulo = QStringLiteral("tabulo");
const QString folivo = QStringLiteral("folivo");

// With pristo on, the rows are pristo, tabulo, folivo. Down from folivo therefore wraps to pristo,
// and Up with nothing selected lands on folivo. Opening a row keeps it selected. A key that is not
// handled must leave both selection and route as they were.
INSTANTIATE_TEST_SUITE_P(Cases, SuiteKeyTable,
    ::testing::Values(
        KeyCase{"down_selects_first", hub, {}, Suite::KeyDownArrow, false, true, pristo, hub},
        KeyCase{"up_selects_last", hub, {}, Suite::KeyUpArrow, false, true, folivo, hub},
        KeyCase{"down_moves", hub, pristo, Suite::KeyDownArrow, false, true, tabulo, hub},
        KeyCase{"down_wraps", hub, folivo, Suite::KeyDownArrow, false, true, pristo, hub},
        KeyCase{"up_wraps", hub, pristo, Suite::KeyUpArrow, false, true, folivo, hub},
        KeyCase{"return_opens", hub, tabulo, Suite::KeyReturn, false, true, tabulo, Suite::Route::tool(tabulo)},
        KeyCase{"enter_opens", hub, pristo, Suite::KeyKeypadEnter, false, true, pristo, pristoPage},
        KeyCase{"right_opens", hub, folivo, Suite::KeyRightArrow, false, true, folivo, Suite::Route::tool(folivo)},
        KeyCase{"return_without_selection", hub, {}, Suite::KeyReturn, false, false, {}, hub},
        KeyCase{"command_comma_settings", hub, {}, Suite::KeyComma, true, true, {}, settings},
        KeyCase{"command_down_ignored", hub, {}, Suite::KeyDownArrow, true, false, {}, hub},
        KeyCase{"comma_alone_ignored", hub, {}, Suite::KeyComma, false, false, {}, hub},
        KeyCase{"other_key", hub, {}, 0, false, false, {}, hub},
        KeyCase{"settings_page_ignores", settings, {}, Suite::KeyDownArrow, false, false, {}, settings},
        KeyCase{"tool_page_ignores_comma", pristoPage, {}, Suite::KeyComma, true, false, {}, pristoPage}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SuiteTest, WithNoRowsArrowsAreNotHandled)
{
    // An explicit empty list, which replaces the default six tools.
    make({});
    EXPECT_FALSE(suite->handleKey(Suite::KeyDownArrow, false));
    EXPECT_FALSE(suite->selection());
}

TEST_F(SuiteTest, WillTerminateReachesEveryToolInOrderRunningOrNot)
{
    make({QStringLiteral("tabulo"), QStringLiteral("pristo"), QStringLiteral("plauda")});
    turnOn({QStringLiteral("pristo")});
    // Drops pristo's start, so that only the entries made by quitting are compared.
    log.clear();
    suite->willTerminate();
    EXPECT_EQ(log, (QStringList{QStringLiteral("tabulo.willTerminate"), QStringLiteral("pristo.willTerminate"),
                                QStringLiteral("pristo.stop"), QStringLiteral("plauda.willTerminate")}));
}

TEST_F(SuiteTest, EveryToolChangeIsReannounced)
{
    make();
    int notices = 0;
    QObject::connect(suite.get(), &Suite::changed, [&] { ++notices; });
    // Folivo is off here: a change is passed on whether or not the tool runs, and exactly once.
    Q_EMIT tool(QStringLiteral("folivo")).changed();
    EXPECT_EQ(notices, 1);
}

} // namespace
