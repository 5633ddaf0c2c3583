/*
 * Derives the detector's tuning and the gate's threshold from sensitivity and sound, and turns a
 * pending pattern into one event. A pattern stays pending over repeated resolve calls until the
 * classifier's windows reach far enough or the wait runs out; then the gate decides and the result
 * is appended as a gesture or a rejection.
 */
#include "CueDetector.h"

namespace {
constexpr double caughtUp = 0.3;  // a window this far past the last onset has heard the whole pattern
constexpr double longestWait = 0.6;
}

CueDetector::CueDetector(const TransientPattern::Tuning &base, Sensitivity sensitivity, CueSound sound)
    : pattern(tuning(base, sensitivity, sound))
    , m_base(base)
    , m_sensitivity(sensitivity)
    , m_sound(sound)
{
}

TransientPattern::Tuning CueDetector::tuning(const TransientPattern::Tuning &base, Sensitivity sensitivity, CueSound sound)
{
    TransientPattern::Tuning tuned = base;
    switch (sensitivity) {
    case Sensitivity::Low:
        tuned.riseDB = 18;
        break;
    case Sensitivity::Normal:
        tuned.riseDB = 16;
        break;
    case Sensitivity::High:
        tuned.riseDB = 14;
        break;
    }
    // Snaps are quieter than claps and people leave more time between them.
    if (sound == CueSound::Snap) {
        // Taken off after the sensitivity has set the rise: High with snaps gives 14 − 2 = 12 dB,
        // Low gives 16 dB.
        tuned.riseDB -= 2;
        // Only ever lengthens the gap: a base of 0.6 becomes 1.0, while a base of 1.5 stays.
        if (base.maxGap <= 1.0)
            tuned.maxGap = 1.0;
    }
    return tuned;
}

float CueDetector::threshold(Sensitivity sensitivity)
{
    switch (sensitivity) {
    case Sensitivity::Low:
        return 0.65f;
    case Sensitivity::Normal:
        return 0.5f;
    case Sensitivity::High:
        return 0.35f;
    }
    return 0.5f;
}

void CueDetector::setSensitivity(Sensitivity sensitivity)
{
    m_sensitivity = sensitivity;
    // Computed from the untouched base, not from the current tuning, so repeated changes never
    // take the snap's 2 dB off twice.
    pattern.tuning = tuning(m_base, m_sensitivity, m_sound);
}

void CueDetector::setSound(CueSound sound)
{
    m_sound = sound;
    pattern.tuning = tuning(m_base, m_sensitivity, m_sound);
}

void CueDetector::resolve(std::vector<CueEvent> &into)
{
    if (!pending)
        return;
    // A pending pattern must hold at least one onset, since back() on an empty vector is
    // undefined.
    const double lastOnset = pending->onsets.back();
    // Only the newest window is looked at, which relies on windows being added in the order of
    // their ends. For a last onset at 5.0 s it must end at 5.3 s or later.
    const bool heard = !gate.windows().empty()
        && ClassifierGate::micros(gate.windows().back().end) >= ClassifierGate::micros(lastOnset + caughtUp);
    // Waited in whole frames of the detector's clock.
    if (!heard && pattern.frames() - TransientPattern::framesOf(pending->since) < TransientPattern::framesOf(longestWait))
        return;
    const Pending taken = *pending;
    pending.reset();
    // When the wait ran out, the gate works with the windows it has; if none overlaps the onsets,
    // it rejects the pattern.
    const ClassifierGate::Decision decision = gate.decide(taken.onsets, threshold(m_sensitivity));
    if (decision.accepted)
        into.push_back(CueGesture{taken.gesture, m_sound, lastOnset, decision.score});
    else
        into.push_back(CueRejected{decision.reason, taken.gesture == Gesture::Triple ? 3 : 2, lastOnset});
}
