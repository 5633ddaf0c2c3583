/*
 * Draws the tool's QML panel in a view and checks what a user would read on it and what its
 * buttons do. A test first sets the fakes or the history file, moves the fake scheduler forward
 * where the engine has to notice something, then calls load() and reads the items back through
 * ItemTree. Buttons are pressed by invoking their clicked signal by name. The tests of a saved
 * call write the history file and then show a second tool over the same platform, because the
 * fixture's own tool already exists by then.
 */
#include "AudioClients.h"
#include "FakePlatform.h"
#include "ItemTree.h"
#include "KitViews.h"
#include "ParlioTool.h"
#include "QtPrinters.h"
#include "Symbols.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QElapsedTimer>
#include <QQuickView>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

// Only the kit's and Parlio's views, so these tests do not wait on other modules.
Q_IMPORT_QML_PLUGIN(QuilloKitPlugin)
Q_IMPORT_QML_PLUGIN(ParlioPlugin)

using namespace Qt::StringLiterals;

namespace {
// The panel drawn offscreen over the suite's tool on fakes.
class ParlioPanelTest : public ::testing::Test
{
protected:
    // Runs once the members below are built, so the QML engine is prepared before the first view
    // is made on it.
    ParlioPanelTest() { KitViews::prepare(qml); }

    // The panel of `shown`, the test's tool unless another is given.
    QQuickItem *load(ParlioTool *shown = nullptr)
    {
        if (!shown)
            shown = &tool;
        view = std::make_unique<QQuickView>(&qml, nullptr);
        // Has to come before setSource(), which creates the root object from these values; given
        // later, they would miss its creation.
        view->setInitialProperties({{u"tool"_s, QVariant::fromValue(shown)}});
        view->setSource(shown->panel());
        // An EXPECT, because gtest's ASSERT macros need a function that returns void. When the
        // panel fails to load, its first error goes into the message and the function still
        // returns, with a null root; the tests that wrap load() in ASSERT_TRUE stop there.
        EXPECT_EQ(view->status(), QQuickView::Ready)
            << (view->errors().isEmpty() ? std::string() : view->errors().first().toString().toStdString());
        view->show();
        QCoreApplication::processEvents();
        return view->rootObject();
    }
    QStringList texts() const
    {
        // Lets queued events run first, so the texts read are those after the latest change.
        QCoreApplication::processEvents();
        return ItemTree::texts(view->rootObject());
    }
    // The symbols of the live page's notes, each drawn from the kit's icons.
    QStringList noteSymbols() const
    {
        QCoreApplication::processEvents();
        QStringList symbols;
        for (QQuickItem *item : ItemTree::named(view->rootObject(), u"noteSymbol"_s)) {
            const QString symbol = item->property("symbol").toString();
            // Checked for every note found, so a test that asks for one symbol also fails when
            // another note names one the kit lacks.
            EXPECT_TRUE(Symbols::hasSymbol(symbol)) << symbol.toStdString();
            symbols << symbol;
        }
        return symbols;
    }

    // Members are destroyed in reverse order: the view goes before the QML engine, then the tool,
    // and last the platform the tool was built on.
    FakePlatform platform;
    ParlioTool tool{platform};
    QQmlEngine qml;
    std::unique_ptr<QQuickView> view;
};
}

// The tool is neither activated nor given a history, so the panel shows its empty state, with no
// share card to copy.
TEST_F(ParlioPanelTest, NoCallsYet)
{
    load();
    EXPECT_TRUE(texts().contains(u"No calls yet"_s));
    EXPECT_TRUE(texts().contains(u"Waiting for a call"_s));
    EXPECT_TRUE(texts().contains(u"Join a call in Zoom, Google Meet, Teams, Slack or Discord. Parlio starts on its own when "
                                 u"the call app opens your mic, and shows your share of the talking here and in the tray."_s));
    EXPECT_FALSE(texts().contains(u"Copy Share Card"_s));
}

// The mic is open for the first poll, which starts the call, and closed for the second, which
// leaves the call live with its note. Closed from the start, it would give no call to show.
TEST_F(ParlioPanelTest, ALiveCallShowsItsTitleAndTheClosedMicNote)
{
    tool.activate();
    platform.fakeAudioSystem().update([](AudioSnapshot &s) { s.processes = {audioClient(3, u"us.zoom.Zoom"_s, true)}; });
    platform.fakeScheduler().advance(1.0);
    platform.fakeAudioSystem().update([](AudioSnapshot &s) { s.processes = {audioClient(3, u"us.zoom.Zoom"_s, false)}; });
    platform.fakeScheduler().advance(1.0);
    load();
    const QStringList shown = texts();
    EXPECT_TRUE(shown.contains(u"On a Zoom call"_s)) << shown.join(u" | "_s).toStdString();
    EXPECT_TRUE(shown.contains(u"Zoom has your mic closed, so your talking isn't counted until you unmute."_s));
    EXPECT_TRUE(shown.contains(u"Everyone else"_s));
    EXPECT_TRUE(noteSymbols().contains(u"mic.slash"_s));
    EXPECT_TRUE(Symbols::hasSymbol(u"waveform"_s)) << "the talking mark";
    EXPECT_TRUE(Symbols::hasSymbol(u"exclamationmark.bubble"_s)) << "the nudge note";
    tool.deactivate();
}

// The saved record has 120 seconds of the user and 180 of the others, so the share is 120 / 300 =
// 40%.
TEST_F(ParlioPanelTest, TheLastCallAndTheSettingsPage)
{
    const QDateTime now = platform.fakeClock().now();
    QList<CallRecord> merged;
    ASSERT_EQ(CallHistoryFile(tool.engine()->storePath())
                  .append({CallRecord{QUuid::createUuid(), u"Zoom"_s, now.addSecs(-3600), {120, 180, 5, 320, 2, 40, -20}}}, merged),
              CallHistoryFile::Result::Saved);
    // Built after the file is written, so it starts out with the saved call.
    ParlioTool reloaded(platform);
    ASSERT_TRUE(load(&reloaded));
    EXPECT_TRUE(texts().contains(u"40%"_s));
    EXPECT_TRUE(texts().contains(u"Copy Share Card"_s));
    EXPECT_TRUE(texts().contains(u"1 call · 40% you · 2 interruptions"_s));

    // The copy button's help shows while the pointer rests on it.
    const QList<QQuickItem *> copyButtons = ItemTree::named(view->rootObject(), u"copyShareCard"_s);
    ASSERT_EQ(copyButtons.size(), 1);
    QQuickItem *copy = copyButtons.first();
    const QString help = u"Copies a picture of this call's numbers. Nothing else is in it."_s;
    // Searches from the window's content item, not from the panel's root as texts() does, so help
    // drawn above the panel is found too.
    const auto helpShown = [&] {
        QCoreApplication::processEvents();
        return ItemTree::texts(view->contentItem()).contains(help);
    };
    // Without this check, help that was showing all along would pass the wait below.
    EXPECT_FALSE(helpShown());
    QTest::mouseMove(view.get(), copy->mapToScene(QPointF(copy->width() / 2, copy->height() / 2)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(helpShown(), 30000);

    // "Copied" ends a set time after the press that showed it, however often it is pressed again
    // meanwhile (the time is shortened here from its 2 seconds).
    QObject *reset = copy->findChild<QObject *>(u"copiedTimer"_s);
    ASSERT_NE(reset, nullptr);
    // Set before the first press, so that press already runs on the short time.
    reset->setProperty("interval", 300);
    QMetaObject::invokeMethod(copy, "clicked");
    EXPECT_EQ(copy->property("text").toString(), u"Copied. Paste It Anywhere"_s);
    QElapsedTimer pressing;
    pressing.start();
    bool ended = false;
    // Presses about every 20 ms, some 15 times within the 300 ms. If a press restarted the timer,
    // the label would stay until the 30 second limit and the test would fail. The label is read
    // before the next press, since a press after the reset would bring "Copied" back.
    while (!ended && pressing.elapsed() < 30000) {
        QTest::qWait(20);
        ended = copy->property("text").toString() == u"Copy Share Card"_s;
        if (!ended)
            QMetaObject::invokeMethod(copy, "clicked");
    }
    EXPECT_TRUE(ended) << "pressing again held the label";

    view->rootObject()->setProperty("showingSettings", true);
    EXPECT_TRUE(texts().contains(u"1 call saved, numbers only"_s));
    EXPECT_TRUE(texts().contains(u"Measure calls in browsers"_s));
    EXPECT_TRUE(texts().contains(u"Show my share in the tray"_s));
}

// The note needs a live call, a talking user and silence from the others for half a minute. The
// button under it depends on the workspace naming a sound settings program, and carries that name.
TEST_F(ParlioPanelTest, TheNoCallAudioNoteOpensTheSoundSettingsWhereThereAreAny)
{
    platform.fakeWorkspace().soundSettings = u"Volume Control"_s;
    platform.fakeAudioSystem().update([](AudioSnapshot &s) {
        s.sources = {FakeAudioSystem::microphone(u"mic"_s)};
        s.defaultSource = u"mic"_s;
        s.processes = {audioClient(3, u"us.zoom.Zoom"_s, true)};
    });
    tool.activate();
    platform.fakeScheduler().advance(1.0);
    // Half a minute of the user talking while nothing of the call is heard.
    const std::vector<float> loud(4800, 0.1f);
    // Each round feeds one block and moves time by 0.1 seconds, so 310 rounds make 31 seconds,
    // just past the half minute. An amplitude of 0.1 is -20 dB.
    for (int i = 0; i < 310; ++i) {
        platform.fakeAudioSystem().feed(u"mic"_s, loud);
        platform.fakeScheduler().advance(0.1);
    }
    load();
    // Looks the button up afresh on each call and gives null when there is none, so no pointer is
    // kept to an item that the panel may have removed.
    const auto button = [&]() -> QQuickItem * {
        QCoreApplication::processEvents();
        const QList<QQuickItem *> found = ItemTree::named(view->rootObject(), u"soundSettingsButton"_s);
        return found.isEmpty() ? nullptr : found.first();
    };
    EXPECT_TRUE(texts().contains(
        u"Parlio isn't hearing anyone else. Check that the call plays through your default output."_s));
    EXPECT_TRUE(noteSymbols().contains(u"speaker.slash"_s));
    ASSERT_NE(button(), nullptr);
    EXPECT_EQ(button()->property("text").toString(), u"Open Volume Control"_s);
    QMetaObject::invokeMethod(button(), "clicked");
    EXPECT_EQ(platform.fakeWorkspace().soundSettingsOpened, 1);

    // Without sound settings the note stays and the button goes, once the panel is shown again.
    platform.fakeWorkspace().soundSettings.reset();
    view->hide();
    view->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(button(), nullptr);
    tool.deactivate();
}

// Goes through the dialog twice: Cancel has to leave the record alone, and the confirming button
// has to empty both the engine's list and the file.
TEST_F(ParlioPanelTest, ClearingTheHistoryAsksFirst)
{
    QList<CallRecord> merged;
    ASSERT_EQ(CallHistoryFile(tool.engine()->storePath())
                  .append({CallRecord{QUuid::createUuid(), u"Zoom"_s, platform.fakeClock().now().addSecs(-60),
                                      {120, 180, 5, 320, 2, 40, -20}}},
                          merged),
              CallHistoryFile::Result::Saved);
    ParlioTool reloaded(platform);
    ASSERT_TRUE(load(&reloaded));
    view->rootObject()->setProperty("showingSettings", true);
    // The dialog's buttons live in the window's overlay, outside the panel.
    const auto buttons = [&](const QString &text) {
        QCoreApplication::processEvents();
        // The text alone could also match a label inside a button, so the item must have a
        // clicked() signal as well. The match is exact, which keeps "Clear History…" on the page
        // apart from "Clear History" in the dialog.
        return ItemTree::visible(view->contentItem(), [&](QQuickItem *item) {
            return item->property("text").toString() == text && item->metaObject()->indexOfSignal("clicked()") >= 0;
        });
    };
    ASSERT_EQ(buttons(u"Clear History…"_s).size(), 1);
    QMetaObject::invokeMethod(buttons(u"Clear History…"_s).first(), "clicked");
    EXPECT_EQ(buttons(u"Cancel"_s).size(), 1);
    // Cancel has to close the dialog as well as keep the record, or the second round would start
    // with it still open.
    QMetaObject::invokeMethod(buttons(u"Cancel"_s).first(), "clicked");
    EXPECT_TRUE(buttons(u"Cancel"_s).isEmpty());
    EXPECT_EQ(reloaded.engine()->history().size(), 1);

    QMetaObject::invokeMethod(buttons(u"Clear History…"_s).first(), "clicked");
    ASSERT_EQ(buttons(u"Clear History"_s).size(), 1);
    QMetaObject::invokeMethod(buttons(u"Clear History"_s).first(), "clicked");
    EXPECT_TRUE(reloaded.engine()->history().isEmpty());
    // Read again from disk, as an empty list in memory would not show that the file was cleared.
    EXPECT_TRUE(CallHistoryFile(reloaded.engine()->storePath()).load().isEmpty());
}
