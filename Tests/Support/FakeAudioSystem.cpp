/*
 * Keeps an AudioSnapshot that tests edit, applies mute and volume writes to it at once, and queues
 * each write's result until answerWrites() hands it over. Recordings belong to whoever asked for
 * them; the system holds bare pointers in m_captures, which each FakeCapture joins in its
 * constructor and leaves in its destructor. play(), feed() and feedPlayback() pick recordings from
 * that list and push samples into their callbacks on the calling thread, stamped with the clock's
 * current time.
 */
#include "FakeAudioSystem.h"

#include "WavFile.h"

#include <algorithm>

class FakeAudioSystem::FakeCapture final : public AudioCapture
{
public:
    FakeCapture(FakeAudioSystem &owner, QString source, int rate, int channels, int bufferFrames, Frames frames,
                std::function<void()> onStopped)
        : AudioCapture(rate, channels), owner(&owner), source(std::move(source)), bufferFrames(bufferFrames),
          frames(std::move(frames)), onStopped(std::move(onStopped))
    {
        // Only a bare pointer is listed, since the caller of capture() owns the object; the
        // destructor has to take it out again.
        owner.m_captures.push_back(this);
    }
    ~FakeCapture() override
    {
        // Null once the system is gone, as a recording may outlive it; there is no list to leave
        // then.
        if (owner)
            std::erase(owner->m_captures, this);
    }

    void deliver(std::span<const float> samples, qint64 now)
    {
        if (stopped())
            return;
        // The time is noted before the receiver runs, so it is already in place during the
        // callback.
        heardAt(now);
        if (frames)
            frames(samples);
    }
    void end()
    {
        if (stopped())
            return;
        // Marked before the callback, so code run from onStopped finds the recording stopped and a
        // nested end() returns early.
        markStopped();
        if (onStopped)
            onStopped();
    }

    FakeAudioSystem *owner;
    QString source;
    std::vector<quint32> clients; // a recording of what these play; `source` is then empty
    int bufferFrames;
    Frames frames;
    std::function<void()> onStopped;
};

FakeAudioSystem::~FakeAudioSystem()
{
    // Cuts the link from the surviving recordings, whose destructors would otherwise erase from a
    // destroyed list.
    for (FakeCapture *capture : m_captures)
        capture->owner = nullptr;
}

void FakeAudioSystem::setSnapshot(AudioSnapshot snapshot)
{
    m_snapshot = std::move(snapshot);
    Q_EMIT changed();
}

void FakeAudioSystem::update(const std::function<void(AudioSnapshot &)> &change)
{
    change(m_snapshot);
    // Sent after every call, even when `change` left the snapshot as it was.
    Q_EMIT changed();
}

AudioSource FakeAudioSystem::monitor(const QString &name, int channels)
{
    AudioSource source = microphone(name, 1.0f, channels);
    source.isMonitor = true;
    return source;
}

AudioSource FakeAudioSystem::microphone(const QString &name, float volume, int channels)
{
    AudioSource source;
    source.name = name;
    source.description = name;
    // One volume per channel, all equal: volume 0.5 with 2 channels gives {0.5, 0.5}. Later volume
    // writes must match this count.
    source.volumes.assign(size_t(channels), volume);
    source.sampleRate = 48000;
    source.channels = channels;
    return source;
}

void FakeAudioSystem::setSourceMute(const QString &name, bool mute, Done done)
{
    write({name, mute, std::nullopt}, std::move(done));
}

void FakeAudioSystem::setSourceVolumes(const QString &name, const std::vector<float> &volumes, Done done)
{
    write({name, std::nullopt, volumes}, std::move(done));
}

// Does not go through write(), which searches only the snapshot's sources, while the output's mute
// is a field of the snapshot itself. The attempt is recorded first, so a refused one still shows
// up in `writes`.
void FakeAudioSystem::setSinkMute(const QString &name, bool mute, Done done)
{
    writes.push_back({name, mute, std::nullopt, true});
    const bool ok = !failing.contains(name) && name == m_snapshot.defaultSink && m_snapshot.defaultSinkMute;
    if (ok)
        m_snapshot.defaultSinkMute = mute;
    m_answers.emplace_back(std::move(done), ok);
    if (ok)
        Q_EMIT changed();
}

// Shared by the source mute and volume setters, each of which leaves the other optional empty. An
// unknown or failing source is still recorded and still gets an answer, with ok false and no
// changed() signal.
void FakeAudioSystem::write(Write write, Done done)
{
    writes.push_back(write);
    bool ok = false;
    if (!failing.contains(write.source)) {
        for (AudioSource &source : m_snapshot.sources) {
            if (source.name != write.source)
                continue;
            // Checked before any field is touched, so a refused write changes nothing: two volumes
            // for a one-channel source leave it alone and answer false.
            if (write.volumes && write.volumes->size() != source.volumes.size())
                break;
            if (write.mute)
                source.mute = *write.mute;
            if (write.volumes)
                source.volumes = *write.volumes;
            ok = true;
            break;
        }
    }
    // Queued before changed() goes out, so a listener that calls answerWrites() from the signal
    // already finds this answer.
    m_answers.emplace_back(std::move(done), ok);
    if (ok)
        Q_EMIT changed();
}

void FakeAudioSystem::answerWrites()
{
    // Answers given meanwhile wait for the next call, as they would wait for the next reply.
    std::deque<std::pair<Done, bool>> answers;
    // Swapping empties the member first, so a callback that starts another write appends to
    // m_answers and not to the deque being walked.
    answers.swap(m_answers);
    for (auto &[done, ok] : answers)
        if (done)
            done(ok);
}

QString FakeAudioSystem::resolved(const QString &source) const
{
    // An empty name means the default output's monitor, looked up at each call, so it follows
    // changes of the snapshot.
    return source.isEmpty() ? m_snapshot.defaultSinkMonitor : source;
}

// Clients take precedence: when the request lists some, its source is ignored. Both kinds return
// null when `reason` is set or their target is not in the snapshot.
std::unique_ptr<AudioCapture> FakeAudioSystem::capture(const CaptureRequest &request, AudioCapture::Frames onFrames,
                                                       std::function<void()> onStopped)
{
    if (!reason.isEmpty())
        return nullptr;
    if (!request.clients.empty()) {
        // One known client is enough; the request fails only when the snapshot has none of them.
        if (std::ranges::none_of(request.clients, [&](quint32 id) { return m_snapshot.process(id); }))
            return nullptr;
        auto capture = std::make_unique<FakeCapture>(*this, QString(), request.sampleRate > 0 ? request.sampleRate : 48000,
                                                     request.channels > 0 ? request.channels : 2,
                                                     std::max(request.bufferFrames, 1), std::move(onFrames),
                                                     std::move(onStopped));
        // A non-empty client list is what marks this kind of recording; the source functions skip
        // those that have one.
        capture->clients = request.clients;
        return capture;
    }
    const QString name = resolved(request.source);
    const AudioSource *source = m_snapshot.source(name);
    if (!source)
        return nullptr;
    // The request wins, then the source's own value, with 1 as the floor. A request of 0 on a
    // source made by microphone() gives 48000. Channels and bufferFrames also stay at 1 or more,
    // which play() needs for a piece size above zero.
    const int rate = request.sampleRate > 0 ? request.sampleRate : std::max(source->sampleRate, 1);
    const int channels = request.channels > 0 ? request.channels : std::max(source->channels, 1);
    return std::make_unique<FakeCapture>(*this, name, rate, channels, std::max(request.bufferFrames, 1),
                                         std::move(onFrames), std::move(onStopped));
}

int FakeAudioSystem::playbackCaptureCount(quint32 client) const
{
    return int(std::ranges::count_if(m_captures, [&](const FakeCapture *capture) {
        return std::ranges::find(capture->clients, client) != capture->clients.end();
    }));
}

void FakeAudioSystem::feedPlayback(quint32 client, std::span<const float> interleaved)
{
    // Walks a copy, because receivers can start or drop recordings and so change m_captures. One
    // started during the call gets nothing from it.
    const std::vector<FakeCapture *> targets = m_captures;
    for (FakeCapture *capture : targets)
        if (std::ranges::find(capture->clients, client) != capture->clients.end()
            && std::ranges::find(m_captures, capture) != m_captures.end())
            capture->deliver(interleaved, m_clock.now().toMSecsSinceEpoch());
}

int FakeAudioSystem::captureCount(const QString &source) const
{
    const QString name = resolved(source);
    // A capture counts from its construction to its destruction. Client recordings have an empty
    // source, so without the clients test they would match when the snapshot names no default
    // monitor.
    return int(std::count_if(m_captures.begin(), m_captures.end(),
                             [&](const FakeCapture *capture) { return capture->clients.empty() && capture->source == name; }));
}

bool FakeAudioSystem::play(const QString &source, const QString &wavPath)
{
    const auto wav = WavFile::read(wavPath);
    if (!wav)
        return false;
    const QString name = resolved(source);
    const std::vector<FakeCapture *> targets = m_captures; // a receiver may stop its recording
    for (FakeCapture *capture : targets) {
        if (!capture->clients.empty() || capture->source != name || std::find(m_captures.begin(), m_captures.end(), capture) == m_captures.end())
            continue;
        const WavFile sound = wav->converted(capture->sampleRate(), capture->channels());
        // Counted in samples, not frames: 480 frames of 2 channels make 960, so a sound of 2000
        // samples arrives as 960, 960 and 80.
        const size_t piece = size_t(capture->bufferFrames) * size_t(capture->channels());
        for (size_t at = 0; at < sound.samples.size(); at += piece) {
            // The receiver of the previous piece may have dropped this recording, which removes it
            // from the list; the rest of the sound is then not delivered to it.
            if (std::find(m_captures.begin(), m_captures.end(), capture) == m_captures.end())
                break;
            const size_t count = std::min(piece, sound.samples.size() - at);
            capture->deliver(std::span<const float>(sound.samples.data() + at, count),
                             m_clock.now().toMSecsSinceEpoch());
        }
    }
    return true;
}

// Hands over the whole span in one call, without the conversion and cutting that play() does, so
// the samples must already suit the recording's rate and channels.
void FakeAudioSystem::feed(const QString &source, std::span<const float> interleaved)
{
    const QString name = resolved(source);
    const std::vector<FakeCapture *> targets = m_captures;
    for (FakeCapture *capture : targets)
        if (capture->clients.empty() && capture->source == name && std::find(m_captures.begin(), m_captures.end(), capture) != m_captures.end())
            capture->deliver(interleaved, m_clock.now().toMSecsSinceEpoch());
}

void FakeAudioSystem::endCaptures(const QString &source)
{
    const QString name = resolved(source);
    const std::vector<FakeCapture *> targets = m_captures;
    for (FakeCapture *capture : targets)
        if (capture->clients.empty() && capture->source == name && std::find(m_captures.begin(), m_captures.end(), capture) != m_captures.end())
            capture->end();
}
