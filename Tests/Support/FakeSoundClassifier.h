#pragma once

#include "SoundClassifier.h"

#include <deque>
#include <mutex>

// A classifier whose verdicts the test scripts: every full window of audio fed to a stream (0.5 s,
// then every 0.125 s, at the stream's own rate) takes the next scripted scores, or none when the
// script has run out. Streams share the script, so a test can script before or after a stream
// is made; the lock lets a stream run on the analysis thread while the test scripts.
class FakeSoundClassifier final : public SoundClassifier
{
public:
    QStringList labels() const override { return m_labels; }
    std::unique_ptr<Stream> makeStream(double sampleRate) const override
    {
        ++m_streamsMade;
        return std::make_unique<ScriptedStream>(*this, sampleRate);
    }
    QString unavailableReason() const override { return reason; }

    // The scores of the next windows, one entry each (labels left out score 0).
    void script(std::vector<std::vector<SoundScore>> windows)
    {
        std::lock_guard lock(m_mutex);
        for (auto &window : windows)
            m_script.push_back(std::move(window));
    }
    int streamsMade() const { return m_streamsMade; }

    QString reason;

private:
    class ScriptedStream final : public Stream
    {
    public:
        ScriptedStream(const FakeSoundClassifier &owner, double rate) : m_owner(owner), m_rate(rate) {}
        void analyze(const float *, qsizetype count, const std::function<void(const SoundVerdict &)> &verdict) override
        {
            m_fed += count;
            const auto window = qint64(m_rate * windowSeconds);
            const auto step = qint64(m_rate * stepSeconds);
            while (m_fed >= window + m_windows * step) {
                SoundVerdict v;
                v.start = double(m_windows * step) / m_rate;
                v.end = v.start + windowSeconds;
                ++m_windows;
                {
                    std::lock_guard lock(m_owner.m_mutex);
                    if (!m_owner.m_script.empty()) {
                        v.scores = std::move(m_owner.m_script.front());
                        m_owner.m_script.pop_front();
                    }
                }
                if (verdict)
                    verdict(v);
            }
        }

    private:
        const FakeSoundClassifier &m_owner;
        double m_rate;
        qint64 m_fed = 0;
        qint64 m_windows = 0;
    };

    QStringList m_labels{QStringLiteral("speech"), QStringLiteral("music"), QStringLiteral("cough"),
                         QStringLiteral("sneeze"), QStringLiteral("dog_bark"), QStringLiteral("dog"),
                         QStringLiteral("baby_crying"), QStringLiteral("door_bell"), QStringLiteral("knock"),
                         QStringLiteral("typing"), QStringLiteral("clapping"), QStringLiteral("finger_snapping")};
    mutable std::mutex m_mutex;
    mutable std::deque<std::vector<SoundScore>> m_script;
    mutable int m_streamsMade = 0;
};
