#pragma once

#include "AudioSystem.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>


// The running sum of squared samples and their count, filled on the sound server's thread once
// per buffer and emptied by the GUI thread's tick. Both sides hold the lock for a few additions.
class LevelAccumulator
{
public:
    // Squares in single precision, summed in double, then one short locked update.
    void add(std::span<const float> samples);
    // The root mean square since the last take, 0 when nothing arrived; starts over.
    float take();

private:
    std::mutex m_lock;
    double m_sum = 0;
    qint64 m_count = 0;
};

// One side's loudness for the talk meter.
class LevelSource
{
public:
    virtual ~LevelSource() = default;
    // Begins capturing; nothing when already started. The failure's text, else nothing.
    virtual std::optional<QString> start() = 0;
    // Ends capturing; safe when not started. What arrived before still counts for the next take.
    virtual void stop() = 0;
    virtual float take() = 0;
};

// The failure texts of the level sources.
namespace LevelError {
QString noMicrophone();
// "Couldn't <action> (sound server error)."
QString soundServer(const QString &action);
}

// The default input, mixed down to mono.
class MicLevel final : public LevelSource
{
public:
    explicit MicLevel(AudioSystem &audio) : m_audio(audio) {}
    ~MicLevel() override;

    std::optional<QString> start() override;
    void stop() override;
    float take() override { return m_levels->take(); }

private:
    AudioSystem &m_audio;
    std::shared_ptr<LevelAccumulator> m_levels = std::make_shared<LevelAccumulator>();
    std::unique_ptr<AudioCapture> m_capture;
};

// What the call app plays, in stereo: its own playback streams, so other programs' sound is not
// heard. While none of its processes has a playback stream, the default output's monitor stands in,
// until one of them opens one.
class CallLevel final : public LevelSource
{
public:
    CallLevel(AudioSystem &audio, std::vector<quint32> processes)
        : m_audio(audio), m_processes(std::move(processes)) {}
    ~CallLevel() override;

    const std::vector<quint32> &processes() const { return m_processes; }
    std::optional<QString> start() override;
    void stop() override;
    float take() override { return m_levels->take(); }

private:
    bool appPlays() const;
    std::unique_ptr<AudioCapture> record(bool appAlone);

    AudioSystem &m_audio;
    std::vector<quint32> m_processes;
    std::shared_ptr<LevelAccumulator> m_levels = std::make_shared<LevelAccumulator>();
    std::unique_ptr<AudioCapture> m_capture;
    QMetaObject::Connection m_watch; // while on the monitor: the app opening a playback stream
};
