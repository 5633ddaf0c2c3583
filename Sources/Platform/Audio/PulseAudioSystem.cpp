/*
 * Keeps a picture of the sound server's devices, clients and streams, changes mutes and volumes,
 * and records. The server's thread owns the maps in Core; the owner's thread holds a snapshot of
 * them. Work goes over through post() and an eventfd, results come back through toOwner() as
 * queued calls. A server event leads to an info request, its answer updates a map and arms one
 * deferred publish, which builds the next snapshot. A write shows at once as an overlay on the
 * owner's side, then as a pending value in Core until the server has answered. Recordings run on
 * the server's thread too.
 */
#include "PulseAudioSystem.h"

#include "DesktopEntry.h"
#include "FolderStamps.h"
#include "PlaybackMix.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <pulse/pulseaudio.h>

#include <sys/eventfd.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <thread>

namespace {

// A write without an answer by then is refused. waitForWrites() waits a little longer than this,
// so that the refusal still comes in its time.
constexpr pa_usec_t writeLimit = 2 * PA_USEC_PER_SEC;
// The first answer comes within milliseconds from a running server; a missing one refuses at once.
// One that has not answered by then counts as missing.
constexpr pa_usec_t firstAnswerLimit = 2 * PA_USEC_PER_SEC;

// A null list and a missing key both give a null string, so callers need only isEmpty() to fall
// back to another name.
QString proplistValue(const pa_proplist *list, const char *key)
{
    const char *value = list ? pa_proplist_gets(list, key) : nullptr;
    return value ? QString::fromUtf8(value) : QString();
}

// PA_VOLUME_NORM stands for 1.0: a raw 32768 becomes 0.5, and amplified volumes come out above 1.
std::vector<float> scalars(const pa_cvolume &volume)
{
    std::vector<float> result(volume.channels);
    for (int i = 0; i < volume.channels; ++i)
        result[size_t(i)] = float(double(volume.values[i]) / PA_VOLUME_NORM);
    return result;
}

// The way back from scalars(): 0.5 becomes 32768. Negative volumes count as 0, too large ones stop
// at PA_VOLUME_MAX, and volumes past PA_CHANNELS_MAX are left out, as the array has no room for
// them.
pa_cvolume cvolume(const std::vector<float> &volumes)
{
    pa_cvolume result;
    pa_cvolume_init(&result);
    result.channels = uint8_t(std::min<size_t>(volumes.size(), PA_CHANNELS_MAX));
    for (int i = 0; i < result.channels; ++i) {
        const double raw = std::round(double(std::max(volumes[size_t(i)], 0.0f)) * PA_VOLUME_NORM);
        result.values[i] = pa_volume_t(std::min(raw, double(PA_VOLUME_MAX)));
    }
    return result;
}

// Programs that start other programs: their name in a desktop entry's Exec says nothing of the app.
bool isLauncher(const QString &program)
{
    static const QStringList launchers = {QStringLiteral("flatpak"), QStringLiteral("env"), QStringLiteral("sh"),
                                          QStringLiteral("bash"), QStringLiteral("snap"), QStringLiteral("gtk-launch")};
    return launchers.contains(program);
}

// A recording's buffer: the server's defaults, but deliveries of `fragment` bytes.
pa_buffer_attr recordBuffer(uint32_t fragment)
{
    pa_buffer_attr attributes;
    // All bits set asks the server for its own default. The three values on the next line concern
    // playback only.
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
    attributes.fragsize = fragment;
    return attributes;
}

// Ends a recording stream and lets it go; its callbacks are not called again.
void release(pa_stream *&stream)
{
    if (!stream)
        return;
    // The callbacks go first: disconnecting changes the stream's state, and the state callbacks
    // would then work on a recording or a tap that is just being taken down.
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    const pa_stream_state_t now = pa_stream_get_state(stream);
    // A stream that was not connected yet, or has failed already, has nothing to disconnect and is
    // only let go.
    if (now == PA_STREAM_READY || now == PA_STREAM_CREATING)
        pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    // The caller's own pointer is cleared through the reference, so releasing twice does nothing
    // the second time.
    stream = nullptr;
}

} // namespace

// Everything the server thread owns. It outlives the audio system while a recording still runs.
class PulseAudioSystem::Core
{
public:
    // `reported` is what the server said last. While pendingWrites is above 0, build() shows
    // `mute` and `volumes` in its place, so that a report sent before our write took effect does
    // not make the value jump back.
    struct Source
    {
        quint32 index = PA_INVALID_INDEX;
        AudioSource reported;
        int pendingWrites = 0;
        std::optional<bool> mute;                  // our write on its way
        std::optional<std::vector<float>> volumes; // likewise
    };
    struct Client
    {
        // -1 when the client told no process id or one that is not a number.
        qint64 pid = -1;
        QString name;
        QString appId;
        QString binary;
    };
    // Used for recording streams and for playback streams. The info callbacks fill it by position,
    // so the order of the fields matters.
    struct Stream
    {
        quint32 client = PA_INVALID_INDEX;
        quint32 source = PA_INVALID_INDEX; // source outputs only
        bool corked = false;
        QString appId;
        quint32 sink = PA_INVALID_INDEX; // sink inputs only
    };
    // One recording, shared by the PulseCapture the caller holds, by m_captures and by work on its
    // way. `deliver` guards active, capture, frames and onStopped, which both threads touch;
    // stream, taps and mix belong to the server's thread. The streams' callbacks hold its bare
    // address, so it has to stay in m_captures until stopCapture() has released them.
    struct CaptureState
    {
        std::mutex deliver; // held while frames are handed over, and by the capture as it goes
        bool active = true;
        AudioCapture::Frames frames;
        std::function<void()> onStopped;
        class PulseCapture *capture = nullptr;
        pa_stream *stream = nullptr;
        QByteArray source;
        pa_sample_spec spec{};
        // In bytes, not frames.
        uint32_t fragment = 0;
        bool fixedDevice = true;
        Core *core = nullptr;

        // A recording of what clients play: a monitor stream on each of their playback streams,
        // mixed.
        struct Tap
        {
            CaptureState *state = nullptr;
            quint32 sinkInput = PA_INVALID_INDEX;
            quint32 sink = PA_INVALID_INDEX;
            pa_stream *stream = nullptr;
            quint64 lane = 0;  // its part of the mix
            bool dead = false; // its stream ended; swept on the next turn
        };
        // Empty for a plain recording of `source` through `stream`; otherwise `taps` and `mix` do
        // the work and `stream` stays null.
        std::vector<quint32> clients;
        // Held by pointer: a tap's address is its callbacks' user data and must not change when
        // the vector grows.
        std::vector<std::unique_ptr<Tap>> taps;
        std::unique_ptr<PlaybackMix> mix;
    };
    // A write on its way. startWrite() makes it and finishWrite() deletes it, so finishWrite()
    // must run exactly once for it: on refusal, on the server's answer, or when the time is up.
    struct WriteOp
    {
        Core *core = nullptr;
        quint64 serial = 0;
        QByteArray source; // or the sink, for an output's mute
        std::optional<bool> mute;
        std::optional<std::vector<float>> volumes;
        bool sink = false;
        pa_operation *operation = nullptr;
        pa_time_event *timer = nullptr;
    };

    explicit Core(QStringList folders) : m_folders(std::move(folders)) {}
    ~Core();

    // Starts the server thread and connects, without waiting: the first full report (or the
    // verdict that no server answers) reaches the owner's `started()`. False with the reason when
    // not even the thread can run.
    bool start(QString *reason);

    // Hands work to the server thread, where it runs with the loop locked.
    void post(std::function<void()> work)
    {
        {
            std::lock_guard lock(m_queueMutex);
            m_queue.push_back(std::move(work));
        }
        // The eventfd adds the ones up, so several posts may end in a single wake; onWake() takes
        // the whole queue for that reason.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
    }
    // Runs `work` on the owner's thread, if the owner still exists.
    void toOwner(std::function<void(PulseAudioSystem &)> work)
    {
        // Held until the call is queued, so setOwner(nullptr) in the owner's destructor waits for
        // it. Qt drops calls still queued for an object that is destroyed.
        std::lock_guard lock(m_ownerMutex);
        if (m_owner)
            QMetaObject::invokeMethod(
                m_owner, [owner = m_owner, work = std::move(work)] { work(*owner); }, Qt::QueuedConnection);
    }
    void setOwner(PulseAudioSystem *owner)
    {
        std::lock_guard lock(m_ownerMutex);
        m_owner = owner;
    }

    void startWrite(quint64 serial, QByteArray source, std::optional<bool> mute, std::optional<std::vector<float>> volumes,
                    bool sink);
    void startCapture(const std::shared_ptr<CaptureState> &state);
    void stopCapture(const std::shared_ptr<CaptureState> &state);
    void waitForWrites();

    // Counted up on the owner's thread before a write is posted and down in finishWrite(), so
    // writes still in the queue count too.
    std::atomic<int> inFlight{0};

private:
    static void onWake(pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *self);
    static void onContextState(pa_context *context, void *self);
    static void onEvent(pa_context *, pa_subscription_event_type_t type, uint32_t index, void *self);
    static void onPublish(pa_mainloop_api *, pa_defer_event *, void *self);
    static void onWriteDone(pa_context *, int success, void *op);
    static void onWriteTimeout(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *op);
    static void onReconnect(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);
    static void onFirstAnswerLimit(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *self);
    static void onStreamRead(pa_stream *stream, size_t, void *state);
    static void onStreamState(pa_stream *stream, void *state);
    static void onTapRead(pa_stream *stream, size_t, void *tap);
    static void onTapState(pa_stream *stream, void *tap);

    void connect();
    void askEverything();
    void track(pa_operation *operation, bool initial);
    void finishInitial();
    // Tells the owner, once, whether a server answered: when the first report is complete, the
    // connection failed, or (`timeUp`) the first answer's time ran out.
    void decide(bool timeUp);
    void finishWrite(WriteOp *op, bool ok);
    void refreshSource(const QByteArray &name);
    // Arms a deferred event instead of publishing at once: a burst of reports handled in one turn
    // of the loop gives one snapshot. During destruction m_publish is null and nothing is armed.
    void schedulePublish() { if (m_publish) m_api->defer_enable(m_publish, 1); }
    AudioSnapshot build();
    QString desktopIdOf(const QString &binary);
    Source *sourceNamed(const QByteArray &name);
    void stopped(CaptureState *state);
    void deliver(CaptureState *state, std::span<const float> samples);
    // A playback stream came, changed or went: the recordings of its client follow it.
    void joinPlayback(quint32 sinkInput);
    void leavePlayback(quint32 sinkInput);
    void addTap(CaptureState *state, quint32 sinkInput, quint32 sink);
    void closeTap(CaptureState::Tap &tap);
    void sweepTaps();

    QStringList m_folders;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_mainloop_api *m_api = nullptr;
    pa_context *m_context = nullptr;
    // Whether the present connection works; m_everReady stays true once a connection worked. The
    // pair tells a server that is missing from one that went away, and only the second is tried
    // again.
    bool m_ready = false;
    bool m_everReady = false;
    bool m_failed = false;
    // Requests of the first full report that are still unanswered.
    int m_initialPending = 0;
    bool m_initialDone = false;
    bool m_decided = false;
    pa_time_event *m_firstAnswerLimit = nullptr;

    int m_wakeFd = -1;
    pa_io_event *m_wakeEvent = nullptr;
    pa_defer_event *m_publish = nullptr;
    pa_time_event *m_reconnect = nullptr;
    std::mutex m_queueMutex;
    std::deque<std::function<void()>> m_queue;
    std::mutex m_ownerMutex;
    PulseAudioSystem *m_owner = nullptr;

    std::map<quint32, Source> m_sources;
    std::map<quint32, QString> m_sinkMonitors; // sink index -> its monitor source
    std::map<quint32, QString> m_sinkNames;
    std::map<quint32, bool> m_sinkMutes;
    std::map<quint32, Client> m_clients;
    std::map<quint32, Stream> m_sourceOutputs;
    std::map<quint32, Stream> m_sinkInputs;
    QString m_defaultSource;
    QString m_defaultSink;
    // The highest serial startWrite() has begun. It travels with each snapshot and tells the owner
    // which overlays Core now accounts for itself.
    quint64 m_writesSeen = 0;
    // Keeps the states alive while streams hold bare pointers to them.
    std::set<std::shared_ptr<CaptureState>> m_captures;

    // The handlers askEverything() uses for the lists, kept so that onEvent() can ask for a single
    // thing and have it handled the same way.
    pa_server_info_cb_t m_serverInfo = nullptr;
    pa_source_info_cb_t m_sourceInfo = nullptr;
    pa_sink_info_cb_t m_sinkInfo = nullptr;
    pa_client_info_cb_t m_clientInfo = nullptr;
    pa_source_output_info_cb_t m_sourceOutputInfo = nullptr;
    pa_sink_input_info_cb_t m_sinkInputInfo = nullptr;

    QHash<QString, QString> m_byBinary;   // binary name -> desktop-entry id
    FolderStamps m_folderStamps; // the folders as last indexed
    QSet<QString> m_unknownBinaries;        // binaries no entry ran at the last indexing
};

// The caller's handle on a recording. Its reference to Core keeps the server's thread running
// after the audio system is gone. It must not be destroyed from inside its own Frames callback, as
// that runs with `deliver` held, which the destructor takes.
class PulseCapture final : public AudioCapture
{
public:
    PulseCapture(std::shared_ptr<PulseAudioSystem::Core> core, std::shared_ptr<PulseAudioSystem::Core::CaptureState> state,
                 int rate, int channels)
        : AudioCapture(rate, channels), m_core(std::move(core)), m_state(std::move(state))
    {
    }
    ~PulseCapture() override
    {
        // Declared outside the locked scope: whatever the callbacks captured is destroyed after
        // the mutex is free again.
        Frames frames;
        std::function<void()> onStopped;
        {
            // A delivery under way finishes first; none starts after this.
            std::lock_guard lock(m_state->deliver);
            m_state->active = false;
            m_state->capture = nullptr;
            frames = std::move(m_state->frames);
            onStopped = std::move(m_state->onStopped);
        }
        // A bare pointer to Core is enough here: if this handle held the last reference, ~Core
        // runs the work still queued before it ends the loop.
        m_core->post([core = m_core.get(), state = m_state] { core->stopCapture(state); });
    }
    void heard(qint64 msecs) noexcept { heardAt(msecs); }
    void ended() noexcept { markStopped(); }

private:
    std::shared_ptr<PulseAudioSystem::Core> m_core;
    std::shared_ptr<PulseAudioSystem::Core::CaptureState> m_state;
};

// ---- the server thread ----

PulseAudioSystem::Core::~Core()
{
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    // Work posted but not yet run is done here, on the destroying thread, with the loop locked as
    // it would be in onWake(). The queue is swapped out first, so that its mutex is free while the
    // work runs.
    std::deque<std::function<void()>> left;
    {
        std::lock_guard lock(m_queueMutex);
        left.swap(m_queue);
    }
    for (auto &work : left)
        work();
    // A copy is walked because stopCapture() erases from m_captures.
    for (const auto &state : std::set(m_captures))
        stopCapture(state);
    // The context's last callbacks run inside its disconnect below (operations answered as failed):
    // nothing may be decided or published any more, and no event freed here may be freed again.
    m_decided = true;
    if (m_reconnect)
        m_api->time_free(std::exchange(m_reconnect, nullptr));
    if (m_firstAnswerLimit)
        m_api->time_free(std::exchange(m_firstAnswerLimit, nullptr));
    if (m_publish)
        m_api->defer_free(std::exchange(m_publish, nullptr));
    if (m_wakeEvent)
        m_api->io_free(std::exchange(m_wakeEvent, nullptr));
    if (m_context) {
        // Without this the disconnect would reach onContextState(), which takes a closed
        // connection for a lost server and sets up a reconnect.
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    // The lock is given up before the stop, which waits for the loop's thread to end, and that
    // thread needs the lock to get there. For the same reason Core may not be destroyed on that
    // thread.
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool PulseAudioSystem::Core::start(QString *reason)
{
    // Non-blocking, so that reading a counter already at 0 cannot hang the loop.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_loop = pa_threaded_mainloop_new();
    if (m_wakeFd < 0 || !m_loop) {
        *reason = QStringLiteral("The sound server cannot be reached.");
        return false;
    }
    m_api = pa_threaded_mainloop_get_api(m_loop);
    // The events are made and the connection is begun with the loop locked and its thread not yet
    // started, so no callback sees a half-built Core.
    pa_threaded_mainloop_lock(m_loop);
    m_wakeEvent = m_api->io_new(m_api, m_wakeFd, PA_IO_EVENT_INPUT, &Core::onWake, this);
    m_publish = m_api->defer_new(m_api, &Core::onPublish, this);
    // A new deferred event starts enabled; it rests until there is something to publish.
    m_api->defer_enable(m_publish, 0);
    timeval limit;
    pa_timeval_add(pa_gettimeofday(&limit), firstAnswerLimit);
    m_firstAnswerLimit = m_api->time_new(m_api, &limit, &Core::onFirstAnswerLimit, this);
    connect();
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_unlock(m_loop);
        *reason = QStringLiteral("The sound server cannot be reached.");
        return false;
    }
    pa_threaded_mainloop_unlock(m_loop);
    return true;
}

void PulseAudioSystem::Core::onFirstAnswerLimit(pa_mainloop_api *api, pa_time_event *event, const struct timeval *,
                                                void *self)
{
    auto *core = static_cast<Core *>(self);
    api->time_free(event);
    // Cleared before decide(), which would otherwise free the event a second time.
    core->m_firstAnswerLimit = nullptr;
    core->decide(true);
}

void PulseAudioSystem::Core::decide(bool timeUp)
{
    // Acts at the first of three: failure, a complete report, or the time running out. Later
    // calls, such as those after a reconnect, return here.
    if (m_decided || (!m_failed && !m_initialDone && !timeUp))
        return;
    m_decided = true;
    if (m_firstAnswerLimit) {
        m_api->time_free(m_firstAnswerLimit);
        m_firstAnswerLimit = nullptr;
    }
    // A server that connected but has not told all yet is there: the rest comes as it is told.
    const bool ok = m_everReady && !m_failed;
    // The snapshot and the serial are taken in the same step, so that the owner drops just the
    // overlays this state covers.
    toOwner([ok, first = ok ? build() : AudioSnapshot(), seen = m_writesSeen](PulseAudioSystem &owner) mutable {
        owner.started(ok, std::move(first), seen);
    });
}

void PulseAudioSystem::Core::connect()
{
    pa_proplist *props = pa_proplist_new();
    // "My App" gives "myapp" as the last part of the id.
    const QString app = QCoreApplication::applicationName().toLower().remove(u' ');
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Quillo");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID,
                     (QStringLiteral(QUILLO_BUNDLE_PREFIX ".") + (app.isEmpty() ? QStringLiteral("quillo") : app)).toUtf8().constData());
    m_context = pa_context_new_with_proplist(m_api, "Quillo", props);
    pa_proplist_free(props);
    m_ready = false;
    m_initialDone = false;
    pa_context_set_state_callback(m_context, &Core::onContextState, this);
    pa_context_set_subscribe_callback(m_context, &Core::onEvent, this);
    // With autospawn off, a server that is not running makes the connection fail instead of being
    // started by us.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // Counts as a failure for good only if no connection ever worked; after that,
        // onReconnect() looks at the context and arms another try.
        m_failed = !m_everReady;
        decide(false);
    }
}

void PulseAudioSystem::Core::onWake(pa_mainloop_api *, pa_io_event *, int fd, pa_io_event_flags_t, void *self)
{
    uint64_t count = 0;
    // Reading sets the counter back to 0; otherwise the descriptor stays readable and the loop
    // calls this again at once. It comes before the swap: work posted in between then causes one
    // more wake, while the other order could swallow the wake of work left in the queue.
    [[maybe_unused]] const ssize_t got = ::read(fd, &count, sizeof count);
    auto *core = static_cast<Core *>(self);
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(core->m_queueMutex);
        work.swap(core->m_queue);
    }
    // Run without the queue's mutex, so that an item may post more work; that waits for the next
    // wake.
    for (auto &item : work)
        item();
}

void PulseAudioSystem::Core::onContextState(pa_context *context, void *self)
{
    auto *core = static_cast<Core *>(self);
    // A late call from a context that has been replaced says nothing of the present one.
    if (context != core->m_context)
        return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        core->m_ready = true;
        core->m_everReady = true;
        // Subscribed before the lists are asked for, so that a change made while they are on their
        // way still comes as an event.
        pa_context_subscribe(context,
                             pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK
                                                    | PA_SUBSCRIPTION_MASK_CLIENT | PA_SUBSCRIPTION_MASK_SOURCE_OUTPUT
                                                    | PA_SUBSCRIPTION_MASK_SINK_INPUT | PA_SUBSCRIPTION_MASK_SERVER),
                             nullptr, nullptr);
        core->askEverything();
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        // Nothing was ever connected: the owner is told there is no server, and no retry is set
        // up.
        if (!core->m_everReady) {
            core->m_failed = true;
            core->decide(false);
            return;
        }
        // The server went away (or restarted): nothing of its state holds. Try again each second.
        core->m_ready = false;
        core->m_sources.clear();
        core->m_sinkMonitors.clear();
        core->m_sinkNames.clear();
        core->m_sinkMutes.clear();
        core->m_clients.clear();
        core->m_sourceOutputs.clear();
        core->m_sinkInputs.clear();
        core->m_defaultSource.clear();
        core->m_defaultSink.clear();
        core->schedulePublish();
        // m_captures is not changed by stopped(): the states stay until their handles are
        // destroyed and stopCapture() runs.
        for (const auto &state : core->m_captures)
            core->stopped(state.get());
        // A failed reconnect can come here twice, from the context's own callback and by hand from
        // onReconnect(); only the first arms the timer.
        if (!core->m_reconnect) {
            timeval when;
            gettimeofday(&when, nullptr);
            pa_timeval_add(&when, PA_USEC_PER_SEC);
            core->m_reconnect = core->m_api->time_new(core->m_api, &when, &Core::onReconnect, core);
        }
        break;
    }
    default:
        break;
    }
}

void PulseAudioSystem::Core::onReconnect(pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *self)
{
    auto *core = static_cast<Core *>(self);
    api->time_free(event);
    // Forgotten before connect(), so that another failure finds no timer and arms a new one.
    core->m_reconnect = nullptr;
    if (core->m_context) {
        // The old context's callbacks are taken off first: its end is known already and must not
        // count as a second loss.
        pa_context_set_state_callback(core->m_context, nullptr, nullptr);
        pa_context_set_subscribe_callback(core->m_context, nullptr, nullptr);
        pa_context_disconnect(core->m_context);
        pa_context_unref(core->m_context);
    }
    core->connect();
    // A connection refused at once may not reach the state callback, so the failure is handled by
    // hand and the next try is set up.
    if (!core->m_context || pa_context_get_state(core->m_context) == PA_CONTEXT_FAILED)
        onContextState(core->m_context, core);
}

// Takes over the caller's reference to the operation. A null one is a request that could not be
// sent: it is skipped and not counted, so finishInitial() does not wait for it.
void PulseAudioSystem::Core::track(pa_operation *operation, bool initial)
{
    if (!operation)
        return;
    if (initial) {
        ++m_initialPending;
        pa_operation_set_state_callback(
            operation,
            [](pa_operation *op, void *self) {
                // Done and cancelled both count as answered, so a request that was given up does
                // not hold back the first report.
                if (pa_operation_get_state(op) != PA_OPERATION_RUNNING)
                    static_cast<Core *>(self)->finishInitial();
            },
            this);
    }
    // Only our reference goes; the context keeps its own until the answer has come.
    pa_operation_unref(operation);
}

void PulseAudioSystem::Core::finishInitial()
{
    // The answers come in later turns of the loop, so the count cannot reach 0 while
    // askEverything() is still adding requests.
    if (--m_initialPending == 0) {
        m_initialDone = true;
        decide(false);
    }
}

void PulseAudioSystem::Core::askEverything()
{
    m_initialPending = 0;
    // The handlers capture nothing, as the library takes plain function pointers; Core comes in as
    // the user data.
    const auto onServer = [](pa_context *, const pa_server_info *info, void *self) {
        auto *core = static_cast<Core *>(self);
        if (!info)
            return;
        core->m_defaultSource = QString::fromUtf8(info->default_source_name);
        core->m_defaultSink = QString::fromUtf8(info->default_sink_name);
        core->schedulePublish();
    };
    track(pa_context_get_server_info(m_context, onServer, this), true);
    const auto onSource = [](pa_context *, const pa_source_info *info, int eol, void *self) {
        auto *core = static_cast<Core *>(self);
        // A list's handler is called once for each entry and then once more with `eol` set and no
        // entry; on an error `eol` is negative.
        if (eol || !info)
            return;
        // Updates the entry in place or makes a new one. pendingWrites and the pending values are
        // left as they are, so a report arriving in the middle of a write does not drop them.
        Source &source = core->m_sources[info->index];
        source.index = info->index;
        source.reported.name = QString::fromUtf8(info->name);
        source.reported.description = QString::fromUtf8(info->description);
        // An output's monitor names its sink here; a real input has no such index.
        source.reported.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
        source.reported.mute = info->mute != 0;
        source.reported.volumes = scalars(info->volume);
        source.reported.sampleRate = int(info->sample_spec.rate);
        source.reported.channels = int(info->sample_spec.channels);
        core->schedulePublish();
    };
    const auto onSink = [](pa_context *, const pa_sink_info *info, int eol, void *self) {
        auto *core = static_cast<Core *>(self);
        if (eol || !info)
            return;
        core->m_sinkMonitors[info->index] = QString::fromUtf8(info->monitor_source_name);
        core->m_sinkNames[info->index] = QString::fromUtf8(info->name);
        core->m_sinkMutes[info->index] = info->mute != 0;
        core->schedulePublish();
    };
    const auto onClient = [](pa_context *, const pa_client_info *info, int eol, void *self) {
        auto *core = static_cast<Core *>(self);
        if (eol || !info)
            return;
        Client &client = core->m_clients[info->index];
        bool ok = false;
        const qint64 pid = proplistValue(info->proplist, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&ok);
        client.pid = ok ? pid : -1;
        client.name = proplistValue(info->proplist, PA_PROP_APPLICATION_NAME);
        // The name from the property list comes first, the connection's own name stands in for it.
        if (client.name.isEmpty())
            client.name = QString::fromUtf8(info->name);
        client.appId = proplistValue(info->proplist, PA_PROP_APPLICATION_ID);
        client.binary = proplistValue(info->proplist, PA_PROP_APPLICATION_PROCESS_BINARY);
        core->schedulePublish();
    };
    const auto onSourceOutput = [](pa_context *, const pa_source_output_info *info, int eol, void *self) {
        auto *core = static_cast<Core *>(self);
        if (eol || !info)
            return;
        core->m_sourceOutputs[info->index] = {info->client, info->source, info->corked != 0,
                                              proplistValue(info->proplist, PA_PROP_APPLICATION_ID)};
        core->schedulePublish();
    };
    const auto onSinkInput = [](pa_context *, const pa_sink_input_info *info, int eol, void *self) {
        auto *core = static_cast<Core *>(self);
        if (eol || !info)
            return;
        // The second field is for recording streams, so it is filled with the invalid index to
        // reach `sink` at the end.
        core->m_sinkInputs[info->index] = {info->client, PA_INVALID_INDEX, info->corked != 0,
                                           proplistValue(info->proplist, PA_PROP_APPLICATION_ID), info->sink};
        // After the entry is stored, since joinPlayback() reads it from m_sinkInputs. It also runs
        // for plain changes, such as a pause, and must then leave a working tap alone.
        core->joinPlayback(info->index);
        core->schedulePublish();
    };
    track(pa_context_get_source_info_list(m_context, onSource, this), true);
    // Asked for before the playback streams: addTap() looks up a sink's monitor by name when a
    // stream joins a recording.
    track(pa_context_get_sink_info_list(m_context, onSink, this), true);
    track(pa_context_get_client_info_list(m_context, onClient, this), true);
    track(pa_context_get_source_output_info_list(m_context, onSourceOutput, this), true);
    track(pa_context_get_sink_input_info_list(m_context, onSinkInput, this), true);
    m_serverInfo = onServer;
    m_sourceInfo = onSource;
    m_sinkInfo = onSink;
    m_clientInfo = onClient;
    m_sourceOutputInfo = onSourceOutput;
    m_sinkInputInfo = onSinkInput;
}

void PulseAudioSystem::Core::onEvent(pa_context *context, pa_subscription_event_type_t type, uint32_t index, void *self)
{
    auto *core = static_cast<Core *>(self);
    // The type packs two values, what happened and to what kind of thing; each has its own mask.
    const bool removed = (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    // A thing that went is forgotten; one that came or changed is asked for again.
    const auto follow = [&](auto &known, auto ask) {
        if (removed)
            known.erase(index);
        else
            core->track(ask(), false);
    };
    switch (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) {
    case PA_SUBSCRIPTION_EVENT_SOURCE:
        follow(core->m_sources, [&] { return pa_context_get_source_info_by_index(context, index, core->m_sourceInfo, core); });
        break;
    case PA_SUBSCRIPTION_EVENT_SINK:
        // A sink is spread over three maps; follow() erases from the one it is given, the other
        // two are cleared here.
        if (removed) {
            core->m_sinkNames.erase(index);
            core->m_sinkMutes.erase(index);
        }
        follow(core->m_sinkMonitors, [&] { return pa_context_get_sink_info_by_index(context, index, core->m_sinkInfo, core); });
        break;
    case PA_SUBSCRIPTION_EVENT_CLIENT:
        follow(core->m_clients, [&] { return pa_context_get_client_info(context, index, core->m_clientInfo, core); });
        break;
    case PA_SUBSCRIPTION_EVENT_SOURCE_OUTPUT:
        follow(core->m_sourceOutputs,
               [&] { return pa_context_get_source_output_info(context, index, core->m_sourceOutputInfo, core); });
        break;
    case PA_SUBSCRIPTION_EVENT_SINK_INPUT:
        // A new or changed playback stream reaches the recordings through its info handler; one
        // that went gives no such answer, so its taps are closed here.
        if (removed)
            core->leavePlayback(index);
        follow(core->m_sinkInputs,
               [&] { return pa_context_get_sink_input_info(context, index, core->m_sinkInputInfo, core); });
        break;
    case PA_SUBSCRIPTION_EVENT_SERVER:
        core->track(pa_context_get_server_info(context, core->m_serverInfo, core), false);
        break;
    default:
        break;
    }
    // For things that came or changed, the info handler arms the publish once the answer is there.
    if (removed)
        core->schedulePublish();
}

void PulseAudioSystem::Core::onPublish(pa_mainloop_api *api, pa_defer_event *event, void *self)
{
    auto *core = static_cast<Core *>(self);
    // A deferred event fires on each turn of the loop until it is switched off.
    api->defer_enable(event, 0);
    if (!core->m_decided)
        return; // the first answer carries the state as it is then
    core->toOwner([snapshot = core->build(), seen = core->m_writesSeen](PulseAudioSystem &owner) mutable {
        owner.received(std::move(snapshot), seen);
    });
}

AudioSnapshot PulseAudioSystem::Core::build()
{
    AudioSnapshot snapshot;
    snapshot.connected = m_ready;
    snapshot.defaultSource = m_defaultSource;
    snapshot.defaultSink = m_defaultSink;
    // The server names its default output while the maps go by index, hence the search. If the
    // sink is not known yet, the monitor stays empty and the mute unset.
    for (const auto &[index, name] : m_sinkNames)
        if (name == m_defaultSink) {
            snapshot.defaultSinkMonitor = m_sinkMonitors[index];
            if (const auto mute = m_sinkMutes.find(index); mute != m_sinkMutes.end())
                snapshot.defaultSinkMute = mute->second;
        }
    for (const auto &[index, source] : m_sources) {
        AudioSource shown = source.reported;
        // A write on its way wins over what the server last reported.
        if (source.mute)
            shown.mute = *source.mute;
        if (source.volumes)
            shown.volumes = *source.volumes;
        snapshot.sources.push_back(std::move(shown));
    }
    for (const auto &[index, client] : m_clients) {
        AudioProcess process;
        process.id = index;
        process.pid = client.pid;
        process.name = client.name;
        process.binary = client.binary;
        process.bundleID = client.appId;
        for (const auto &[streamIndex, stream] : m_sourceOutputs) {
            if (stream.client != index)
                continue;
            // Before the checks below, so that a paused stream or one on a monitor can still give
            // the id. The first stream that has one wins.
            if (process.bundleID.isEmpty())
                process.bundleID = stream.appId;
            const auto source = m_sources.find(stream.source);
            // Recording an output's monitor, or holding a paused stream, does not count as using a
            // microphone.
            if (stream.corked || source == m_sources.end() || source->second.reported.isMonitor)
                continue;
            process.isRunningInput = true;
            // Two streams of one client on the same microphone list it once.
            if (!process.sources.contains(source->second.reported.name))
                process.sources.append(source->second.reported.name);
        }
        for (const auto &[streamIndex, stream] : m_sinkInputs) {
            if (stream.client != index)
                continue;
            if (process.bundleID.isEmpty())
                process.bundleID = stream.appId;
            // Any playback stream counts here, even a paused one; isRunningOutput needs at least
            // one that is not paused.
            process.hasOutput = true;
            process.isRunningOutput = process.isRunningOutput || !stream.corked;
        }
        // The last resort, when neither the client nor its streams named an application.
        if (process.bundleID.isEmpty())
            process.bundleID = desktopIdOf(client.binary);
        snapshot.processes.push_back(std::move(process));
    }
    return snapshot;
}

QString PulseAudioSystem::Core::desktopIdOf(const QString &binary)
{
    if (binary.isEmpty())
        return {};
    // A known program is answered from the index without a look at the folders.
    if (const auto known = m_byBinary.constFind(binary); known != m_byBinary.constEnd())
        return *known;
    // Read the entries again only when a folder changed since: an app installed meanwhile is found.
    if (m_folderStamps.current(m_folders))
        return {};
    m_byBinary.clear();
    // Taken before the entries are read: a file added during the reading then still counts as a
    // change next time.
    m_folderStamps.take(m_folders);
    for (const QString &folder : m_folders) {
        const QDir dir(folder);
        for (const QString &file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
            const auto entry = DesktopEntry::read(dir.filePath(file));
            if (!entry || !entry->isApplication())
                continue;
            // The 8 characters of ".desktop" go: "editor.desktop" gives "editor".
            const QString id = file.chopped(8);
            for (const QString &key : {QStringLiteral("TryExec"), QStringLiteral("Exec")}) {
                // Compared without its folder: "/usr/bin/editor" and "editor" are the same
                // program.
                const QString program = QFileInfo(DesktopEntry::program(entry->value(key))).fileName();
                if (!program.isEmpty() && !isLauncher(program) && !m_byBinary.contains(program))
                    m_byBinary.insert(program, id); // the first folder holding a program wins
            }
        }
    }
    return m_byBinary.value(binary);
}

PulseAudioSystem::Core::Source *PulseAudioSystem::Core::sourceNamed(const QByteArray &name)
{
    const QString wanted = QString::fromUtf8(name);
    // A search through all sources, as writes name them and the map goes by index. The pointer
    // holds until that source is erased, so it must not be kept across turns of the loop.
    for (auto &[index, source] : m_sources)
        if (source.reported.name == wanted)
            return &source;
    return nullptr;
}

// Runs on the server's thread. Whatever happens below, finishWrite() ends the write: at once if it
// cannot be sent, otherwise on the answer or the timer. A sink's write carries a mute; a source's
// carries either a mute or volumes.
void PulseAudioSystem::Core::startWrite(quint64 serial, QByteArray name, std::optional<bool> mute,
                                        std::optional<std::vector<float>> volumes, bool sink)
{
    // Raised for refused writes too: snapshots carry it from now on, and the owner then drops the
    // overlay instead of laying it over the server's state for good.
    m_writesSeen = std::max(m_writesSeen, serial);
    auto *op = new WriteOp{this, serial, std::move(name), mute, std::move(volumes), sink, nullptr, nullptr};
    if (sink) {
        const auto known = std::ranges::find(m_sinkNames, QString::fromUtf8(op->source),
                                             &decltype(m_sinkNames)::value_type::second);
        if (m_ready && known != m_sinkNames.end())
            op->operation = pa_context_set_sink_mute_by_name(m_context, op->source.constData(), *mute ? 1 : 0,
                                                             &Core::onWriteDone, op);
        schedulePublish(); // the snapshot shows the write from now on, or no longer
        if (!op->operation) {
            finishWrite(op, false);
            return;
        }
        m_sinkMutes[known->first] = *mute; // until the server's report after the answer
        op->timer = pa_context_rttime_new(m_context, pa_rtclock_now() + writeLimit, &Core::onWriteTimeout, op);
        return;
    }
    Source *source = m_ready ? sourceNamed(op->source) : nullptr;
    // The count has to fit the source: one volume for a stereo source is refused. A source that
    // has gone, or a lost connection, is refused the same way.
    if (!source || (op->volumes && op->volumes->size() != size_t(source->reported.channels))) {
        finishWrite(op, false);
        return;
    }
    if (mute) {
        op->operation = pa_context_set_source_mute_by_name(m_context, op->source.constData(), *mute ? 1 : 0,
                                                           &Core::onWriteDone, op);
    } else {
        const pa_cvolume volume = cvolume(*op->volumes);
        op->operation = pa_context_set_source_volume_by_name(m_context, op->source.constData(), &volume,
                                                             &Core::onWriteDone, op);
    }
    // Checked before the pending values are set, so a request that was not sent leaves no trace on
    // the source.
    if (!op->operation) {
        finishWrite(op, false);
        return;
    }
    // A count, not a flag: with two writes to one source on their way, the first answer must not
    // bring the old value back while the second is still open.
    ++source->pendingWrites;
    if (op->mute)
        source->mute = op->mute;
    if (op->volumes)
        source->volumes = op->volumes;
    // Set on the monotonic clock, so that a change of the system's time does not shorten or
    // stretch the wait.
    op->timer = pa_context_rttime_new(m_context, pa_rtclock_now() + writeLimit, &Core::onWriteTimeout, op);
    schedulePublish();
}

void PulseAudioSystem::Core::onWriteDone(pa_context *, int success, void *data)
{
    auto *op = static_cast<WriteOp *>(data);
    op->core->finishWrite(op, success != 0);
}

void PulseAudioSystem::Core::onWriteTimeout(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *data)
{
    auto *op = static_cast<WriteOp *>(data);
    // No answer is taken after this.
    pa_operation_cancel(op->operation);
    // The cancelled operation is still referenced by `op`; finishWrite() lets it go.
    op->core->finishWrite(op, false);
}

// Ends a write in its three cases: refused before it was sent (no operation, no timer), answered,
// or out of time. The source may have gone in the meantime, so it is looked up again by name.
void PulseAudioSystem::Core::finishWrite(WriteOp *op, bool ok)
{
    if (op->timer)
        m_api->time_free(op->timer);
    if (op->operation && op->sink) {
        pa_operation_unref(op->operation);
        // What the server holds now, whatever became of the write.
        if (m_ready)
            track(pa_context_get_sink_info_by_name(m_context, op->source.constData(), m_sinkInfo, this), false);
    } else if (op->operation) {
        pa_operation_unref(op->operation);
        if (Source *source = sourceNamed(op->source)) {
            // An accepted value moves into `reported` before the pending one is cleared; otherwise
            // a snapshot built before the refreshed report arrives would show the old value for a
            // moment.
            if (ok && op->mute)
                source->reported.mute = *op->mute;
            if (ok && op->volumes)
                source->reported.volumes = *op->volumes;
            // The count can fall below 0 when a source went and came back under its name while a
            // write was open: the new entry began at 0. It is put back to 0 so that later writes
            // count right.
            if (--source->pendingWrites <= 0) {
                source->pendingWrites = 0;
                source->mute.reset();
                source->volumes.reset();
            }
        }
        // What the server holds now, whatever became of the write.
        refreshSource(op->source);
        schedulePublish();
    }
    toOwner([serial = op->serial, ok](PulseAudioSystem &owner) {
        // take() removes the callback, so it runs at most once; a write given no callback finds an
        // empty one.
        if (Done done = owner.m_answers.take(serial))
            done(ok);
    });
    delete op;
    // Comes last, as waitForWrites() may let Core go once the count is 0. If that ends Core, its
    // destructor still waits for the loop's lock, which this callback runs under.
    --inFlight;
}

void PulseAudioSystem::Core::refreshSource(const QByteArray &name)
{
    // The handler for a single source is the one used for the list, so the answer updates the map
    // and arms a publish.
    if (m_ready)
        track(pa_context_get_source_info_by_name(m_context, name.constData(), m_sourceInfo, this), false);
}

void PulseAudioSystem::Core::waitForWrites()
{
    // 100 ms more than writeLimit, so that writes the server leaves unanswered can end by their
    // own timers first. Must not run on the server's thread, which has to stay free to bring the
    // count down.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2100);
    while (inFlight.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void PulseAudioSystem::Core::startCapture(const std::shared_ptr<CaptureState> &state)
{
    {
        // The handle may have been destroyed before this work had its turn; then there is nothing
        // to start.
        std::lock_guard lock(state->deliver);
        if (!state->active)
            return;
    }
    // Before the first call of stopped(), which looks the state up in this set to tell the owner.
    m_captures.insert(state);
    if (!m_ready) {
        stopped(state.get());
        return;
    }
    if (!state->clients.empty()) {
        const int channels = state->spec.channels;
        // The fragment in bytes becomes frames again: 2048 bytes are 512 floats, or 256 stereo
        // frames. The mix belongs to the state, so its callback holds a bare pointer; a shared one
        // would keep the state alive in a circle.
        state->mix = std::make_unique<PlaybackMix>(channels, int(state->fragment / sizeof(float)) / channels,
                                                   [this, state = state.get()](std::span<const float> samples) {
                                                       deliver(state, samples);
                                                   });
        // Streams playing now are joined here, later ones by joinPlayback(). If none plays, the
        // recording stays open and silent rather than stopping.
        for (const auto &[index, stream] : m_sinkInputs)
            if (std::ranges::find(state->clients, stream.client) != state->clients.end())
                addTap(state.get(), index, stream.sink);
        return;
    }
    state->stream = pa_stream_new(m_context, "Quillo recording", &state->spec, nullptr);
    if (!state->stream) {
        stopped(state.get());
        return;
    }
    // Set before connecting, so that no change of state is missed.
    pa_stream_set_read_callback(state->stream, &Core::onStreamRead, state.get());
    pa_stream_set_state_callback(state->stream, &Core::onStreamState, state.get());
    const pa_buffer_attr attributes = recordBuffer(state->fragment);
    // The server is asked to fit the device's latency to the fragment. A source asked for by name
    // holds the recording to it: if it goes, the recording ends instead of moving to another
    // device.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (state->fixedDevice ? PA_STREAM_DONT_MOVE : 0));
    if (pa_stream_connect_record(state->stream, state->source.constData(), &attributes, flags) < 0)
        stopped(state.get());
}

// Runs with the loop locked and may run twice for one state: released streams are null and an
// absent entry is not erased. The streams are released before the taps are destroyed, as their
// callbacks point at them.
void PulseAudioSystem::Core::stopCapture(const std::shared_ptr<CaptureState> &state)
{
    release(state->stream);
    for (const auto &tap : state->taps)
        closeTap(*tap);
    state->taps.clear();
    m_captures.erase(state);
}

void PulseAudioSystem::Core::onStreamRead(pa_stream *stream, size_t, void *data)
{
    auto *state = static_cast<CaptureState *>(data);
    const int channels = state->spec.channels;
    // Takes everything that has gathered, since one call may stand for several fragments.
    while (pa_stream_readable_size(stream) > 0) {
        const void *bytes = nullptr;
        size_t length = 0;
        // No length means the buffer is empty, and then there is nothing to drop either.
        if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0)
            return;
        if (bytes) { // a hole has no data: nothing was heard there
            // Rounded down to whole frames: 5 floats of a stereo stream give 4 samples.
            const size_t samples = length / sizeof(float) / size_t(channels) * size_t(channels);
            state->core->deliver(state, std::span<const float>(static_cast<const float *>(bytes), samples));
        }
        // Needed for a hole as well, or the next peek would give the same piece again.
        pa_stream_drop(stream);
    }
}

// Both kinds of recording end here, a plain stream directly and taps through the mix. The receiver
// runs on the server's thread with the mutex held: it should be brief, as reports, writes and
// other recordings wait for it.
void PulseAudioSystem::Core::deliver(CaptureState *state, std::span<const float> samples)
{
    std::lock_guard lock(state->deliver);
    if (state->active && state->capture) {
        // The time of the last sound is noted even when the samples are empty.
        state->capture->heard(QDateTime::currentMSecsSinceEpoch());
        if (state->frames && !samples.empty())
            state->frames(samples);
    }
}

// Called for each report of a playback stream, new or changed, so it has to give the same result
// when repeated. Plain recordings have no clients and are passed over.
void PulseAudioSystem::Core::joinPlayback(quint32 sinkInput)
{
    sweepTaps();
    const Stream &playback = m_sinkInputs[sinkInput];
    for (const auto &held : m_captures) {
        CaptureState *state = held.get();
        if (std::ranges::find(state->clients, playback.client) == state->clients.end())
            continue;
        {
            std::lock_guard lock(state->deliver);
            // Also keeps out a recording refused in startCapture() before its mix was made, which
            // addTap() needs. The lock ends with this scope, before any stream is opened.
            if (!state->active || !state->capture || state->capture->stopped())
                continue; // ended with the server it ran on
        }
        const auto tap = std::ranges::find_if(state->taps, [&](const auto &t) { return t->sinkInput == sinkInput; });
        // A stream moved to another output loses its monitor stream: it gets a new one there.
        if (tap != state->taps.end() && (*tap)->sink == playback.sink && !(*tap)->dead)
            continue;
        // Reached for a tap that died or sits on the wrong output: it gives up its lane, and the
        // new tap joins with a fresh one.
        if (tap != state->taps.end()) {
            closeTap(**tap);
            state->taps.erase(tap);
        }
        addTap(state, sinkInput, playback.sink);
    }
}

void PulseAudioSystem::Core::leavePlayback(quint32 sinkInput)
{
    for (const auto &held : m_captures)
        std::erase_if(held->taps, [&](const auto &tap) {
            if (tap->sinkInput != sinkInput)
                return false;
            // Closed before it is erased: the stream's callbacks hold the tap's address.
            closeTap(*tap);
            return true;
        });
}

void PulseAudioSystem::Core::addTap(CaptureState *state, quint32 sinkInput, quint32 sink)
{
    auto tap = std::make_unique<CaptureState::Tap>();
    tap->state = state;
    tap->sinkInput = sinkInput;
    tap->sink = sink;
    // Joined before anything can fail, so that closeTap() undoes the same things on each way out;
    // it copes with a stream that is still null.
    tap->lane = state->mix->join();
    tap->stream = pa_stream_new(m_context, "Quillo recording", &state->spec, nullptr);
    // The playback stream to listen to has to be set before the recording stream is connected. A
    // failure costs this tap alone; the recording goes on with the others.
    if (!tap->stream || pa_stream_set_monitor_stream(tap->stream, sinkInput) < 0) {
        closeTap(*tap);
        return;
    }
    // The address stays good when the unique_ptr is moved into the list below.
    pa_stream_set_read_callback(tap->stream, &Core::onTapRead, tap.get());
    pa_stream_set_state_callback(tap->stream, &Core::onTapState, tap.get());
    const pa_buffer_attr attributes = recordBuffer(state->fragment);
    const auto monitor = m_sinkMonitors.find(sink);
    // If the sink's monitor is not known yet, the device is left to the server.
    const QByteArray device = monitor != m_sinkMonitors.end() ? monitor->second.toUtf8() : QByteArray();
    if (pa_stream_connect_record(tap->stream, device.isEmpty() ? nullptr : device.constData(), &attributes,
                                 pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE))
        < 0) {
        closeTap(*tap);
        return;
    }
    state->taps.push_back(std::move(tap));
}

void PulseAudioSystem::Core::closeTap(CaptureState::Tap &tap)
{
    // May come a second time, after onTapState(): the mix ignores a number it no longer has.
    tap.state->mix->leave(tap.lane);
    release(tap.stream);
}

// Goes through all recordings instead of taking a pointer to one: between the post and this call
// the tap or its whole recording may have gone.
void PulseAudioSystem::Core::sweepTaps()
{
    for (const auto &held : m_captures)
        std::erase_if(held->taps, [&](const auto &tap) {
            if (!tap->dead)
                return false;
            closeTap(*tap);
            return true;
        });
}

void PulseAudioSystem::Core::onTapRead(pa_stream *stream, size_t, void *data)
{
    auto *tap = static_cast<CaptureState::Tap *>(data);
    CaptureState *state = tap->state;
    const size_t channels = state->spec.channels;
    while (pa_stream_readable_size(stream) > 0) {
        const void *bytes = nullptr;
        size_t length = 0;
        if (pa_stream_peek(stream, &bytes, &length) < 0 || length == 0)
            return;
        // A hole does not move the lane forward, so the mix treats it like a stream that has
        // stopped sending. Data of a dead tap is read and dropped, as its lane is gone.
        if (bytes && !tap->dead)
            state->mix->add(tap->lane, std::span<const float>(static_cast<const float *>(bytes),
                                                               length / sizeof(float) / channels * channels));
        pa_stream_drop(stream);
    }
}

void PulseAudioSystem::Core::onTapState(pa_stream *stream, void *data)
{
    auto *tap = static_cast<CaptureState::Tap *>(data);
    const pa_stream_state_t now = pa_stream_get_state(stream);
    if (now != PA_STREAM_FAILED && now != PA_STREAM_TERMINATED)
        return;
    // Its playback stream went or moved; the stream is let go outside its own callback.
    tap->dead = true;
    // Left at once and not at the sweep, so that the mix stops waiting for a stream that sends
    // nothing more.
    tap->state->mix->leave(tap->lane);
    Core *core = tap->state->core;
    core->post([core] { core->sweepTaps(); });
}

void PulseAudioSystem::Core::onStreamState(pa_stream *stream, void *data)
{
    auto *state = static_cast<CaptureState *>(data);
    const pa_stream_state_t now = pa_stream_get_state(stream);
    // The stream object itself stays until the handle is destroyed and stopCapture() releases it.
    if (now == PA_STREAM_FAILED || now == PA_STREAM_TERMINATED)
        state->core->stopped(state);
}

void PulseAudioSystem::Core::stopped(CaptureState *state)
{
    {
        std::lock_guard lock(state->deliver);
        // Lets the end be told once, however many ways lead here: a failed stream, a lost server
        // or a refused start.
        if (!state->active || !state->capture || state->capture->stopped())
            return;
        state->capture->ended();
    }
    // The receiver hears of it on its own thread, if it still wants to.
    std::weak_ptr<CaptureState> weak;
    for (const auto &held : m_captures)
        if (held.get() == state)
            weak = held;
    toOwner([weak](PulseAudioSystem &) {
        const auto state = weak.lock();
        if (!state)
            return;
        std::function<void()> onStopped;
        {
            // Checked again, as the handle may have been destroyed while the call was queued. The
            // callback is copied under the lock and called without it, because it may destroy the
            // handle, and that takes the same mutex.
            std::lock_guard lock(state->deliver);
            if (state->active)
                onStopped = state->onStopped;
        }
        if (onStopped)
            onStopped();
    });
}

// ---- the owner's thread ----

PulseAudioSystem::PulseAudioSystem(QStringList applicationFolders, QObject *parent)
    : AudioSystem(parent), m_core(std::make_shared<Core>(std::move(applicationFolders)))
{
    // Before start(), as the server's thread may have something to tell as soon as it runs.
    m_core->setOwner(this);
    if (!m_core->start(&m_reason)) {
        m_core->setOwner(nullptr);
        m_core.reset();
        // No answer will come from a thread that did not start, so the question is settled here.
        m_ready = true;
    }
}

PulseAudioSystem::~PulseAudioSystem()
{
    if (!m_core)
        return;
    // From here on Core sends nothing to this object; calls already queued go with it.
    m_core->setOwner(nullptr);
    // With no write open, the member just gives up its reference. Recordings still running hold
    // their own and keep Core alive.
    if (m_core->inFlight.load() == 0)
        return;
    // At quit nothing is on screen any more, and the process must not end before the writes
    // (a microphone given back) have reached the server.
    if (QThread::currentThread()->loopLevel() == 0) {
        m_core->waitForWrites();
        return;
    }
    // While the application runs, a thread of its own keeps the server's thread for them.
    std::thread([core = std::move(m_core)] { core->waitForWrites(); }).detach();
}

// The one answer to start(). Calls to write() made before it have their overlays in m_overlays and
// their callbacks in m_answers, and both have to be carried over or refused here.
void PulseAudioSystem::started(bool ok, AudioSnapshot first, quint64 writesSeen)
{
    m_ready = true;
    if (ok) {
        std::erase_if(m_overlays, [&](const Overlay &overlay) { return overlay.serial <= writesSeen; });
        applyOverlay(first);
        m_snapshot = std::move(first);
    } else {
        m_reason = QStringLiteral("No sound server is running (PulseAudio, or PipeWire's PulseAudio service).");
        // Cut off first: as Core goes it runs the writes still queued, and their refusals must not
        // come in beside those sent below.
        m_core->setOwner(nullptr);
        m_core.reset();
        // Writes asked for before the answer are refused, as they are without a server.
        m_overlays.clear();
        for (Done &done : m_answers)
            QMetaObject::invokeMethod(this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        m_answers.clear();
        m_snapshot = {};
    }
    Q_EMIT ready();
    Q_EMIT changed();
}

void PulseAudioSystem::received(AudioSnapshot snapshot, quint64 writesSeen)
{
    // With writes 4 and 5 asked for and only 4 begun, writesSeen is 4: overlay 4 goes, since the
    // snapshot reflects that write's state, and 5 is laid over the new snapshot again.
    std::erase_if(m_overlays, [&](const Overlay &overlay) { return overlay.serial <= writesSeen; });
    applyOverlay(snapshot);
    // A write shown at once and then confirmed by the server gives an equal snapshot, and nobody
    // is told twice.
    if (snapshot == m_snapshot)
        return;
    m_snapshot = std::move(snapshot);
    Q_EMIT changed();
}

void PulseAudioSystem::applyOverlay(AudioSnapshot &snapshot) const
{
    // In the order they were asked for, so that the latest write to a device wins.
    for (const Overlay &overlay : m_overlays) {
        if (overlay.sink) {
            // The snapshot holds the mute of the default output alone; writes to other outputs
            // have nothing to show. A mute the server has not reported stays unknown.
            if (overlay.source == snapshot.defaultSink && snapshot.defaultSinkMute)
                snapshot.defaultSinkMute = overlay.mute;
            continue;
        }
        for (AudioSource &source : snapshot.sources) {
            if (source.name != overlay.source)
                continue;
            if (overlay.mute)
                source.mute = *overlay.mute;
            // A wrong number of volumes is not shown, as startWrite() will refuse it.
            if (overlay.volumes && overlay.volumes->size() == source.volumes.size())
                source.volumes = *overlay.volumes;
        }
    }
}

// The path shared by the setters: the change is shown in m_snapshot before the server knows of it,
// and taken back by a later snapshot if it is refused. The serial ties together overlay, callback
// and posted work.
void PulseAudioSystem::write(Overlay overlay, Done done)
{
    overlay.serial = m_nextSerial++;
    if (!m_core) {
        // Queued even for a refusal known at once, so that the callback does not run inside the
        // caller's own call.
        if (done)
            QMetaObject::invokeMethod(this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
        return;
    }
    if (done)
        m_answers.insert(overlay.serial, std::move(done));
    m_overlays.push_back(overlay);
    applyOverlay(m_snapshot);
    // Before the post: a destructor that runs right after must see the write and wait for it.
    ++m_core->inFlight;
    // The bare pointer is enough: Core runs what is left of its queue before it goes.
    m_core->post([core = m_core.get(), overlay] {
        core->startWrite(overlay.serial, overlay.source.toUtf8(), overlay.mute, overlay.volumes, overlay.sink);
    });
}

void PulseAudioSystem::setSourceMute(const QString &name, bool mute, Done done)
{
    // The 0 is a placeholder; write() gives the serial.
    write({0, name, mute, std::nullopt}, std::move(done));
}

void PulseAudioSystem::setSinkMute(const QString &name, bool mute, Done done)
{
    write({0, name, mute, std::nullopt, true}, std::move(done));
}

void PulseAudioSystem::setSourceVolumes(const QString &name, const std::vector<float> &volumes, Done done)
{
    write({0, name, std::nullopt, volumes}, std::move(done));
}

// Checks the request against the snapshot and returns a handle before the server has been asked
// for a stream. Null means that nothing was started; a failure after that comes through onStopped.
std::unique_ptr<AudioCapture> PulseAudioSystem::capture(const CaptureRequest &request, AudioCapture::Frames onFrames,
                                                        std::function<void()> onStopped)
{
    if (!m_core)
        return nullptr;
    const bool playback = !request.clients.empty();
    // Without a named source, or for a recording of clients, it is the default output's monitor.
    const QString name = request.source.isEmpty() || playback ? m_snapshot.defaultSinkMonitor : request.source;
    const AudioSource *source = m_snapshot.source(name);
    // A recording of clients needs at least one the snapshot knows; unknown ones beside it are
    // accepted. A plain one needs a known source, which the lines below rely on when they read its
    // channels.
    if (playback ? std::ranges::none_of(request.clients, [&](quint32 id) { return m_snapshot.process(id); }) : !source)
        return nullptr;
    auto state = std::make_shared<Core::CaptureState>();
    state->core = m_core.get();
    state->source = name.toUtf8();
    // Without a named source the recording may be moved by the server to another device.
    state->fixedDevice = !request.source.isEmpty();
    state->clients = request.clients;
    // A recording of clients can do without a known monitor and then falls back to 48000.
    const int rate = source ? source->sampleRate : 48000;
    const int channels = playback ? 2 : source->channels;
    state->spec.format = PA_SAMPLE_FLOAT32NE;
    // A rate asked for is taken as it is; the lower limit of 8000 applies to the source's own.
    state->spec.rate = uint32_t(request.sampleRate > 0 ? request.sampleRate : std::max(rate, 8000));
    state->spec.channels = uint8_t(std::clamp(request.channels > 0 ? request.channels : channels, 1, int(PA_CHANNELS_MAX)));
    // 256 stereo frames make 256 * 2 * 4 = 2048 bytes. Fewer than 64 frames are raised to 64.
    state->fragment = uint32_t(std::max(request.bufferFrames, 64)) * uint32_t(state->spec.channels) * sizeof(float);
    state->frames = std::move(onFrames);
    state->onStopped = std::move(onStopped);
    auto capture = std::make_unique<PulseCapture>(m_core, state, int(state->spec.rate), int(state->spec.channels));
    // Set before the post, whose queue mutex makes it visible to the server's thread; deliver()
    // and stopped() do nothing without it.
    state->capture = capture.get();
    m_core->post([core = m_core.get(), state] { core->startCapture(state); });
    return capture;
}
