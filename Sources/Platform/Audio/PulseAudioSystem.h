#pragma once

#include "AudioSystem.h"

#include <QHash>

#include <memory>

// The sound server through libpulse (PulseAudio, or PipeWire's pulse server). The server is
// watched on a thread of its own (a threaded main loop); what it reports becomes the snapshot,
// which reaches this object's thread as a copy. Calls from this thread never wait for that thread:
// they leave their work in a short queue it picks up. The server is asked as the object is made,
// and its first answer (or the verdict that none runs, within two seconds) comes later: `ready()`.
//
// A program's app id is its "application.id", else the desktop entry whose Exec runs a binary of
// the name it reports, looked up in `applicationFolders`.
class PulseAudioSystem final : public AudioSystem
{
public:
    explicit PulseAudioSystem(QStringList applicationFolders, QObject *parent = nullptr);
    // The writes still on their way are answered on the server's thread, which lives on for them.
    // Only once the event loop has ended (at quit) does it wait for them, at most two seconds, so
    // that a device given back at quit is given back.
    ~PulseAudioSystem() override;

    const AudioSnapshot &snapshot() const override { return m_snapshot; }
    void setSourceMute(const QString &name, bool mute, Done done = {}) override;
    void setSourceVolumes(const QString &name, const std::vector<float> &volumes, Done done = {}) override;
    void setSinkMute(const QString &name, bool mute, Done done = {}) override;
    std::unique_ptr<AudioCapture> capture(const CaptureRequest &request, AudioCapture::Frames onFrames,
                                          std::function<void()> onStopped = {}) override;
    QString unavailableReason() const override { return m_reason; }
    bool isReady() const override { return m_ready; }

    class Core;

private:
    struct Overlay
    {
        quint64 serial = 0;
        QString source; // or the sink, for an output's mute
        std::optional<bool> mute;
        std::optional<std::vector<float>> volumes;
        bool sink = false;
    };
    void started(bool ok, AudioSnapshot first, quint64 writesSeen);
    void received(AudioSnapshot snapshot, quint64 writesSeen);
    void applyOverlay(AudioSnapshot &snapshot) const;
    void write(Overlay overlay, Done done);

    std::shared_ptr<Core> m_core;
    AudioSnapshot m_snapshot;
    QString m_reason;
    bool m_ready = false;
    quint64 m_nextSerial = 1;
    std::vector<Overlay> m_overlays; // our writes the server has not taken in yet
    QHash<quint64, Done> m_answers;
};
