#pragma once

#include <deque>
#include <span>

// Tells whether the loudest moment of a stretch of what the classifier heard came out of the
// loudspeakers. During a call on loudspeakers the echo canceller takes most of the other side's
// sound out of the microphone's, but not all of it: a cough or a bark of theirs reaches frequencies
// their voice never taught the canceller, and what the loudspeaker distorts at their loudest stays;
// the classifier names what is left. The canceller knows how much it took out of each moment:
// where no more was left at the loudest moment than was taken out there, the sound was the other
// side's, not one of the room. A sound of the room (the user's cough) stands over the echo at its
// loudest.
//
// Fed in stream order with what the classifier hears; times are seconds from the first sample.
class PlayedLoudest
{
public:
    // What was taken out at the loudest moment must be at least this many times what was left there.
    static constexpr double echoOverLeft = 1.0;

    explicit PlayedLoudest(double sampleRate);

    // What the classifier hears next, and what the canceller took out of each of those samples
    // (as long, or empty when nothing was).
    void add(std::span<const float> heard, std::span<const float> echo);
    // Whether the loudest 10 ms between `start` and `end` was the echo of what the computer played.
    bool at(double start, double end) const;

private:
    struct Moment
    {
        double left = 0;
        double echo = 0;
    };

    double m_sampleRate;
    int m_momentLength;
    long long m_first = 0; // the moment m_moments begins with
    std::deque<Moment> m_moments;
    Moment m_filling;
    int m_filled = 0;
};
