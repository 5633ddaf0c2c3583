#pragma once

#include "EchoRemover.h"
#include "PlayedLoudest.h"
#include "SoundClassifier.h"
#include "SoundRules.h"

#include <functional>
#include <memory>
#include <span>

// What Sordiva makes of the microphone's sound, on its listener's analysis thread: while a call
// plays, the echo of what the computer played is taken out (see EchoRemover) and the windows whose
// loudest moment came out of the loudspeakers are marked (see PlayedLoudest); the classifier's
// verdicts become frames with every label that scored at least `leastScore`, timed at the end of
// their window. Samples held back for the played sound keep their place in the stream's time.
// Used by one thread at a time.
class SoundHearing
{
public:
    static constexpr double leastScore = 0.01;

    SoundHearing(const SoundClassifier &classifier, double sampleRate);

    bool isPlaying() const { return m_remover.isPlaying(); }
    // Whether a call plays: a change forgets what was played.
    void setPlaying(bool playing) { m_remover.setPlaying(playing); }
    // What the call played, as EchoRemover takes it.
    void startPlayed(double leadSeconds) { m_remover.startPlayed(leadSeconds); }
    void hearPlayed(std::span<const float> played) { m_remover.hearPlayed(played); }

    // The microphone's next samples; `onFrame` gets the frame of each window they complete.
    void hear(std::span<const float> samples, const std::function<void(const SoundFrame &)> &onFrame);

private:
    std::unique_ptr<SoundClassifier::Stream> m_stream;
    EchoRemover m_remover;
    PlayedLoudest m_loudest;
};
