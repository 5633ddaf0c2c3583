#pragma once

#include "SoundClassifier.h"

#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// A classifier whose verdicts the test scripts: every full window of audio fed to a stream (0.5 s,
// then every 0.125 s, at the stream's own rate) takes the next scripted scores, or none when the
// script has run out. Streams share the script, so a test can script before or after a stream
// is made; the lock lets a stream run on the analysis thread while the test scripts.
class FakeSoundClassifier final : public SoundClassifier
{
public:
    static constexpr double window = 0.5;
    static constexpr double step = 0.125;

    QStringList labels() const override { return m_labels; }
    double windowSeconds() const override { return window; }
    double stepSeconds() const override { return step; }
    std::unique_ptr<Stream> makeStream(double sampleRate) const override
    {
        ++m_streamsMade;
        return std::make_unique<ScriptedStream>(m_script, sampleRate);
    }
    QString unavailableReason() const override { return reason; }

    // The scores of the next windows, one entry each (labels left out score 0).
    void script(std::vector<std::vector<SoundScore>> windows)
    {
        std::lock_guard lock(m_script->mutex);
        for (auto &window : windows)
            m_script->windows.push_back(std::move(window));
    }
    int streamsMade() const { return m_streamsMade; }
    // Every sample the streams were fed, in order.
    std::vector<float> heard() const
    {
        std::lock_guard lock(m_script->mutex);
        return m_script->heard;
    }

    QString reason;

private:
    // Shared with the streams, which may outlive the classifier as real ones do: an analysis
    // thread is never waited for and may still finish its last piece.
    struct Script
    {
        mutable std::mutex mutex;
        std::deque<std::vector<SoundScore>> windows;
        std::vector<float> heard;
    };

    class ScriptedStream final : public Stream
    {
    public:
        ScriptedStream(std::shared_ptr<Script> script, double rate) : m_script(std::move(script)), m_rate(rate) {}
        void analyze(const float *samples, qsizetype count, const std::function<void(const SoundVerdict &)> &verdict) override
        {
            {
                std::lock_guard lock(m_script->mutex);
                m_script->heard.insert(m_script->heard.end(), samples, samples + count);
            }
            m_fed += count;
            const auto windowLength = qint64(m_rate * window);
            const auto stepLength = qint64(m_rate * step);
            while (m_fed >= windowLength + m_windows * stepLength) {
                SoundVerdict v;
                v.start = double(m_windows * stepLength) / m_rate;
                v.end = v.start + window;
                ++m_windows;
                {
                    std::lock_guard lock(m_script->mutex);
                    if (!m_script->windows.empty()) {
                        v.scores = std::move(m_script->windows.front());
                        m_script->windows.pop_front();
                    }
                }
                if (verdict)
                    verdict(v);
            }
        }

    private:
        std::shared_ptr<Script> m_script;
        double m_rate;
        qint64 m_fed = 0;
        qint64 m_windows = 0;
    };

    QStringList m_labels{QStringLiteral("speech"), QStringLiteral("music"), QStringLiteral("cough"),
                         QStringLiteral("sneeze"), QStringLiteral("dog_bark"), QStringLiteral("dog"),
                         QStringLiteral("baby_crying"), QStringLiteral("door_bell"), QStringLiteral("knock"),
                         QStringLiteral("typing"), QStringLiteral("clapping"), QStringLiteral("finger_snapping")};
    std::shared_ptr<Script> m_script = std::make_shared<Script>();
    mutable int m_streamsMade = 0;
};
