#pragma once

#include "AudioSystem.h"
#include "Clock.h"

#include <deque>
#include <set>

// A sound server the test scripts: it sets the snapshot, sees every write, answers the writes when
// told, and plays WAV files (or plain samples) into the recordings of a source.
class FakeAudioSystem final : public AudioSystem
{
public:
    struct Write
    {
        QString source;
        std::optional<bool> mute;          // a mute write
        std::optional<std::vector<float>> volumes; // a volume write
        bool sink = false;                  // the write was to an output
    };

    explicit FakeAudioSystem(const Clock &clock) : m_clock(clock) {}
    ~FakeAudioSystem() override;

    QString reason;               // makes it unavailable
    std::set<QString> failing;    // writes to these sources fail and change nothing
    std::vector<Write> writes;    // every write asked for, in order

    const AudioSnapshot &snapshot() const override { return m_snapshot; }
    // Replaces the snapshot and says so, as a server event would.
    void setSnapshot(AudioSnapshot snapshot);
    // Changes the snapshot in place and says so.
    void update(const std::function<void(AudioSnapshot &)> &change);
    // A non-monitor source with one or two channels at the given volume, unmuted.
    static AudioSource microphone(const QString &name, float volume = 1.0f, int channels = 1);
    // The monitor of an output, as a source.
    static AudioSource monitor(const QString &name, int channels = 1);

    // Writes change the snapshot at once (unless the source is failing or absent); their answers
    // wait for answerWrites().
    void setSourceMute(const QString &name, bool mute, Done done = {}) override;
    void setSourceVolumes(const QString &name, const std::vector<float> &volumes, Done done = {}) override;
    // Changes the default output's mute when `name` is the default output and its mute is known.
    void setSinkMute(const QString &name, bool mute, Done done = {}) override;
    int pendingAnswers() const { return int(m_answers.size()); }
    void answerWrites();

    // A recording gets the source's format unless the request names one (what clients play: two
    // channels); a source (or all the clients) not in the snapshot gives nothing, as on a real server.
    std::unique_ptr<AudioCapture> capture(const CaptureRequest &request, AudioCapture::Frames onFrames,
                                          std::function<void()> onStopped = {}) override;
    // Recordings running on `source` (empty: the default output's monitor).
    int captureCount(const QString &source) const;
    // Delivers the file's sound, converted to each recording's format, in pieces of
    // `bufferFrames` of the recording, on the calling thread; every piece is heard "now".
    // False when the file cannot be read.
    bool play(const QString &source, const QString &wavPath);
    // Delivers interleaved samples as they are.
    void feed(const QString &source, std::span<const float> interleaved);
    // Every recording of `source` ends by itself.
    void endCaptures(const QString &source);
    // Recordings of what `client` plays, and samples it plays into them (as they are).
    int playbackCaptureCount(quint32 client) const;
    void feedPlayback(quint32 client, std::span<const float> interleaved);

    QString unavailableReason() const override { return reason; }

private:
    class FakeCapture;
    void write(Write write, Done done);
    QString resolved(const QString &source) const;

    const Clock &m_clock;
    AudioSnapshot m_snapshot;
    std::deque<std::pair<Done, bool>> m_answers;
    std::vector<FakeCapture *> m_captures;
};
