#pragma once

#include "CueEngine.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// What the panel's test strip shows: each recent sharp sound as a mark sliding from the right
// end of the track to the left over three seconds while it fades, the live dot at the right end,
// and one line on the last attempt (for 20 s) or on how to try.
namespace TestStrip {

inline constexpr double markSpan = 3.0;      // seconds a mark takes across the track
inline constexpr double resultSpan = 20.0;   // seconds a result stays on the line
inline constexpr double dotSpan = 0.15;      // seconds the dot stays lit after a sound

struct Mark
{
    double offset = 0;  // from the track's leading edge, in points
    double opacity = 1;
    bool operator==(const Mark &) const = default;
};

// The mark of a sound at `time` on a track `width` points wide; nothing when the sound is 3 s old
// or older, or dated after `now`.
std::optional<Mark> mark(const QDateTime &time, const QDateTime &now, double width);
std::vector<Mark> marks(const std::vector<QDateTime> &times, const QDateTime &now, double width);
// The dot is lit while the newest sound is less than 0.15 s old.
bool dotLit(const std::vector<QDateTime> &times, const QDateTime &now);
// Whether a mark still moves, so the track needs redrawing.
bool moving(const std::vector<QDateTime> &times, const QDateTime &now);
// What assistive technologies hear of the track: every entry, drawn or not.
QString accessibleCount(qsizetype count);

// The age of a result: "just now" under two whole seconds, else "<s> s ago".
QString ago(const QDateTime &date, const QDateTime &now);

struct ResultLine
{
    enum Kind { Gesture, Rejection, Hint };
    Kind kind = Hint;
    QString text; // the gesture's name and result, the rejection, or the hint
    QString age;  // the gesture's age, empty otherwise
    bool operator==(const ResultLine &) const = default;
};

// The line under the track at `now`.
ResultLine resultLine(const CueEngine::Status &status, CueSound sound, const std::optional<CueEngine::LastGesture> &gesture,
                      const std::optional<CueEngine::Rejection> &rejection, const QDateTime &now);

}
