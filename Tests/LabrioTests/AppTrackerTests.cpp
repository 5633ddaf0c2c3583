/*
 * Runs AppTracker over a fake workspace and window inspector to check that it remembers the last
 * app brought forward, and keeps it when an ignored program, no app, or this process takes the
 * front.
 */
#include "AppTracker.h"
#include "FakeWindowInspector.h"
#include "FakeWorkspace.h"
#include "QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(AppTracker, FollowsTheAppInFrontButNotTheScreenshotProgramsNorLabrio)
{
    FakeWorkspace workspace;
    FakeWindowInspector windows;
    workspace.setFront(u"org.gnome.Screenshot"_s, u"Screenshot"_s);
    AppTracker tracker(workspace, windows);
    // The app in front at construction is itself ignored, so nothing is remembered yet.
    EXPECT_FALSE(tracker.lastApp());

    workspace.setFront(u"org.mozilla.firefox"_s, u"Firefox"_s);
    windows.activate();
    EXPECT_EQ(tracker.lastApp(), u"Firefox"_s);
    for (const QString &ignored : {u"org.kde.spectacle"_s, u"flameshot"_s, u"org.quillo.labrio"_s, u"Labrio"_s}) {
        workspace.setFront(ignored, u"Ignored"_s);
        windows.activate();
        EXPECT_EQ(tracker.lastApp(), u"Firefox"_s) << ignored.toStdString();
    }
    // An empty front must not clear the remembered app.
    workspace.front = {};
    windows.activate();
    EXPECT_EQ(tracker.lastApp(), u"Firefox"_s);
    // The suite's panel, or any window of this process, whatever it calls itself.
    workspace.front = {u"org.quillo.quillo"_s, u"Quillo"_s, QCoreApplication::applicationPid()};
    // The new front counts only once the inspector reports an activation.
    windows.activate();
    EXPECT_EQ(tracker.lastApp(), u"Firefox"_s);
}
