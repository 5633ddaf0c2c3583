#pragma once

#include "ClassifierGate.h"
#include "CueTypes.h"
#include "TransientPattern.h"

#include <optional>
#include <vector>

// One transient detector and one classifier gate: a double or triple the detector closes waits
// here until the classifier has caught up with it, then becomes a gesture or a rejection.
class CueDetector
{
public:
    struct Pending
    {
        Gesture gesture = Gesture::Double;
        std::vector<double> onsets;
        double since = 0; // the detector's clock when the pattern was taken
    };

    CueDetector(const TransientPattern::Tuning &base, Sensitivity sensitivity, CueSound sound);

    // The base tuning with the rise and the longest gap of this sensitivity and sound.
    static TransientPattern::Tuning tuning(const TransientPattern::Tuning &base, Sensitivity sensitivity, CueSound sound);
    // The gate's threshold for a sensitivity.
    static float threshold(Sensitivity sensitivity);

    Sensitivity sensitivity() const { return m_sensitivity; }
    CueSound sound() const { return m_sound; }
    // Each recomputes the detector's tuning, also for the same value; its floor, background and
    // a group being collected stay.
    void setSensitivity(Sensitivity sensitivity);
    void setSound(CueSound sound);

    // Decides a pending pattern once a window reaches 0.3 s past its last onset, or 0.6 s after
    // it was taken, appending the result.
    void resolve(std::vector<CueEvent> &into);

    TransientPattern pattern;
    ClassifierGate gate;
    // A newer pattern replaces one still pending.
    std::optional<Pending> pending;

private:
    const TransientPattern::Tuning m_base;
    Sensitivity m_sensitivity;
    CueSound m_sound;
};
