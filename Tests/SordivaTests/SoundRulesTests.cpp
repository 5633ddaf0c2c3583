/*
 * Fixes by table how one window's scores become one detected sound or none. A label must reach its
 * rule's threshold, escape the vetoes and clearly lead the sounds that no rule looks for; among
 * the kinds that pass, a sneeze goes before a cough, and otherwise the most confident one wins.
 * The enabled groups limit which rules may fire, but not which sounds count against them. The
 * tests after the table cover sound that came from the loudspeakers, the ranking of a frame's
 * labels, and the names and groups of the sounds.
 */
#include "SoundRules.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Used by rows that are not about disabled groups, so that an empty result there can't come from a
// rule that was switched off.
const std::set<SoundGroup> everyGroup{SoundGroup::Coughs, SoundGroup::Dogs, SoundGroup::Baby, SoundGroup::Door};

struct DetectCase
{
    // Ends the name of the generated test, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    // The classifier's labels with their scores. A row lists just the sounds that matter to it.
    std::map<QString, double> scores;
    std::set<SoundGroup> enabled;
    // Empty where nothing may be muted.
    std::optional<Detection> expected;
};

// Each row runs as a test of its own, so one failing row doesn't hide the others.
class DetectTable : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectTable, FindsTheRuleThatFires)
{
    const DetectCase &row = GetParam();
    // Thresholds are inclusive and differ by rule: a cough fires at 0.3 but not at 0.2999, a
    // sneeze at 0.5, a knock at 0.6 but not at 0.59. A bark still fails at 0.49.
    const auto detection = SoundRules::detect(SoundFrame{row.scores, 1.0}, row.enabled);
    // Must stop the test on a mismatch, because the lines below read the expected detection
    // whenever one was found.
    ASSERT_EQ(detection.has_value(), row.expected.has_value());
    if (detection) {
        EXPECT_EQ(detection->kind, row.expected->kind);
        // Two labels can stand for one kind, so the kind alone doesn't tell which one fired: a
        // bark comes from "dog" at 0.75 against "dog_bark" at 0.72, but from "dog_bark" when both
        // have 0.7.
        EXPECT_EQ(detection->label, row.expected->label);
        // The confidence is the winning label's own score, not lowered by rivals: a cough at 0.85
        // against speech at 0.55 stays 0.85.
        EXPECT_DOUBLE_EQ(detection->confidence, row.expected->confidence);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DetectTable, ::testing::Values(
    DetectCase{"knock_vetoed_by_typing", {{u"knock"_s, 0.9}, {u"typing"_s, 0.25}}, {SoundGroup::Door}, std::nullopt},
    DetectCase{"knock_under_typing_veto", {{u"knock"_s, 0.9}, {u"typing"_s, 0.24}}, {SoundGroup::Door},
               Detection{SoundKind::Knock, u"knock"_s, 0.9}},
    DetectCase{"knock_at_threshold", {{u"knock"_s, 0.6}}, everyGroup, Detection{SoundKind::Knock, u"knock"_s, 0.6}},
    DetectCase{"knock_below_threshold", {{u"knock"_s, 0.59}}, everyGroup, std::nullopt},
    DetectCase{"cough_at_threshold", {{u"cough"_s, 0.3}}, everyGroup, Detection{SoundKind::Cough, u"cough"_s, 0.3}},
    DetectCase{"cough_below_threshold", {{u"cough"_s, 0.2999}}, everyGroup, std::nullopt},
    // Recorded coughs followed by a moan: the cough still leads, a little lower; where the moan
    // sounds as much like laughter, nothing is muted.
    DetectCase{"cough_with_a_moan", {{u"cough"_s, 0.34}, {u"sneeze"_s, 0.3}, {u"speech"_s, 0.07}, {u"laughter"_s, 0.07}},
               everyGroup, Detection{SoundKind::Cough, u"cough"_s, 0.34}},
    DetectCase{"cough_as_much_like_laughter", {{u"cough"_s, 0.36}, {u"laughter"_s, 0.36}}, everyGroup, std::nullopt},
    DetectCase{"sneeze_at_threshold", {{u"sneeze"_s, 0.5}}, everyGroup, Detection{SoundKind::Sneeze, u"sneeze"_s, 0.5}},
    // The first window of a laugh hears only the breath it starts with.
    DetectCase{"laugh_onset_scoring_as_a_sneeze", {{u"sneeze"_s, 0.41}, {u"cough"_s, 0.08}, {u"speech"_s, 0.05}},
               everyGroup, std::nullopt},
    DetectCase{"bark_below_threshold", {{u"dog"_s, 0.49}, {u"dog_bark"_s, 0.45}}, everyGroup, std::nullopt},
    DetectCase{"sneeze_wins_over_a_stronger_cough", {{u"cough"_s, 0.95}, {u"sneeze"_s, 0.61}}, everyGroup,
               Detection{SoundKind::Sneeze, u"sneeze"_s, 0.61}},
    DetectCase{"earlier_rule_wins_a_tie", {{u"dog"_s, 0.7}, {u"dog_bark"_s, 0.7}}, everyGroup,
               Detection{SoundKind::Bark, u"dog_bark"_s, 0.7}},
    DetectCase{"stronger_label_wins", {{u"dog"_s, 0.75}, {u"dog_bark"_s, 0.72}}, everyGroup,
               Detection{SoundKind::Bark, u"dog"_s, 0.75}},
    DetectCase{"most_confident_kind_wins", {{u"cough"_s, 0.7}, {u"baby_crying"_s, 0.9}}, everyGroup,
               Detection{SoundKind::Baby, u"baby_crying"_s, 0.9}},
    DetectCase{"disabled_group_is_skipped", {{u"cough"_s, 0.7}, {u"baby_crying"_s, 0.9}}, {SoundGroup::Coughs},
               Detection{SoundKind::Cough, u"cough"_s, 0.7}},
    DetectCase{"nothing_enabled", {{u"cough"_s, 0.9}}, {}, std::nullopt},
    DetectCase{"empty_frame", {}, everyGroup, std::nullopt},
    DetectCase{"typing_alone", {{u"typing"_s, 0.99}}, everyGroup, std::nullopt},
    DetectCase{"label_outside_the_table", {{u"speech"_s, 0.99}, {u"music"_s, 0.9}}, everyGroup, std::nullopt},
    // Our label must clearly lead every sound that is not ours.
    DetectCase{"clap_scoring_as_a_cough", {{u"cough"_s, 0.97}, {u"clapping"_s, 0.95}}, everyGroup, std::nullopt},
    DetectCase{"snap_scoring_as_a_doorbell", {{u"door_bell"_s, 0.8}, {u"finger_snapping"_s, 0.7}}, everyGroup, std::nullopt},
    DetectCase{"speech_leads", {{u"speech"_s, 0.9}, {u"cough"_s, 0.85}}, everyGroup, std::nullopt},
    DetectCase{"music_leads", {{u"music"_s, 0.9}, {u"baby_crying"_s, 0.8}, {u"singing"_s, 0.5}}, everyGroup, std::nullopt},
    DetectCase{"cough_just_above_speech", {{u"cough"_s, 0.8}, {u"speech"_s, 0.7}}, everyGroup, std::nullopt},
    DetectCase{"laughter_rivals_a_sneeze", {{u"sneeze"_s, 0.7}, {u"laughter"_s, 0.6}}, everyGroup, std::nullopt},
    DetectCase{"a_rival_leaves_a_clearer_kind", {{u"sneeze"_s, 0.7}, {u"laughter"_s, 0.6}, {u"cough"_s, 0.95}}, everyGroup,
               Detection{SoundKind::Cough, u"cough"_s, 0.95}},
    DetectCase{"typing_rivals_a_knock_under_its_veto", {{u"knock"_s, 0.85}, {u"typing"_s, 0.2}, {u"speech"_s, 0.1}}, everyGroup,
               Detection{SoundKind::Knock, u"knock"_s, 0.85}},
    DetectCase{"cough_clearly_over_speech", {{u"cough"_s, 0.85}, {u"speech"_s, 0.55}}, everyGroup,
               Detection{SoundKind::Cough, u"cough"_s, 0.85}},
    DetectCase{"bark_clearly_over_music", {{u"dog_bark"_s, 0.9}, {u"music"_s, 0.3}}, everyGroup,
               Detection{SoundKind::Bark, u"dog_bark"_s, 0.9}},
    DetectCase{"silence_is_no_rival", {{u"cough"_s, 0.7}, {u"silence"_s, 0.9}}, everyGroup,
               Detection{SoundKind::Cough, u"cough"_s, 0.7}},
    DetectCase{"another_kind_of_ours_is_no_rival", {{u"sneeze"_s, 0.65}, {u"cough"_s, 0.8}}, everyGroup,
               Detection{SoundKind::Sneeze, u"sneeze"_s, 0.65}},
    // Music with bells in it scores as a door bell too, and a bell or chime in music is music.
    DetectCase{"door_bell_under_music", {{u"door_bell"_s, 0.6}, {u"music"_s, 0.8}}, everyGroup, std::nullopt},
    DetectCase{"glockenspiel_carol", {{u"music"_s, 0.59}, {u"door_bell"_s, 0.39}, {u"bell"_s, 0.04}}, everyGroup,
               std::nullopt},
    DetectCase{"door_bell_over_quiet_music", {{u"door_bell"_s, 0.6}, {u"music"_s, 0.3}}, everyGroup,
               Detection{SoundKind::Doorbell, u"door_bell"_s, 0.6}},
    DetectCase{"door_bell_under_speech", {{u"door_bell"_s, 0.6}, {u"speech"_s, 0.5}}, everyGroup, std::nullopt},
    DetectCase{"a_bell_rings", {{u"bell"_s, 0.9}, {u"music"_s, 0.2}}, everyGroup, Detection{SoundKind::Doorbell, u"bell"_s, 0.9}},
    DetectCase{"a_bell_in_music", {{u"bell"_s, 0.9}, {u"music"_s, 0.75}}, everyGroup, std::nullopt},
    DetectCase{"bell_below_threshold", {{u"bell"_s, 0.59}}, everyGroup, std::nullopt},
    // Claps, snaps and typing veto every rule however far our label leads them.
    DetectCase{"clap_heard_as_a_cough", {{u"cough"_s, 0.9}, {u"clapping"_s, 0.3}}, everyGroup, std::nullopt},
    DetectCase{"snap_heard_as_a_sneeze", {{u"sneeze"_s, 0.9}, {u"finger_snapping"_s, 0.3}}, everyGroup, std::nullopt},
    DetectCase{"keys_heard_as_a_bark", {{u"dog_bark"_s, 0.95}, {u"typing"_s, 0.3}}, everyGroup, std::nullopt},
    DetectCase{"a_faint_clap_in_a_cough", {{u"cough"_s, 0.9}, {u"clapping"_s, 0.29}}, everyGroup,
               Detection{SoundKind::Cough, u"cough"_s, 0.9}},
    DetectCase{"a_rival_counts_whatever_is_enabled", {{u"cough"_s, 0.7}, {u"clapping"_s, 0.69}}, {SoundGroup::Coughs},
               std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

// A cough from the loudspeakers is the other side's.
TEST(SoundRules, ASoundThatCameOutOfTheLoudspeakersNeverMutes)
{
    SoundFrame frame{{{u"cough"_s, 0.9}}, 1.0};
    // Shows first that these scores fire on their own, so that the flag set next is the only
    // possible reason for the empty result.
    ASSERT_TRUE(SoundRules::detect(frame, everyGroup));
    frame.played = true;
    EXPECT_EQ(SoundRules::detect(frame, everyGroup), std::nullopt);
}


TEST(SoundFrameTop, RanksByConfidenceThenLabel)
{
    // Speech and cough tie at 0.3, and the label decides: "cough" comes before "speech" in the
    // alphabet.
    const SoundFrame frame{{{u"speech"_s, 0.3}, {u"cough"_s, 0.3}, {u"music"_s, 0.9}}, 0};
    const std::vector<SoundFrame::Ranked> expected{{u"music"_s, 0.9}, {u"cough"_s, 0.3}, {u"speech"_s, 0.3}};
    // Asks for more than there are: a limit of four gives all three labels, without padding.
    EXPECT_EQ(frame.top(4), expected);
    EXPECT_TRUE(frame.top(0).empty());
    EXPECT_EQ(SoundFrame({{{u"a"_s, 0.1}, {u"b"_s, 0.2}}, 0}).top(4).size(), 2u);
}

TEST(SoundVocabulary, RawValuesRoundTripAndKindsBelongToTheirGroups)
{
    // Goes through the lists of all groups and kinds, so a value added to them is checked here
    // without a new line.
    for (SoundGroup group : Sound::allGroups())
        EXPECT_EQ(Sound::groupFromRaw(Sound::rawValue(group)), group);
    for (SoundKind kind : Sound::allKinds())
        EXPECT_EQ(Sound::kindFromRaw(Sound::rawValue(kind)), kind);
    // Raw values are matched exactly. The enumerator's spelling with a capital letter is not one,
    // and an unknown value gives an empty result, not some default group.
    EXPECT_EQ(Sound::groupFromRaw(u"Coughs"_s), std::nullopt);
    // Several kinds share a group, so switching off coughs switches off sneezes too, and knocks go
    // with the doorbell.
    EXPECT_EQ(Sound::group(SoundKind::Sneeze), SoundGroup::Coughs);
    EXPECT_EQ(Sound::group(SoundKind::Knock), SoundGroup::Door);
    // The noun follows the count, and the plural is more than an added "s": "cry" becomes "cries".
    EXPECT_EQ(Sound::countNoun(SoundKind::Baby, 1), u"baby cry"_s);
    EXPECT_EQ(Sound::countNoun(SoundKind::Baby, 2), u"baby cries"_s);
    // Groups and kinds have titles of their own: the group's names all it covers, the kind's a
    // single sound.
    EXPECT_EQ(Sound::title(SoundGroup::Door), u"Doorbell and knocks"_s);
    EXPECT_EQ(Sound::title(SoundKind::Bark), u"Dog bark"_s);
}

}
