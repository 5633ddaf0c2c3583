#include "MicAnalysis.h"

#include "AnalysisThread.h"
#include "AudioSystem.h"

#include <QObject>

#include <algorithm>

namespace {
constexpr size_t ringSeconds = 4; // what may wait for the analyser before audio is dropped
}

// Lives on the GUI thread and outlives everything posted to it: the analysis thread holds it
// until it ends, and what is posted to it reaches the owner while the owner exists.
class MicAnalysis::Relay : public QObject
{
public:
    MicAnalysis *owner = nullptr; // GUI thread only

    // The recording ended by itself.
    void ended() const
    {
        if (!owner || !owner->m_capture)
            return;
        // The callback may drop the owner: call a copy, and touch nothing after.
        if (const std::function<void()> callback = owner->m_onEnded)
            callback();
    }
};

void MicAnalysis::ToGui::operator()(std::function<void()> function) const
{
    QMetaObject::invokeMethod(
        m_relay.get(),
        [target = m_relay.get(), function = std::move(function)] {
            // Not once the owner is gone: the tool's objects the function reaches may be gone too.
            if (target->owner)
                function();
        },
        Qt::QueuedConnection);
}

MicAnalysis::MicAnalysis(AudioSystem &audio) : m_audio(audio) {}

MicAnalysis::~MicAnalysis()
{
    stop();
    if (m_relay)
        m_relay->owner = nullptr;
}

QDateTime MicAnalysis::heard() const
{
    if (m_capture) {
        const QDateTime now = m_capture->lastHeard();
        if (now.isValid())
            return now;
    }
    return m_heardBefore;
}

bool MicAnalysis::start(const Recording &recording, Analyser analyser, std::function<void()> onEnded)
{
    if (m_capture)
        return true;
    if (!m_relay) {
        m_relay = std::shared_ptr<Relay>(new Relay, [](Relay *relay) { relay->deleteLater(); });
        m_relay->owner = this;
    }
    auto analysis = std::make_unique<AnalysisThread>(
        size_t(recording.sampleRate) * ringSeconds,
        [analyser = std::move(analyser), toGui = ToGui(m_relay),
         most = size_t(recording.pieceFrames)](const float *samples, size_t count) {
            const size_t step = most ? most : count;
            for (size_t at = 0; at < count; at += step)
                analyser(std::span(samples + at, std::min(count - at, step)), toGui);
        });
    AnalysisThread *sink = analysis.get();
    auto capture = m_audio.capture(
        CaptureRequest{recording.source, recording.sampleRate, 1, recording.deliveryFrames},
        [sink](std::span<const float> samples) { sink->push(samples); },
        [relay = std::weak_ptr<Relay>(m_relay)] {
            // Not from inside the server's callback: the owner may drop this capture, or itself.
            if (const auto target = relay.lock())
                QMetaObject::invokeMethod(
                    target.get(),
                    [target = target.get()] { target->ended(); }, Qt::QueuedConnection);
        });
    if (!capture)
        return false;
    m_analysis = std::move(analysis);
    m_capture = std::move(capture);
    m_onEnded = std::move(onEnded);
    return true;
}

void MicAnalysis::stop()
{
    if (m_capture) {
        const QDateTime last = m_capture->lastHeard();
        if (last.isValid())
            m_heardBefore = last;
    }
    // No samples arrive once the capture is gone, so the ring's writer is done before the thread.
    m_capture.reset();
    m_analysis.reset();
}
