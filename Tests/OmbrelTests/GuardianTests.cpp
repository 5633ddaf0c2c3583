/*
 * Drives the paste guard over a fake clipboard, settings store, clock and scheduler, and checks
 * what each paste leads to. A test puts text on the clipboard and calls paste(), which goes
 * through handleCommandV(); when a secret is found, a masked copy takes the clipboard's place and
 * a restore of the original is scheduled. Moving the scheduler forward brings that restore due,
 * and releaseKeys() lets a waiting paste of the original go out. The fakes belong to the fixture
 * and outlive the engine, so a test can drop the engine and build another over the same settings
 * and clipboard.
 */
#include "FakeClock.h"
#include "FakePasteboard.h"
#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "Guardian.h"
#include "QtPrinters.h"
#include "ScannerTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace Qt::StringLiterals;
using Kind = Guardian::Outcome::Kind;

namespace {

const QString token = u"ghp_"_s + u"R8n2Kq7WzX4bT1mV9cY3pL6sD0fH5jGaQeUu"_s;
// More than a lone token: the variable name and the second line keep it from passing through a
// terminal as BareToken, so it is masked there as well as in an AI app.
const QString withSecret = u"export GITHUB_TOKEN="_s + token + u"\nnpm test"_s;
const QString terminal = u"org.gnome.Terminal"_s;
const QString claudeApp = u"com.anthropic.claudefordesktop"_s;

// The engine over fakes: the test puts an app in front, copies text and advances time.
class GuardianTest : public ::testing::Test
{
protected:
    // The default front app is one the guard covers without any setting, so a test that leaves
    // front alone gets its secrets masked.
    GuardianTest() { front = FrontApp{claudeApp, u"Claude"_s, 100}; }

    Guardian &engine()
    {
        // Built on first use, so a test can fill the store or set a clipboard problem before the
        // engine first sees them.
        if (!m_engine)
            m_engine = std::make_unique<Guardian>(pasteboard, store, clock, scheduler, hooks());
        return *m_engine;
    }
    // Only drops the engine; the next engine() call builds a new one from what the store holds.
    // Until then there is no engine at all, which the last test depends on.
    void relaunch() { m_engine.reset(); }

    // The lambdas capture the fixture and read its fields when called, so changing front, trusted
    // or postingWorks in the middle of a test takes effect without a new engine.
    Guardian::Hooks hooks()
    {
        Guardian::Hooks h;
        h.isTrusted = [this] { return trusted; };
        h.frontmost = [this] { return front; };
        h.windowInfo = [this](qint64 pid) {
            ++windowReads;
            return windows.value(pid);
        };
        h.sendPaste = [this] {
            // What the app would paste now.
            pastedText = pasteboard.text();
            // Counted before the result is returned, so a failed posting also raises the count.
            ++posted;
            return postingWorks;
        };
        // The call is kept and not run, as if the user still held the keys down; releaseKeys()
        // runs it.
        h.waitForRelease = [this](std::function<void()> call) { waiting.push_back(std::move(call)); };
        h.clipboardProblem = [this] { return clipboardProblem; };
        return h;
    }
    Guardian::Outcome paste(std::optional<QDateTime> deadline = std::nullopt)
    {
        return engine().handleCommandV(0, deadline);
    }
    void releaseKeys()
    {
        // The list is emptied before the calls run. A call that asks to wait again then adds to
        // the new list and not to the one being looped over, which could invalidate the loop's
        // iterators.
        const auto calls = std::exchange(waiting, {});
        for (const auto &call : calls)
            call();
    }
    QString clipboardText() const { return pasteboard.text().value_or(QString()); }

    FakePasteboard pasteboard;
    FakeSettingsStore store;
    // One minute before midnight: 120 seconds cross into 7 March, while seven pastes a second
    // apart still count for 6 March. The clock has to be declared before the scheduler, which is
    // initialised with it.
    FakeClock clock{QDateTime(QDate(2026, 3, 6), QTime(23, 59, 0))};
    FakeScheduler scheduler{clock};
    FrontApp front;
    QHash<qint64, WindowInspector::Info> windows;
    bool trusted = true;
    bool postingWorks = true;
    QString clipboardProblem;
    int windowReads = 0;
    int posted = 0;
    std::optional<QString> pastedText;
    std::vector<std::function<void()>> waiting;

private:
    // Declared after the fakes, so it is destroyed before them and the engine never outlives the
    // clipboard, store, clock and scheduler it was given.
    std::unique_ptr<Guardian> m_engine;
};

TEST_F(GuardianTest, MasksOnePasteAndPutsTheWholeCopyBackAfterwards)
{
    // The extra HTML type shows that the restore brings back the whole item: restoring the plain
    // text alone would fail the comparison with original below.
    pasteboard.copyText(withSecret, {{u"text/html"_s, "<b>x</b>"}});
    const PasteboardItem original = pasteboard.current();
    int shown = 0;
    engine().onMasked = [&](const MaskedPaste &p) {
        ++shown;
        EXPECT_EQ(engine().recent().front(), p); // recorded before it is shown
    };

    EXPECT_EQ(paste(), (Guardian::Outcome{Kind::Masked, 1}));
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(clipboardText().contains(token));
    EXPECT_TRUE(clipboardText().startsWith(u"export GITHUB_TOKEN="_s));
    // The list comparison is exact, order included. The HTML type must be gone too, since it would
    // otherwise still offer the unmasked copy.
    EXPECT_EQ(pasteboard.current().types(),
              (QStringList{Pasteboard::plainText, Guardian::transientType, Pasteboard::concealed, Guardian::markerType}));
    // Clipboard managers leave a copy marked this way out of their history.
    EXPECT_EQ(pasteboard.current().data(Pasteboard::concealed), QByteArray("secret"));

    // The restore is due 0.8 s after the paste: at 0.79 s the masked copy is still there, and 0.01
    // s later the original is back.
    scheduler.advance(0.79);
    EXPECT_NE(pasteboard.current(), original);
    scheduler.advance(0.01);
    EXPECT_EQ(pasteboard.current(), original);
    EXPECT_FALSE(engine().hasPendingRestore());

    ASSERT_EQ(engine().recent().size(), 1u);
    const MaskedPaste &entry = engine().recent().front();
    EXPECT_EQ(entry.appName, u"Claude"_s);
    EXPECT_EQ(entry.count, 1);
    EXPECT_EQ(entry.date, QDateTime(QDate(2026, 3, 6), QTime(23, 59, 0)));
    EXPECT_FALSE(entry.labels.isEmpty());
    EXPECT_FALSE(entry.originalPasted);
}

TEST_F(GuardianTest, PausedReadsNothing)
{
    pasteboard.copyText(withSecret);
    engine().setPaused(true);
    EXPECT_EQ(paste().kind, Kind::Paused);
    // Listing the clipboard's types counts as a read as well, so a paused guard has to return
    // before it looks even at those.
    EXPECT_EQ(pasteboard.reads, 0);
    // The count covers the engine's writes only; the copyText() above leaves it at 0.
    EXPECT_EQ(pasteboard.writes, 0);
}

struct PlaceCase
{
    // Also becomes the test's name in GoogleTest, so it must be unique and made of letters, digits
    // and underscores.
    const char *name;
    FrontApp app;
    WindowInspector::Info window;
    // May be empty, in which case the engine keeps its default switches.
    std::function<void(Guardian &)> setUp;
    Kind kind;
    QString appName; // of the masked paste
};

class GuardianPlace : public GuardianTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(GuardianPlace, GuardsOnlyChosenPlacesAndNamesThem)
{
    front = GetParam().app;
    // The window is filed under process 7, the number the named apps in the table use. Any other
    // process gets a default Info from the hook.
    windows[7] = GetParam().window;
    if (GetParam().setUp)
        GetParam().setUp(engine());
    pasteboard.copyText(withSecret);
    EXPECT_EQ(paste().kind, GetParam().kind);
    // Only a masked paste leaves an entry in recent(); calling front() on the empty list in the
    // other cases would be undefined behaviour.
    if (GetParam().kind == Kind::Masked)
        EXPECT_EQ(engine().recent().front().appName, GetParam().appName);
    else
        EXPECT_EQ(pasteboard.writes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Places, GuardianPlace,
    ::testing::Values(
        PlaceCase{"other_app", {u"org.gnome.TextEditor"_s, u"Text Editor"_s, 7}, {}, {}, Kind::NotTarget, {}},
        PlaceCase{"unknown_app", {}, {}, {}, Kind::NotTarget, {}},
        PlaceCase{"switch_off", {claudeApp, u"Claude"_s, 7}, {}, [](Guardian &g) { g.setGuardsAIApps(false); },
                  Kind::NotTarget, {}},
        PlaceCase{"editors_off_by_default", {u"code"_s, u"Code"_s, 7}, {}, {}, Kind::NotTarget, {}},
        PlaceCase{"editors_on", {u"code"_s, u"Code"_s, 7}, {}, [](Guardian &g) { g.setGuardsEditors(true); },
                  Kind::Masked, u"Code"_s},
        PlaceCase{"ai_app_without_name", {u"com.openai.chat"_s, std::nullopt, 7}, {}, {}, Kind::Masked, u"ChatGPT"_s},
        PlaceCase{"other_app_without_name", {terminal, std::nullopt, 7}, {}, {}, Kind::Masked, u"this app"_s},
        PlaceCase{"ai_site_by_address", {u"firefox-esr"_s, u"Firefox"_s, 7},
                  {u"New chat"_s, QUrl(u"https://claude.ai/new"_s)}, {}, Kind::Masked, u"Claude in Firefox"_s},
        PlaceCase{"ai_site_by_title", {u"google-chrome"_s, std::nullopt, 7}, {u"ChatGPT"_s, std::nullopt}, {},
                  Kind::Masked, u"ChatGPT in Chrome"_s},
        PlaceCase{"ordinary_page", {u"firefox-esr"_s, u"Firefox"_s, 7},
                  {u"Claude - Wikipedia"_s, QUrl(u"https://en.wikipedia.org/wiki/Claude"_s)}, {}, Kind::NotTarget, {}},
        PlaceCase{"sites_off", {u"firefox-esr"_s, u"Firefox"_s, 7}, {u"Claude"_s, std::nullopt},
                  [](Guardian &g) { g.setGuardsAISites(false); }, Kind::NotTarget, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GuardianTest, TheWindowIsReadOnlyForBrowsers)
{
    pasteboard.copyText(withSecret);
    paste();
    EXPECT_EQ(windowReads, 0);
}

TEST_F(GuardianTest, PastingAgainWhileMaskedPastesTheSameMaskedTextAndRestoresOnce)
{
    pasteboard.copyText(withSecret);
    ASSERT_EQ(paste().kind, Kind::Masked);
    const QString maskedText = clipboardText();
    scheduler.advance(0.3);
    EXPECT_EQ(paste().kind, Kind::OwnMarker);
    EXPECT_EQ(clipboardText(), maskedText);
    // This reaches 1.3 s, past 0.8 s after either paste, so a second restore left over from the
    // first paste would show up in the write count.
    scheduler.advance(1.0);
    EXPECT_EQ(pasteboard.writes, 2); // the masked write and one restore
    EXPECT_EQ(clipboardText(), withSecret);
    EXPECT_EQ(engine().recent().size(), 1u);
}

TEST_F(GuardianTest, ANewCopyBeforeTheRestoreStays)
{
    pasteboard.copyText(withSecret);
    paste();
    scheduler.advance(0.5);
    pasteboard.copyText(u"something new"_s);
    // Now at 1.0 s, past the 0.8 s at which the restore was due. The write count stays at the one
    // masked write because the newer copy must not be overwritten.
    scheduler.advance(0.5);
    EXPECT_EQ(clipboardText(), u"something new"_s);
    EXPECT_EQ(pasteboard.writes, 1);
}

TEST_F(GuardianTest, ANewSecretPastedBeforeTheRestoreComesBackInsteadOfTheFirst)
{
    pasteboard.copyText(withSecret);
    paste();
    scheduler.advance(0.5);
    const QString second = u"password = \"Zq8!vR2#mW5@\""_s;
    pasteboard.copyText(second);
    ASSERT_EQ(paste().kind, Kind::Masked);
    // At 1.0 s the clipboard must hold the second text masked: the first restore, due at 0.8 s,
    // was replaced, and the second is due at 0.5 + 0.8 = 1.3 s.
    scheduler.advance(0.5); // the first restore would be due now
    EXPECT_NE(clipboardText(), withSecret);
    EXPECT_NE(clipboardText(), second);
    scheduler.advance(0.3);
    EXPECT_EQ(clipboardText(), second);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// A clipboard keeper takes over the copy with the same content: it is still our masked write,
// and leaving it would keep the user's secret off their clipboard for good.
TEST_F(GuardianTest, TheRestoreRunsWhenAClipboardKeeperTookOverTheMaskedText)
{
    pasteboard.copyText(withSecret);
    paste();
    // The keeper's copy carries the plain text alone, without the marker type, so the guard has to
    // know its own write by the content.
    PasteboardItem kept;
    kept.set(Pasteboard::plainText, pasteboard.current().data(Pasteboard::plainText).value());
    pasteboard.copy(kept);
    scheduler.advance(0.8);
    EXPECT_EQ(clipboardText(), withSecret);
}

// The app reads the clipboard only after the paste's key went on; the original must not be back
// before every paste of the masked copy has read it.
TEST_F(GuardianTest, TheRestoreWaitsUntilEveryPasteOfTheMaskedCopyWasRead)
{
    // With this on, the restore depends on reads as well as on time; serveText() plays the app
    // reading the clipboard.
    pasteboard.tellsReads = true;
    pasteboard.copyText(withSecret);
    ASSERT_EQ(paste().kind, Kind::Masked);
    scheduler.advance(0.5);
    EXPECT_EQ(paste().kind, Kind::OwnMarker); // a second paste before either was read
    EXPECT_FALSE(pasteboard.serveText().contains(token));

    scheduler.advance(1.0); // 0.8 s after the newest paste, which has not read yet
    // Two pastes need two reads. One has been served, so the restore stays pending although its
    // time has passed, and it runs at the first poll after the second read.
    EXPECT_TRUE(engine().hasPendingRestore());
    EXPECT_FALSE(pasteboard.serveText().contains(token));
    scheduler.advance(Guardian::readPoll);
    EXPECT_EQ(clipboardText(), withSecret);
    EXPECT_EQ(pasteboard.writes, 2);
}

TEST_F(GuardianTest, ANewPasteOfTheMaskedCopyPostponesTheRestore)
{
    pasteboard.tellsReads = true;
    pasteboard.copyText(withSecret);
    paste();
    pasteboard.serveText();
    scheduler.advance(0.79);
    paste();
    pasteboard.serveText();
    // Now at 1.58 s. The second paste at 0.79 s moved the restore to 1.59 s, so it is still
    // pending here and runs 0.01 s later.
    scheduler.advance(0.79);
    EXPECT_TRUE(engine().hasPendingRestore());
    scheduler.advance(0.01);
    EXPECT_EQ(clipboardText(), withSecret);
}

TEST_F(GuardianTest, AnAppThatNeverReadsIsWaitedForOnlySoLong)
{
    pasteboard.tellsReads = true;
    pasteboard.copyText(withSecret);
    paste();
    // No read is ever served, so the wait has to end by itself: just before readWait the masked
    // copy is still held, and at readWait the original returns and no further poll stays
    // scheduled.
    scheduler.advance(Guardian::readWait - 0.05);
    EXPECT_TRUE(engine().hasPendingRestore());
    scheduler.advance(0.05);
    EXPECT_EQ(clipboardText(), withSecret);
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// Pastes pressed in quick runs, each read by the app up to 1.5 s after its key: every read, even
// one that comes long after its key or right at the end of the 0.8 s, gets the masked copy.
TEST_F(GuardianTest, RapidPastesAreAllServedTheMaskedCopy)
{
    pasteboard.tellsReads = true;
    front = FrontApp{terminal, u"Terminal"_s, 1};
    pasteboard.copyText(withSecret);
    // The fixed seed gives the same run of pastes each time, so a failure can be repeated.
    std::mt19937 random(13);
    std::uniform_int_distribution<int> gapMs(0, 60);
    std::uniform_int_distribution<int> pauseMs(500, 2500); // now and then the restore falls due
    std::uniform_int_distribution<int> readMs(0, 1500);
    // Sorts presses and reads into one timeline. Entries with equal times keep the order they were
    // inserted in, so a read with a delay of 0 ms still comes after its own press.
    std::multimap<qint64, bool> events; // ms from the start, true for a press, false for a read
    qint64 at = 0;
    for (int i = 0; i < 1000; ++i) {
        // Every twentieth press follows a pause of 500 to 2500 ms, the others a gap of at most 60
        // ms, so the run mixes restores that get postponed with some that fall due.
        at += i % 20 == 19 ? pauseMs(random) : gapMs(random);
        events.emplace(at, true);
        events.emplace(at + readMs(random), false);
    }
    qint64 now = 0;
    int pastes = 0;
    for (const auto &[when, press] : events) {
        scheduler.advance(double(when - now) / 1000.0);
        now = when;
        if (press) {
            const Kind kind = paste().kind;
            // Masked when the original was back on the clipboard, OwnMarker when the masked copy
            // was still there. Any other outcome means a paste went unguarded.
            ASSERT_TRUE(kind == Kind::Masked || kind == Kind::OwnMarker) << when;
            ++pastes;
        } else {
            ASSERT_FALSE(pasteboard.serveText().contains(token)) << "read at " << when << " ms";
        }
    }
    EXPECT_EQ(pastes, 1000);
    // The reads have all been served by now; the longest wait the guard allows is enough for the
    // last restore.
    scheduler.advance(Guardian::readWait);
    EXPECT_EQ(clipboardText(), withSecret);
}

TEST_F(GuardianTest, TextUpToTheScannersLimitIsScannedAndLongerTextIsNot)
{
    QString text = withSecret + QLatin1Char('\n');
    // Fills the text to exactly the limit, which still counts as allowed; the single character
    // added further down makes it too large.
    text += QString(SecretScanner::maximumLength - text.size(), QLatin1Char('x'));
    ASSERT_EQ(text.size(), SecretScanner::maximumLength);
    pasteboard.copyText(text);
    EXPECT_EQ(paste().kind, Kind::Masked);
    scheduler.advance(1.0);
    pasteboard.copyText(text + QLatin1Char('x'));
    EXPECT_EQ(paste().kind, Kind::TooLarge);
}

struct BareCase
{
    const char *name;
    QString appId;
    QString text;
    Kind kind;
};

class GuardianBareToken : public GuardianTest, public ::testing::WithParamInterface<BareCase> {};

TEST_P(GuardianBareToken, ALoneTokenGoesThroughInTerminalsOnly)
{
    front = FrontApp{GetParam().appId, u"App"_s, 1};
    pasteboard.copyText(GetParam().text);
    EXPECT_EQ(paste().kind, GetParam().kind);
}

// Blanks and a line break around the token do not stop it from being a lone one. A further word or
// a second token does, and outside a terminal even the lone token is masked.
INSTANTIATE_TEST_SUITE_P(
    Texts, GuardianBareToken,
    ::testing::Values(BareCase{"terminal_lone_token", terminal, u"  "_s + token + u"\n"_s, Kind::BareToken},
                      BareCase{"terminal_token_and_word", terminal, u"login "_s + token, Kind::Masked},
                      BareCase{"terminal_two_tokens", terminal, token + u"\n"_s + token, Kind::Masked},
                      BareCase{"ai_app_lone_token", claudeApp, token, Kind::Masked}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GuardianTest, BypassWaitsForAPasteThatWouldBeMaskedAndIsUsedOnce)
{
    engine().setBypassNext(true);
    pasteboard.copyText(u"nothing secret here"_s);
    // A paste with nothing to mask must not use up the bypass, or the secret the user meant to let
    // through would be masked after all.
    EXPECT_EQ(paste().kind, Kind::NothingFound);
    EXPECT_TRUE(engine().bypassNext());
    pasteboard.copyText(withSecret);
    EXPECT_EQ(paste().kind, Kind::Bypassed);
    EXPECT_FALSE(engine().bypassNext());
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_EQ(paste().kind, Kind::Masked);
}

TEST_F(GuardianTest, WithoutClipboardAccessTheTextIsNeverRead)
{
    // Set before the engine exists, so it starts without access. Reading the list of types is
    // still allowed then, and the marker is one of those types, which is why the guard's own copy
    // can be recognised at the end without reading the text.
    clipboardProblem = u"no X11 session"_s;
    pasteboard.copyText(withSecret);
    EXPECT_EQ(paste().kind, Kind::NoAccess);
    EXPECT_EQ(pasteboard.reads, 1); // the list of types only
    EXPECT_EQ(engine().access(), Guardian::Access::Denied);

    // Our own marker is still recognised first.
    clipboardProblem.clear();
    engine().refreshAccess();
    paste();
    clipboardProblem = u"no X11 session"_s;
    engine().refreshAccess();
    EXPECT_EQ(paste().kind, Kind::OwnMarker);
}

TEST_F(GuardianTest, NoPlainTextGoesThrough)
{
    PasteboardItem picture;
    picture.set(u"image/png"_s, "png");
    pasteboard.copy(picture);
    EXPECT_EQ(paste().kind, Kind::NoText);
    pasteboard.copyText(u"just words"_s);
    EXPECT_EQ(paste().kind, Kind::NothingFound);
}

TEST_F(GuardianTest, PastThePasteDeadlineNothingIsWritten)
{
    pasteboard.copyText(withSecret);
    // A deadline equal to the present moment already counts as passed; one that lies 500 ms ahead
    // leaves the paste to be masked.
    EXPECT_EQ(paste(clock.now()).kind, Kind::TimedOut);
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_TRUE(engine().recent().empty());
    EXPECT_EQ(paste(clock.now().addMSecs(500)).kind, Kind::Masked);
}

TEST_F(GuardianTest, AScanThatCouldNotFinishIsNotTakenForClean)
{
    // The text holds a password the scanner finds, but part of it could not be read: the paste
    // goes through as copied and is reported as not checked, never as checked and clean.
    engine().setScanner(SecretScanner(unfinishableStepLimit));
    pasteboard.copyText(unfinishableText());
    // The same outcome as for a missed deadline. The password that was found is not counted
    // either, so the list and the day's total stay empty.
    EXPECT_EQ(paste().kind, Kind::TimedOut);
    EXPECT_EQ(pasteboard.writes, 0);
    EXPECT_TRUE(engine().recent().empty());
    EXPECT_EQ(engine().secretsToday(), 0);
}

TEST_F(GuardianTest, KeepsTheFiveNewestPastes)
{
    // The app names 0 to 6 number the pastes. The list is newest first and keeps 6 down to 2,
    // while the counts still take in all seven.
    for (int i = 0; i < 7; ++i) {
        front.name = QString::number(i);
        pasteboard.copyText(withSecret);
        paste();
        scheduler.advance(1.0);
    }
    ASSERT_EQ(engine().recent().size(), 5u);
    EXPECT_EQ(engine().recent().front().appName, u"6"_s);
    EXPECT_EQ(engine().recent().back().appName, u"2"_s);
    EXPECT_EQ(engine().secretsToday(), 7);
    EXPECT_EQ(engine().pastesToday(), 7);
    EXPECT_EQ(engine().stats()->total(), 7);
}

TEST_F(GuardianTest, DayCountsStartAgainOnTheFirstPasteOfANewDay)
{
    pasteboard.copyText(withSecret + u"\nAWS_SECRET_ACCESS_KEY=wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY"_s);
    paste();
    scheduler.advance(1.0);
    const int firstDay = engine().secretsToday();
    EXPECT_EQ(store.string(u"MaskedDay"_s), u"2026-3-6"_s);
    EXPECT_EQ(store.integer(u"MaskedSecretsToday"_s), firstDay);

    // Rolling the day resets the counts in memory only. The store keeps 2026-3-6 until the next
    // paste writes the new day, here with counts that start again at 1.
    clock.advance(120); // past midnight
    engine().rollDayIfNeeded();
    EXPECT_EQ(engine().secretsToday(), 0);
    EXPECT_EQ(store.string(u"MaskedDay"_s), u"2026-3-6"_s); // nothing written until the next paste
    pasteboard.copyText(withSecret);
    paste();
    EXPECT_EQ(engine().secretsToday(), 1);
    EXPECT_EQ(engine().pastesToday(), 1);
    EXPECT_EQ(store.string(u"MaskedDay"_s), u"2026-3-7"_s);
}

TEST_F(GuardianTest, DayCountsComeBackOnTheSameDayOnly)
{
    pasteboard.copyText(withSecret);
    paste();
    scheduler.advance(1.0);
    relaunch();
    EXPECT_EQ(engine().secretsToday(), 1);
    EXPECT_EQ(engine().pastesToday(), 1);
    EXPECT_TRUE(engine().recent().empty());

    relaunch();
    // The engine is built only by the call below, after the clock has moved, so it finds counts
    // stored for the day before and must start from 0 without writing.
    clock.advance(3600);
    EXPECT_EQ(engine().secretsToday(), 0);
    EXPECT_EQ(store.string(u"MaskedDay"_s), u"2026-3-6"_s);
}

TEST_F(GuardianTest, SwitchesComeFromTheStoreAndAreWrittenOnEverySet)
{
    // Stored before the engine is built, since it takes its switches from the store. The write
    // count is taken before that too, so a write made while starting up would be noticed.
    store.setValue(u"GuardTerminals"_s, false);
    store.setValue(u"GuardEditors"_s, true);
    store.setValue(u"GuardAIApps"_s, u"yes"_s); // not a boolean: the default holds
    const int writes = store.writes();
    EXPECT_TRUE(engine().guardsAIApps());
    EXPECT_TRUE(engine().guardsAISites());
    EXPECT_FALSE(engine().guardsTerminals());
    EXPECT_TRUE(engine().guardsEditors());
    EXPECT_FALSE(engine().isPaused());
    EXPECT_EQ(store.writes(), writes); // reading writes nothing

    // Both values are what the engine already holds, yet each set must write: two calls, two more
    // writes.
    engine().setGuardsEditors(true);
    engine().setPaused(false);
    EXPECT_EQ(store.writes(), writes + 2);
    EXPECT_EQ(store.value(u"Paused"_s), QJsonValue(false));
}

TEST_F(GuardianTest, PasteOriginalWithoutTrustDoesNothing)
{
    pasteboard.copyText(withSecret);
    paste();
    // Trust is withdrawn after the masking, and pasteOriginal() must notice it at the call. It
    // then leaves everything alone, and the scheduled restore still brings the original back.
    trusted = false;
    engine().pasteOriginal();
    EXPECT_FALSE(engine().accessibilityGranted());
    EXPECT_TRUE(waiting.empty());
    EXPECT_TRUE(engine().hasPendingRestore());
}

TEST_F(GuardianTest, PasteOriginalSoonAfterRestoresAtOnceMarksAndPosts)
{
    pasteboard.copyText(withSecret);
    paste();
    scheduler.advance(0.5);
    // Called at 0.5 s, before the restore is due at 0.8 s, so it puts the original back itself and
    // cancels the scheduled one.
    engine().pasteOriginal();
    EXPECT_EQ(clipboardText(), withSecret);
    EXPECT_EQ(scheduler.pendingCount(), 0); // the scheduled restore will not run
    EXPECT_EQ(posted, 0);                   // not before the keys are up
    releaseKeys();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(pastedText, withSecret);
    EXPECT_TRUE(engine().recent().front().originalPasted);
}

TEST_F(GuardianTest, PasteOriginalLetsAnUnreadMaskedPasteReadFirst)
{
    pasteboard.tellsReads = true;
    pasteboard.copyText(withSecret);
    paste();
    engine().pasteOriginal();
    // Putting the original back now would hand it to the masked paste that has not read yet. The
    // request is held instead: the read is served, the next poll restores the original, and only
    // then does the wait for the keys begin.
    EXPECT_TRUE(engine().hasPendingRestore());
    EXPECT_TRUE(waiting.empty());
    EXPECT_FALSE(pasteboard.serveText().contains(token));
    scheduler.advance(Guardian::readPoll);
    EXPECT_EQ(clipboardText(), withSecret);
    releaseKeys();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(pastedText, withSecret);
    EXPECT_TRUE(engine().recent().front().originalPasted);
}

struct LaterCase
{
    const char *name;
    // Seconds between the masked paste and the request for the original; below 0.8 the masked copy
    // is still on the clipboard.
    double after;
    bool copiedSince;
    bool postingWorks;
    bool marked;
};

class GuardianPasteOriginal : public GuardianTest, public ::testing::WithParamInterface<LaterCase> {};

// "Original pasted" only when the original was in fact what got pasted.
TEST_P(GuardianPasteOriginal, MarksTheEntryOnlyWhenTheOriginalWasPasted)
{
    pasteboard.copyText(withSecret);
    paste();
    scheduler.advance(GetParam().after);
    if (GetParam().copiedSince)
        pasteboard.copyText(u"copied since"_s);
    postingWorks = GetParam().postingWorks;
    engine().pasteOriginal();
    releaseKeys();
    // A paste is sent in each case, even when the posting fails or the clipboard has changed; only
    // the mark on the entry differs.
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(engine().recent().front().originalPasted, GetParam().marked);
}

// At 30 s the entry is marked, at 200 s no longer. A newer copy prevents the mark both before the
// restore (0.5 s) and after it (30 s), because that copy is what gets pasted.
INSTANTIATE_TEST_SUITE_P(Cases, GuardianPasteOriginal,
                         ::testing::Values(LaterCase{"thirty_seconds", 30, false, true, true},
                                           LaterCase{"two_hundred_seconds", 200, false, true, false},
                                           LaterCase{"new_copy_since", 30, true, true, false},
                                           LaterCase{"new_copy_before_restore", 0.5, true, true, false},
                                           LaterCase{"posting_failed", 30, false, false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(GuardianTest, NoDelayedWorkRunsForAnEngineThatIsGone)
{
    pasteboard.copyText(withSecret);
    paste();
    engine().pasteOriginal();
    // The fixture still holds the call waiting for the keys, which was made by the engine
    // destroyed here. Running it afterwards must neither touch that engine nor send a paste.
    relaunch();
    scheduler.advance(1.0);
    releaseKeys();
    EXPECT_EQ(posted, 0);
}

}
