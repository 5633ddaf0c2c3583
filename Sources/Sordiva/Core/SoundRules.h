#pragma once

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

// What the classifier heard in one window: the confidence of every label that scored at least
// 0.01, and when the window ended (seconds from the start of the listener's stream).
struct SoundFrame
{
    std::map<QString, double> scores;
    double time = 0;
    // The loudest moment of the window came out of the loudspeakers (the other side of a call),
    // not from the room: see PlayedLoudest.
    bool played = false;

    struct Ranked
    {
        QString label;
        double confidence = 0;
        friend bool operator==(const Ranked &, const Ranked &) = default;
    };
    // The n best labels, most confident first; equal confidences by label.
    std::vector<Ranked> top(int n) const;

    friend bool operator==(const SoundFrame &, const SoundFrame &) = default;
};

// What the user switches on or off. The raw values are stored in the settings: never change them.
enum class SoundGroup { Coughs, Dogs, Baby, Door };
// What was heard and muted; stored by raw value too.
enum class SoundKind { Cough, Sneeze, Bark, Baby, Doorbell, Knock };

namespace Sound {
const std::vector<SoundGroup> &allGroups();
QString rawValue(SoundGroup group);
std::optional<SoundGroup> groupFromRaw(const QString &raw);
QString title(SoundGroup group);

const std::vector<SoundKind> &allKinds();
QString rawValue(SoundKind kind);
std::optional<SoundKind> kindFromRaw(const QString &raw);
SoundGroup group(SoundKind kind);
QString title(SoundKind kind);
// "cough" for 1, "coughs" otherwise.
QString countNoun(SoundKind kind, qint64 count);
}

// One line of the rule table.
struct SoundRule
{
    struct Veto
    {
        QString label;
        double atLeast = 0;
    };
    QString label;
    SoundKind kind;
    double threshold;
    std::optional<Veto> unless; // the rule stands down when this label scores at least atLeast
};

struct Detection
{
    SoundKind kind;
    QString label;
    double confidence = 0;
    friend bool operator==(const Detection &, const Detection &) = default;
};

// The one decision that turns a frame into a reason to mute.
namespace SoundRules {
// In order: the order settles ties.
const std::vector<SoundRule> &table();
// How far a rule's label must stand above every rival label for the rule to fire.
constexpr double leadMargin = 0.2;
// A sound that is none of ours and that the classifier may confuse with ours: speech, music,
// claps, snaps, typing, laughter, singing... every label no rule watches, except silence, which is
// the absence of sound and leads around any short sound in a quiet room. Music is a rival of the
// door bell rules too: a glockenspiel or tubular bells in a song score as a door bell, and a
// ding-dong that rings out over music is heard as a bell or a door bell first.
bool isRival(const QString &label);
// The highest score in the frame of a rival; 0 when none was heard.
double rivalScore(const SoundFrame &frame);
// Hands and keyboards make short sharp sounds that score on our labels as well as on their own:
// any rule stands down while one of these scores at least `handNoiseVeto`, however far our label
// leads it.
const std::vector<QString> &handNoises();
constexpr double handNoiseVeto = 0.3;
// The rule that fires for the frame among the enabled groups: a sneeze before anything else, else
// the most confident, the earlier rule on a tie. A rule fires only when its label clearly leads
// every rival, so a window where speech or music leads never mutes.
std::optional<Detection> detect(const SoundFrame &frame, const std::set<SoundGroup> &enabled);
}
