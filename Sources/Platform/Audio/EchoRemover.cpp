/*
 * Holds the microphone's samples in a queue and passes on from its front as many as the canceller
 * can finish. setPlaying() has to come before startPlayed(), as its reset drops the place set
 * there; samples still queued at a change go out with the next take().
 */
#include "EchoRemover.h"

#include <algorithm>

EchoRemover::EchoRemover(double sampleRate) : m_sampleRate(sampleRate), m_echo(sampleRate) {}

void EchoRemover::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    m_echo.reset();
    m_hasPlayed = false;
}

void EchoRemover::startPlayed(double leadSeconds)
{
    m_echo.startPlayed(leadSeconds);
}

void EchoRemover::hearPlayed(std::span<const float> played)
{
    if (!m_playing || played.empty())
        return;
    m_echo.addPlayed(played);
    m_hasPlayed = true;
}

std::span<const float> EchoRemover::take(std::span<const float> microphone)
{
    if (!isRemoving()) {
        m_echoTaken.clear();
        return microphone;
    }
    m_waiting.insert(m_waiting.end(), microphone.begin(), microphone.end());
    size_t ready = m_waiting.size();
    // At 16 kHz the limit is 8000 samples: 8001 waiting go out whole.
    if (m_hasPlayed && ready <= size_t(longestWait * m_sampleRate))
        ready = size_t(std::min<qint64>(qint64(ready), m_echo.cancellable()));
    m_cancelled.assign(m_waiting.begin(), m_waiting.begin() + qsizetype(ready));
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + qsizetype(ready));
    m_echoTaken.assign(m_cancelled.size(), 0.0f);
    if (m_hasPlayed)
        m_echo.cancel(m_cancelled, m_echoTaken);
    return m_cancelled;
}
