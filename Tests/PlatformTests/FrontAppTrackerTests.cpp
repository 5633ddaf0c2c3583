#include "FakeWorkspace.h"
#include "FrontAppTracker.h"
#include "QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(FrontAppTracker, OurOwnWindowIsNeverTheFrontAppTheLastOtherOneIs)
{
    FakeWorkspace workspace;
    FrontAppTracker tracker(workspace);
    const qint64 ours = QCoreApplication::applicationPid();
    const FrontApp panel{u"org.quillo.quillo"_s, u"Quillo"_s, ours};

    workspace.front = panel; // nothing else seen yet: no app at all, never ours
    EXPECT_EQ(tracker.frontApp(), FrontApp{});

    workspace.setFront(u"org.gnome.Terminal"_s, u"Terminal"_s);
    EXPECT_EQ(tracker.frontApp().id, u"org.gnome.Terminal"_s);
    workspace.front = panel;
    EXPECT_EQ(tracker.frontApp().id, u"org.gnome.Terminal"_s);
    workspace.front = {u"org.quillo.labrio"_s, u"Labrio"_s, ours}; // any window of this process
    EXPECT_EQ(tracker.frontApp().name, u"Terminal"_s);

    // With no window active the answer is that, and the last other app is still remembered.
    workspace.front = {};
    EXPECT_EQ(tracker.frontApp(), FrontApp{});
    workspace.front = panel;
    EXPECT_EQ(tracker.frontApp().id, u"org.gnome.Terminal"_s);

    // A window that names no process, or another one, is the user's.
    workspace.front = {u"xterm"_s, u"xterm"_s, std::nullopt};
    EXPECT_EQ(tracker.frontApp().id, u"xterm"_s);
    EXPECT_TRUE(FrontAppTracker::isOurs(panel));
    EXPECT_FALSE(FrontAppTracker::isOurs(panel, ours + 1));
}

TEST(FrontAppTracker, PassesEverythingElseThrough)
{
    FakeWorkspace workspace;
    workspace.soundSettings = u"Sound"_s;
    workspace.processes[u"org.quillo.pristo"_s] = {std::make_shared<FakeProcess>(7)};
    FrontAppTracker tracker(workspace, 1);
    EXPECT_EQ(tracker.soundSettingsName(), u"Sound"_s);
    EXPECT_EQ(tracker.runningApplications(u"org.quillo.pristo"_s).size(), 1u);
    EXPECT_TRUE(tracker.reveal({u"/tmp/a"_s}));
    bool shown = false;
    tracker.askToReveal({u"/tmp/b"_s}, nullptr, [&](bool answer) { shown = answer; });
    EXPECT_TRUE(shown);
    EXPECT_EQ(workspace.revealed, (QList<QStringList>{{u"/tmp/a"_s}, {u"/tmp/b"_s}}));
    EXPECT_TRUE(tracker.activate(5, 9));
    EXPECT_EQ(workspace.activations.size(), 1);
}

} // namespace
