/*
 * Checks the words and the drawing values of Tappora's panel: the result line, the sliding marks
 * and the dot of the test strip, then titles, notes, counts and the status colour. The functions
 * under test get their state as arguments, and those that depend on time also get the current
 * moment. The tests pass a fixed now and build the other dates from it with ago, so limits such as
 * exactly 20 or exactly 3.0 seconds can be hit without waiting.
 */
#include "PlaudaTexts.h"
#include "TestStrip.h"

#include "QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

const QDateTime now = QDateTime(QDate(2026, 3, 2), QTime(10, 0), Qt::UTC);

// The age is cut to whole milliseconds. A negative age gives a date after now, which the tests of
// the marks use.
QDateTime ago(double seconds)
{
    return now.addMSecs(-qint64(seconds * 1000));
}

const CueEngine::Status listening{CueEngine::Status::Listening, {}};

// The line under the track: which result wins, for how long, and the hints.
struct LineCase
{
    const char *name;
    CueEngine::Status status;
    CueSound sound;
    // Both ages are in seconds before now; empty means that there was no such result.
    std::optional<double> gestureAge;
    std::optional<double> rejectionAge;
    TestStrip::ResultLine line;
};

class ResultLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(ResultLineTable, ShowsTheNewerRecentResultOrTheHint)
{
    const LineCase &c = GetParam();
    std::optional<CueEngine::LastGesture> gesture;
    // The gesture is a triple snap in every row, also where the chosen sound is Clap. The expected
    // text says "Triple snap" there, which shows that the line takes the sound from the gesture.
    if (c.gestureAge)
        gesture = CueEngine::LastGesture{Gesture::Triple, CueSound::Snap, CueAction::NextTrack, u"Next track"_s, ago(*c.gestureAge)};
    std::optional<CueEngine::Rejection> rejection;
    // The count 2 and the reason are the two parts that come back in "Heard 2 sounds, but they
    // were too far apart."
    if (c.rejectionAge)
        rejection = CueEngine::Rejection{u"they were too far apart"_s, 2, ago(*c.rejectionAge)};
    // The gesture keeps the sound it was made with, whatever is chosen now.
    EXPECT_EQ(TestStrip::resultLine(c.status, c.sound, gesture, rejection, now), c.line);
}

const QString gestureText = u"Triple snap \u2192 Next track"_s;
const QString rejectionText = u"Heard 2 sounds, but they were too far apart."_s;
const QString clapHint = u"Clap twice, about a third of a second apart, then pause. A short silence before and after helps."_s;
const QString snapHint = u"Snap twice, about half a second apart, then pause. A short silence before and after helps."_s;

// A result is shown while it is younger than 20 seconds: 19.5 still counts and reads "19 s ago",
// 20 gives the hint. Of two recent results the newer wins, and at equal dates the gesture does. A
// rejection carries no age text. When Tappora is off, paused or failed the hint is shown, even
// with a result one second old.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultLineTable,
    ::testing::Values(
        LineCase{"gesture_and_rejection_of_one_date", listening, CueSound::Clap, 3, 3, {TestStrip::ResultLine::Gesture, gestureText, u"3 s ago"_s}},
        LineCase{"newer_rejection_wins", listening, CueSound::Clap, 5, 1, {TestStrip::ResultLine::Rejection, rejectionText, {}}},
        LineCase{"newer_gesture_wins", listening, CueSound::Clap, 1, 5, {TestStrip::ResultLine::Gesture, gestureText, u"just now"_s}},
        LineCase{"gesture_19_5_s_old", listening, CueSound::Clap, 19.5, {}, {TestStrip::ResultLine::Gesture, gestureText, u"19 s ago"_s}},
        LineCase{"gesture_20_s_old", listening, CueSound::Clap, 20, {}, {TestStrip::ResultLine::Hint, clapHint, {}}},
        LineCase{"old_gesture_newer_old_rejection", listening, CueSound::Snap, 25, 20, {TestStrip::ResultLine::Hint, snapHint, {}}},
        LineCase{"old_gesture_recent_rejection", listening, CueSound::Clap, 21, 19, {TestStrip::ResultLine::Rejection, rejectionText, {}}},
        LineCase{"off_hides_results", {CueEngine::Status::Off, {}}, CueSound::Snap, 1, {},
                 {TestStrip::ResultLine::Hint, u"Turn Tappora on to try your snap here."_s, {}}},
        LineCase{"off_with_claps", {CueEngine::Status::Off, {}}, CueSound::Clap, {}, {},
                 {TestStrip::ResultLine::Hint, u"Turn Tappora on to try your clap here."_s, {}}},
        LineCase{"paused", {CueEngine::Status::PausedLocked, {}}, CueSound::Clap, 1, 1,
                 {TestStrip::ResultLine::Hint, u"The test works again once Tappora is listening."_s, {}}},
        LineCase{"failed", {CueEngine::Status::Failed, u"No microphone"_s}, CueSound::Clap, {}, {},
                 {TestStrip::ResultLine::Hint, u"The test works again once Tappora is listening."_s, {}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TestStripAgo, CutsToWholeSecondsAndSaysJustNowUnderTwo)
{
    for (const auto &[age, text] : std::vector<std::pair<double, QString>>{
             {0, u"just now"_s}, {1, u"just now"_s}, {1.99, u"just now"_s}, {2.0, u"2 s ago"_s}, {19.5, u"19 s ago"_s}})
        EXPECT_EQ(TestStrip::ago(ago(age), now), text) << age;
}

// Marks slide from w − 12 to 2 over three seconds while fading to 30 %.
TEST(TestStripMarks, SlideAndFadeOverThreeSecondsAndVanishAfter)
{
    const double width = 314;
    // A new mark starts at 314 − 12 = 302. Halfway through the three seconds it has gone half of
    // the 300 to its end at 2, which gives 152, and lost half of the 0.7 it fades by, which gives
    // 0.65.
    EXPECT_EQ(TestStrip::mark(ago(0), now, width), (TestStrip::Mark{302, 1.0}));
    const auto middle = TestStrip::mark(ago(1.5), now, width);
    ASSERT_TRUE(middle);
    EXPECT_DOUBLE_EQ(middle->offset, 152);
    EXPECT_DOUBLE_EQ(middle->opacity, 0.65);
    // The end is exclusive: at exactly three seconds there is no mark any more, and a sound dated
    // after now has none either.
    EXPECT_FALSE(TestStrip::mark(ago(3.0), now, width));
    EXPECT_FALSE(TestStrip::mark(ago(-0.1), now, width));
    // Of the five sounds only those 1.5 and 0 seconds old give a mark; the others are too old or
    // lie ahead of now.
    EXPECT_EQ(TestStrip::marks({ago(3.5), ago(3.0), ago(1.5), ago(0), ago(-1)}, now, width).size(), 2u);
}

TEST(TestStripDot, LitOnlyWhileTheNewestSoundIsUnderFifteenHundredths)
{
    EXPECT_TRUE(TestStrip::dotLit({ago(2), ago(0.1)}, now));
    // The last entry is taken as the newest, so the list has to be in order of time. Here the last
    // one is exactly 0.15 seconds old, which is already too old, and the younger entry before it
    // does not light the dot.
    EXPECT_FALSE(TestStrip::dotLit({ago(0.1), ago(0.15)}, now));
    EXPECT_FALSE(TestStrip::dotLit({}, now));
    // The clock stops once nothing moves.
    EXPECT_TRUE(TestStrip::moving({ago(2.9)}, now));
    EXPECT_FALSE(TestStrip::moving({ago(3.0)}, now));
    // Every entry is counted for assistive technologies, drawn or not.
    EXPECT_EQ(TestStrip::accessibleCount(3), u"3 sharp sounds in the last 3 seconds"_s);
}

struct SoundCase
{
    const char *name;
    CueSound sound;
    QString doubleTitle, tripleTitle, low, normal, high;
};

class SoundTexts : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundTexts, TitlesAndNotesSpeakOfTheChosenSound)
{
    const SoundCase &c = GetParam();
    EXPECT_EQ(PlaudaTexts::rowTitle(c.sound, Gesture::Double), c.doubleTitle);
    EXPECT_EQ(PlaudaTexts::rowTitle(c.sound, Gesture::Triple), c.tripleTitle);
    EXPECT_EQ(PlaudaTexts::sensitivityNote(Sensitivity::Low, c.sound), c.low);
    EXPECT_EQ(PlaudaTexts::sensitivityNote(Sensitivity::Normal, c.sound), c.normal);
    EXPECT_EQ(PlaudaTexts::sensitivityNote(Sensitivity::High, c.sound), c.high);
}

INSTANTIATE_TEST_SUITE_P(
    Sounds, SoundTexts,
    ::testing::Values(
        SoundCase{"claps", CueSound::Clap, u"Clap twice"_s, u"Clap 3 times"_s,
                  u"Only loud, clear claps count. Fewer surprises in a noisy room."_s,
                  u"Claps at your desk count; typing and single clicks don't."_s,
                  u"Softer claps from further away count too, with more chance of a stray trigger."_s},
        SoundCase{"snaps", CueSound::Snap, u"Snap twice"_s, u"Snap 3 times"_s,
                  u"Only loud, clear snaps count. Fewer surprises in a noisy room."_s,
                  u"Snaps at your desk count; typing and single clicks don't."_s,
                  u"Softer snaps from further away count too, with more chance of a stray trigger."_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PanelTexts, AVanishedShortcutStaysChosenAndAListedOneIsNotRepeated)
{
    const QStringList fetched{u"Lights off"_s, u"Standup notes"_s};
    // A chosen shortcut that is missing from the fetched list is put in front of it. One that is
    // listed keeps its place, and an empty choice adds no entry.
    EXPECT_EQ(PlaudaTexts::shortcutEntries(u"Old one"_s, fetched), (QStringList{u"Old one"_s, u"Lights off"_s, u"Standup notes"_s}));
    EXPECT_EQ(PlaudaTexts::shortcutEntries(u"Standup notes"_s, fetched), fetched);
    EXPECT_EQ(PlaudaTexts::shortcutEntries({}, fetched), fetched);
    EXPECT_EQ(PlaudaTexts::shortcutEntries(u"Old one"_s, {}), QStringList{u"Old one"_s});
}

TEST(PanelTexts, TodaysCountAndTheMicNote)
{
    EXPECT_EQ(PlaudaTexts::todayCount(0), u"No actions yet"_s);
    EXPECT_EQ(PlaudaTexts::todayCount(1), u"1 action run"_s);
    EXPECT_EQ(PlaudaTexts::todayCount(2), u"2 actions run"_s);
    // The note needs both things: a gesture set to mute the microphone and the flag in the third
    // argument. The two checks below take away one of them each.
    EXPECT_TRUE(PlaudaTexts::showsMicNote(CueAction::PlayPause, CueAction::MuteMic, true));
    EXPECT_FALSE(PlaudaTexts::showsMicNote(CueAction::PlayPause, CueAction::MuteMic, false));
    EXPECT_FALSE(PlaudaTexts::showsMicNote(CueAction::PlayPause, CueAction::NextTrack, true));
}

TEST(PanelTexts, TheDotFollowsTheStatus)
{
    using S = CueEngine::Status;
    using D = PlaudaTexts::Dot;
    // Both pauses share amber, and only a failure is red. Missing access is grey like the off
    // state. The kind is printed as a number because a failure inside the loop would not show
    // which pair it was.
    for (const auto &[status, dot] : std::vector<std::pair<S::Kind, D>>{
             {S::Listening, D::Blue}, {S::PausedForCall, D::Amber}, {S::PausedLocked, D::Amber}, {S::Failed, D::Red},
             {S::NeedsMic, D::Grey}, {S::MicDenied, D::Grey}, {S::Off, D::Grey}})
        EXPECT_EQ(PlaudaTexts::dot(status), dot) << int(status);
}

TEST(PanelTexts, ActionNameIsTheDoubleGesturesWhenItSendsAMediaKey)
{
    EXPECT_EQ(PlaudaTexts::actionName(CueAction::PlayPause, CueAction::NextTrack), u"Play/Pause"_s);
    // Putting the display to sleep sends no media key, so the triple gesture's action is named
    // instead. The next check shows that this fallback does not require the triple gesture to send
    // one either.
    EXPECT_EQ(PlaudaTexts::actionName(CueAction::SleepDisplay, CueAction::NextTrack), u"Next track"_s);
    EXPECT_EQ(PlaudaTexts::actionName(CueAction::MuteMic, CueAction::Shortcut), u"Run a shortcut"_s);
}

} // namespace
