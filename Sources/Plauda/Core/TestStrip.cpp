/*
 * Works out what the test strip shows from the times of recent sounds and the engine's last
 * gesture and rejection. The caller passes in the present moment, so nothing here reads a clock
 * and the same arguments give the same picture. dotLit() and moving() look only at the last time
 * in the list, which therefore has to run from oldest to newest.
 */
#include "TestStrip.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Keeps the milliseconds, so 1500 ms gives 1.5, and is negative when `to` is the earlier time.
double seconds(const QDateTime &from, const QDateTime &to)
{
    return from.msecsTo(to) / 1000.0;
}

QString gestureName(Gesture gesture, CueSound sound)
{
    return (gesture == Gesture::Double ? u"Double "_s : u"Triple "_s) + (sound == CueSound::Snap ? u"snap"_s : u"clap"_s);
}

// Serves gestures and rejections alike, as both carry a `date`. A missing result is not recent;
// one dated after `now` is, since its age is negative.
template <class Result>
bool recent(const std::optional<Result> &result, const QDateTime &now)
{
    return result && seconds(result->date, now) < TestStrip::resultSpan;
}
}

std::optional<TestStrip::Mark> TestStrip::mark(const QDateTime &time, const QDateTime &now, double width)
{
    const double age = seconds(time, now);
    if (age < 0 || age >= markSpan)
        return std::nullopt;
    // On a track 214 wide, a new sound sits at 202 with opacity 1; after 1.5 s it is at 102 with
    // 0.65. Towards 3 s it nears 2 and 0.3, so it disappears while still faintly visible.
    return Mark{(width - 14) * (1 - age / markSpan) + 2, 1 - 0.7 * age / markSpan};
}

// Keeps the order of `times` but may return fewer entries, since sounds outside the span are left
// out.
std::vector<TestStrip::Mark> TestStrip::marks(const std::vector<QDateTime> &times, const QDateTime &now, double width)
{
    std::vector<Mark> drawn;
    for (const QDateTime &time : times)
        if (const auto one = mark(time, now, width))
            drawn.push_back(*one);
    return drawn;
}

bool TestStrip::dotLit(const std::vector<QDateTime> &times, const QDateTime &now)
{
    return !times.empty() && seconds(times.back(), now) < dotSpan;
}

bool TestStrip::moving(const std::vector<QDateTime> &times, const QDateTime &now)
{
    // The newest sound is the last to leave the track, so checking it alone is enough.
    return !times.empty() && seconds(times.back(), now) < markSpan;
}

QString TestStrip::accessibleCount(qsizetype count)
{
    return QString::number(count) + u" sharp sounds in the last 3 seconds"_s;
}

QString TestStrip::ago(const QDateTime &date, const QDateTime &now)
{
    // Whole seconds, cut toward zero.
    const qint64 s = date.msecsTo(now) / 1000;
    // 1999 ms is cut to 1 and reads "just now"; 2000 ms reads "2 s ago". A date after `now` also
    // reads "just now".
    if (s < 2)
        return u"just now"_s;
    return QString::number(s) + u" s ago"_s;
}

// Picks the first that applies: a hint while not listening, the newer recent result, or a hint on
// how to try.
TestStrip::ResultLine TestStrip::resultLine(const CueEngine::Status &status, CueSound sound,
                                            const std::optional<CueEngine::LastGesture> &gesture,
                                            const std::optional<CueEngine::Rejection> &rejection, const QDateTime &now)
{
    const QString noun = sound == CueSound::Snap ? u"snap"_s : u"clap"_s;
    // Outside listening, even a result from a moment ago gives way to the hint.
    if (status.kind != CueEngine::Status::Listening) {
        if (status.kind == CueEngine::Status::Off)
            return {ResultLine::Hint, u"Turn Tappora on to try your "_s + noun + u" here."_s, {}};
        return {ResultLine::Hint, u"The test works again once Tappora is listening."_s, {}};
    }
    const bool hasGesture = recent(gesture, now);
    const bool hasRejection = recent(rejection, now);
    // The newer of the two wins; a gesture wins a tie.
    if (hasGesture && (!hasRejection || rejection->date <= gesture->date))
        return {ResultLine::Gesture, gestureName(gesture->gesture, gesture->sound) + u" \u2192 "_s + gesture->result,
                ago(gesture->date, now)};
    // Also reached when a recent gesture exists but the rejection is newer. The age stays empty
    // for this kind.
    if (hasRejection)
        return {ResultLine::Rejection, u"Heard "_s + QString::number(rejection->transients) + u" sounds, but "_s + rejection->reason + u'.', {}};
    if (sound == CueSound::Snap)
        return {ResultLine::Hint, u"Snap twice, about half a second apart, then pause. A short silence before and after helps."_s, {}};
    return {ResultLine::Hint, u"Clap twice, about a third of a second apart, then pause. A short silence before and after helps."_s, {}};
}
