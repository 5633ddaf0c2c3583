#pragma once

#include "SoundSet.h"
#include "TestMicrophone.h"

#include <QFile>
#include <QProcess>

// A double clap for a test microphone: quiet, a clap, 0.3 s, a clap, and quiet for the detector to
// close the group, written as raw 16 kHz floats into `dir`. The file's path, or empty with
// `error` set when sox failed.
inline QString writeDoubleClap(const QString &dir, QString &error)
{
    SoundSet sounds(SoundSet::Use::Evaluation, dir);
    std::vector<float> audio(size_t(1.5 * SoundSet::sampleRate), 0.0f);
    for (const double onset : {1.5, 1.8}) {
        audio.resize(size_t(onset * SoundSet::sampleRate), 0.0f);
        const std::vector<float> clap = sounds.event(QStringLiteral("clap"));
        if (clap.empty()) {
            error = sounds.error();
            return {};
        }
        audio.insert(audio.end(), clap.begin(), clap.end());
    }
    audio.resize(size_t(4.0 * SoundSet::sampleRate), 0.0f);
    QFile raw(dir + QStringLiteral("/claps.raw"));
    if (!raw.open(QIODevice::WriteOnly)) {
        error = raw.errorString();
        return {};
    }
    raw.write(reinterpret_cast<const char *>(audio.data()), qint64(audio.size() * sizeof(float)));
    return raw.fileName();
}

// Starts playing the raw file into the microphone's feed; whether it started.
inline bool playInto(QProcess &player, const TestMicrophone &microphone, const QString &file)
{
    player.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("--device=") + microphone.feed,
                                           QStringLiteral("--format=float32le"), QStringLiteral("--rate=16000"),
                                           QStringLiteral("--channels=1"), file});
    return player.waitForStarted(30000);
}
