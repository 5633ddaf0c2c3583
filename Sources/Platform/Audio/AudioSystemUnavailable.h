#pragma once

#include "AudioSystem.h"

// The audio system where no sound server can be reached: no devices, no programs, every write
// refused and no recording.
class AudioSystemUnavailable final : public AudioSystem
{
public:
    explicit AudioSystemUnavailable(QString reason, QObject *parent = nullptr)
        : AudioSystem(parent), m_reason(std::move(reason)) {}

    const AudioSnapshot &snapshot() const override { return m_snapshot; }
    void setSourceMute(const QString &, bool, Done done = {}) override { refuse(std::move(done)); }
    void setSourceVolumes(const QString &, const std::vector<float> &, Done done = {}) override { refuse(std::move(done)); }
    std::unique_ptr<AudioCapture> capture(const CaptureRequest &, AudioCapture::Frames,
                                          std::function<void()> = {}) override
    {
        return nullptr;
    }
    QString unavailableReason() const override { return m_reason; }

private:
    // Answered later, as a real server would, so callers never see their answer arrive before
    // the call returns.
    void refuse(Done done)
    {
        if (done)
            QMetaObject::invokeMethod(this, [done = std::move(done)] { done(false); }, Qt::QueuedConnection);
    }

    QString m_reason;
    AudioSnapshot m_snapshot;
};
