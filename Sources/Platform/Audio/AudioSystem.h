#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// One input of the sound server: a microphone, a line input, or the monitor of an output.
struct AudioSource
{
    QString name;           // the device UID: the server's name for it, the same after a restart
    QString description;    // the name the desktop shows
    bool isMonitor = false; // carries what an output plays; never counts as an input device
    bool mute = false;
    std::vector<float> volumes; // one per channel; 1.0 is the server's normal volume, 0 silent
    int sampleRate = 0;
    int channels = 0;

    friend bool operator==(const AudioSource &, const AudioSource &) = default;
};

// One client of the sound server, which is one program (or one part of one) doing audio.
struct AudioProcess
{
    quint32 id = 0;    // the server's client index, fixed for the client's life
    qint64 pid = -1;   // -1 when the client does not say
    QString name;      // the name the program gives itself
    QString bundleID;  // the program's app id, else the desktop-entry id of its binary; may be empty
    QString binary;    // the program's file name, as the client reports it
    bool isRunningInput = false;  // records from an input device (not a monitor) right now
    bool isRunningOutput = false; // plays sound right now
    bool hasOutput = false;       // has a playback stream, playing or paused
    QStringList sources;          // the input devices it records from, first-seen order

    friend bool operator==(const AudioProcess &, const AudioProcess &) = default;
};

// What the sound server has now: kept up to date from the server's own events, so reading it
// costs nothing and never waits for the server.
struct AudioSnapshot
{
    bool connected = false;
    std::vector<AudioSource> sources;    // the server's order; monitors included
    std::vector<AudioProcess> processes; // the server's order
    QString defaultSource;               // empty when there is none
    QString defaultSink;
    std::optional<bool> defaultSinkMute; // the default output's mute switch; nothing when unknown
    QString defaultSinkMonitor;          // the source carrying what the default output plays

    const AudioSource *source(const QString &name) const
    {
        for (const AudioSource &candidate : sources)
            if (candidate.name == name)
                return &candidate;
        return nullptr;
    }
    // The source of that name when a microphone can be recorded from it: an input, not the
    // monitor of an output, with a known format.
    const AudioSource *microphone(const QString &name) const
    {
        const AudioSource *found = source(name);
        return found && !found->isMonitor && found->sampleRate > 0 && found->channels > 0 ? found : nullptr;
    }
    const AudioProcess *process(quint32 id) const
    {
        for (const AudioProcess &candidate : processes)
            if (candidate.id == id)
                return &candidate;
        return nullptr;
    }

    friend bool operator==(const AudioSnapshot &, const AudioSnapshot &) = default;
};

// A running recording of one source. The frames arrive on the sound server's thread, so the
// receiver must neither block nor allocate there; it copies what it needs and hands it on.
// Destroying the capture stops it: no frame arrives once the destructor has returned.
class AudioCapture
{
public:
    // Interleaved 32-bit float samples, `channels()` per frame, at `sampleRate()`.
    using Frames = std::function<void(std::span<const float> interleaved)>;

    virtual ~AudioCapture() = default;
    AudioCapture(const AudioCapture &) = delete;
    AudioCapture &operator=(const AudioCapture &) = delete;

    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    // When the last frames arrived; invalid before the first. Safe on any thread.
    QDateTime lastHeard() const
    {
        const qint64 msecs = m_lastHeard.load(std::memory_order_relaxed);
        return msecs ? QDateTime::fromMSecsSinceEpoch(msecs) : QDateTime();
    }
    // The recording ended by itself (the device went away, the server stopped). Safe on any thread.
    bool stopped() const { return m_stopped.load(std::memory_order_acquire); }

protected:
    AudioCapture(int sampleRate, int channels) : m_sampleRate(sampleRate), m_channels(channels) {}
    void heardAt(qint64 msecsSinceEpoch) noexcept { m_lastHeard.store(msecsSinceEpoch, std::memory_order_relaxed); }
    void markStopped() noexcept { m_stopped.store(true, std::memory_order_release); }

private:
    const int m_sampleRate;
    const int m_channels;
    std::atomic<qint64> m_lastHeard{0};
    std::atomic<bool> m_stopped{false};
};

// What to record, and how the frames should come.
struct CaptureRequest
{
    QString source;          // a source's name; empty: what the default output plays (its monitor)
    int sampleRate = 0;      // 0: the source's own rate; any other rate is converted by the server
    int channels = 0;        // 0: the source's own; 1 mixes the channels down
    int bufferFrames = 2048; // frames gathered before each delivery
    // When not empty, `source` is not used: what these clients play, each of their playback
    // streams recorded on its own and mixed, with the streams they open later joined as they
    // appear. Two channels at the default output's rate unless the request names others.
    std::vector<quint32> clients;
};

// The sound server: its input devices, the programs doing audio, the mute switch and volume of an
// input, and recordings. Everything here is called on the thread that made the object (the GUI
// thread), and nothing here waits for the server: writes are sent and answered later, the
// snapshot is the server's state as last reported.
class AudioSystem : public QObject
{
    Q_OBJECT

public:
    // Called on this object's thread with the server's answer: true when the change was made,
    // false when the source is gone, the server refused, or gave no answer within two seconds.
    // Not called once the audio system is destroyed.
    using Done = std::function<void(bool ok)>;

    using QObject::QObject;

    virtual const AudioSnapshot &snapshot() const = 0;

    // A write shows in the snapshot at once; when it fails, the snapshot is read from the server
    // again.
    virtual void setSourceMute(const QString &name, bool mute, Done done = {}) = 0;
    // One volume per channel of the source, on the snapshot's scale.
    virtual void setSourceVolumes(const QString &name, const std::vector<float> &volumes, Done done = {}) = 0;

    // The mute switch of an output. A backend that cannot switch outputs refuses.
    virtual void setSinkMute(const QString &name, bool mute, Done done = {})
    {
        Q_UNUSED(name);
        Q_UNUSED(mute);
        if (done)
            QMetaObject::invokeMethod(this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
    }

    // Starts recording; nothing when the source (or none of the clients) is in the snapshot, or
    // there is no server.
    // `onStopped` runs on this object's thread once if the recording ends by itself, unless the
    // capture was destroyed first.
    virtual std::unique_ptr<AudioCapture> capture(const CaptureRequest &request, AudioCapture::Frames onFrames,
                                                  std::function<void()> onStopped = {})
        = 0;

    // Why there is no sound server here; empty when there is one (or before the first answer).
    virtual QString unavailableReason() const { return {}; }

    // Whether the server has given its first answer: its state, or that none is running. Until
    // then the snapshot is empty and no reason is given; `ready()` says when that changes.
    virtual bool isReady() const { return true; }
    // Runs `then` at once when the server has answered, else once it does (while `context` lives).
    void whenReady(const QObject *context, std::function<void()> then) const
    {
        if (isReady()) {
            then();
            return;
        }
        auto once = std::make_shared<QMetaObject::Connection>();
        *once = connect(this, &AudioSystem::ready, context, [once, then = std::move(then)] {
            QObject::disconnect(*once);
            then();
        });
    }

Q_SIGNALS:
    // The snapshot changed.
    void changed();
    // The first answer came (emitted once, followed by `changed()`).
    void ready();
};
