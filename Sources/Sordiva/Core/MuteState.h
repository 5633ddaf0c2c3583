#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AudioSystem;

// The input state of one device that Sordiva changes and gives back: its mute switch and its
// volumes. Stored inside the mute markers, so a device left muted by a crash can be restored.
struct MicState
{
    struct Channel
    {
        quint32 element = 0; // 0: the whole device; 1 and up: one input channel
        float volume = 0;    // 0 silent, 1 the server's normal volume

        friend bool operator==(const Channel &, const Channel &) = default;
    };

    std::optional<bool> mute; // present when the device has a mute switch; true = muted
    std::vector<Channel> volumes;

    // {"mute": bool (left out when absent), "volumes": [{"element": n, "volume": x}, ...]}
    QJsonObject toJson() const;
    // Nothing when the object is not of that form.
    static std::optional<MicState> fromJson(const QJsonObject &object);

    friend bool operator==(const MicState &, const MicState &) = default;
};

// Reads and changes an input device's state, named by its UID. Reading answers at once from what
// the sound server last reported; a write is answered later, on the caller's thread, with true
// when everything named in the state was written.
class MicMuter : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(bool ok)>;
    using QObject::QObject;

    // Nothing when no device has that UID.
    virtual std::optional<MicState> read(const QString &uid) const = 0;
    // Writes the controls present in `state`, every one of them even when one fails. `done` is
    // never called before write() returns.
    virtual void write(const MicState &state, const QString &uid, Done done) = 0;

Q_SIGNALS:
    // What read() gives may have changed (a device came or went, or was changed by someone).
    void changed();
};

// The muter over the sound server: every source has a mute switch, and its volumes are one
// element per channel (1 to n); element 0, written, sets every channel.
class AudioSystemMuter final : public MicMuter
{
public:
    explicit AudioSystemMuter(AudioSystem &audio, QObject *parent = nullptr);

    std::optional<MicState> read(const QString &uid) const override;
    void write(const MicState &state, const QString &uid, Done done) override;

private:
    AudioSystem &m_audio;
};
