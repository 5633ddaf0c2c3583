/*
 * Turns a device's input state into JSON and back, and reads and writes it through the sound
 * server. read() copies from the server's last snapshot, while write() sends up to two requests
 * and folds their answers into one result through a shared count. The last share of that count is
 * a queued call on the muter, so done is not called if the muter is destroyed first.
 */
#include "MuteState.h"

#include "AudioSystem.h"

#include <QJsonArray>

#include <cmath>

#include <memory>

QJsonObject MicState::toJson() const
{
    QJsonObject object;
    if (mute)
        object.insert(QStringLiteral("mute"), *mute);
    QJsonArray channels;
    for (const Channel &channel : volumes)
        channels.append(QJsonObject{{QStringLiteral("element"), qint64(channel.element)},
                                    {QStringLiteral("volume"), double(channel.volume)}});
    object.insert(QStringLiteral("volumes"), channels);
    return object;
}

std::optional<MicState> MicState::fromJson(const QJsonObject &object)
{
    MicState state;
    const QJsonValue mute = object.value(QStringLiteral("mute"));
    // A missing switch is fine, as toJson() leaves it out; a value of another type, null included,
    // rejects the whole object.
    if (mute.isBool())
        state.mute = mute.toBool();
    else if (!mute.isUndefined())
        return std::nullopt;
    const QJsonValue volumes = object.value(QStringLiteral("volumes"));
    if (!volumes.isArray())
        return std::nullopt;
    for (const QJsonValue &item : volumes.toArray()) {
        const QJsonValue element = item.toObject().value(QStringLiteral("element"));
        const QJsonValue volume = item.toObject().value(QStringLiteral("volume"));
        // The range is checked before the cast, since converting a double that does not fit in
        // quint32 is undefined. A text element becomes -1 here and 2.5 differs from its floor of
        // 2, so both are refused.
        const double whole = element.toDouble(-1);
        if (!element.isDouble() || !volume.isDouble() || whole < 0 || whole > 4294967295.0 || whole != std::floor(whole))
            return std::nullopt;
        state.volumes.push_back({quint32(whole), float(volume.toDouble())});
    }
    return state;
}

AudioSystemMuter::AudioSystemMuter(AudioSystem &audio, QObject *parent) : MicMuter(parent), m_audio(audio)
{
    connect(&m_audio, &AudioSystem::changed, this, &MicMuter::changed);
}

std::optional<MicState> AudioSystemMuter::read(const QString &uid) const
{
    const AudioSource *source = m_audio.snapshot().source(uid);
    if (!source)
        return std::nullopt;
    MicState state;
    state.mute = source->mute;
    for (size_t i = 0; i < source->volumes.size(); ++i)
        state.volumes.push_back({quint32(i + 1), source->volumes[i]});
    return state;
}

void AudioSystemMuter::write(const MicState &state, const QString &uid, Done done)
{
    // Both writes are answered; the state is written when both succeeded.
    struct Tally
    {
        int waiting = 0;
        bool ok = true;
        Done done;
    };
    auto tally = std::make_shared<Tally>();
    tally->done = std::move(done);
    // With a mute and volumes the count goes from 1 up to 3 and drops by one with each answer;
    // done runs once, at 0, and gets false if one of the answers was false.
    const auto answer = [tally](bool ok) {
        tally->ok = tally->ok && ok;
        if (--tally->waiting == 0 && tally->done)
            tally->done(tally->ok);
    };

    const AudioSource *source = m_audio.snapshot().source(uid);
    std::optional<std::vector<float>> volumes;
    bool known = true;
    if (!state.volumes.empty()) {
        if (source) {
            // Starting from the current volumes keeps the channels the state does not name.
            // Entries apply in order: on a two-channel device, element 0 at 1.0 followed by
            // element 2 at 0.3 gives 1.0 and 0.3.
            volumes = source->volumes;
            for (const MicState::Channel &channel : state.volumes) {
                if (channel.element == 0)
                    std::fill(volumes->begin(), volumes->end(), channel.volume);
                else if (channel.element <= volumes->size())
                    (*volumes)[channel.element - 1] = channel.volume;
                else
                    known = false; // a channel this device does not have
            }
        } else {
            known = false;
        }
    }

    tally->waiting = 1; // held until every write is asked for, so no answer comes too early
    if (state.mute) {
        ++tally->waiting;
        m_audio.setSourceMute(uid, *state.mute, answer);
    }
    if (volumes) {
        ++tally->waiting;
        m_audio.setSourceVolumes(uid, *volumes, answer);
    }
    // The last share is answered later too, never inside this call.
    QMetaObject::invokeMethod(this, [answer, ok = known && source != nullptr] { answer(ok); }, Qt::QueuedConnection);
}
