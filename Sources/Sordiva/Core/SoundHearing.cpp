/*
 * Passes the microphone's samples through echo removal, the loudness record and the classifier,
 * and hands on one frame for each verdict.
 */
#include "SoundHearing.h"

#include <cmath>

SoundHearing::SoundHearing(const SoundClassifier &classifier, double sampleRate)
    : m_stream(classifier.makeStream(sampleRate)), m_remover(sampleRate), m_loudest(sampleRate)
{
}

void SoundHearing::hear(std::span<const float> samples, const std::function<void(const SoundFrame &)> &onFrame)
{
    const std::span<const float> heard = m_remover.take(samples);
    // Has to come before analyze(): the callback there asks m_loudest about windows that these
    // very samples may complete.
    m_loudest.add(heard, m_remover.echoTaken());
    m_stream->analyze(heard.data(), qsizetype(heard.size()), [&](const SoundVerdict &verdict) {
        SoundFrame frame;
        for (const SoundScore &score : verdict.scores)
            if (score.confidence >= leastScore)
                frame.scores[score.label] = score.confidence;
        frame.time = std::isfinite(verdict.end) ? verdict.end : 0.0;
        frame.played = m_loudest.at(verdict.start, verdict.end);
        if (onFrame)
            onFrame(frame);
    });
}
