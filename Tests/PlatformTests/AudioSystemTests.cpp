/*
 * Checks two audio systems: one that stands in when there is no sound server, and a fake that
 * other tests can steer. In both, a write returns first and its callback answers later, from the
 * event loop in the first and on answerWrites in the second. Recordings from the fake hand their
 * frames to a callback while play runs, converted to the rate and channels that capture asked for.
 */
#include "AudioSystemUnavailable.h"
#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "WavFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A 16-bit stereo WAV whose left channel is `left` and right channel `right`, constant.
QString writeStereoWav(const QString &path, int rate, int frames, qint16 left, qint16 right)
{
    QByteArray data;
    for (int i = 0; i < frames; ++i)
        for (qint16 v : {left, right})
            data.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    const auto le32 = [](quint32 v) {
        QByteArray bytes;
        for (int shift = 0; shift < 32; shift += 8)
            bytes.append(char(v >> shift));
        return bytes;
    };
    const auto le16 = [](quint16 v) { return QByteArray(1, char(v)) + QByteArray(1, char(v >> 8)); };
    // The header is 44 bytes, of which the RIFF size counts 36 plus the data. Numbers are
    // little-endian: PCM format 1, two channels, rate * 4 bytes a second, 4 bytes a frame, 16 bits
    // a sample.
    QByteArray wav = QByteArray("RIFF") + le32(quint32(36 + data.size())) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(2)
        + le32(quint32(rate)) + le32(quint32(rate * 4)) + le16(4) + le16(16) + "data" + le32(quint32(data.size())) + data;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(wav);
    return path;
}

}

TEST(AudioSystemUnavailable, RefusesWritesLaterAndRecordsNothing)
{
    AudioSystemUnavailable audio(u"No sound server."_s);
    EXPECT_EQ(audio.unavailableReason(), u"No sound server."_s);
    EXPECT_FALSE(audio.snapshot().connected);
    std::optional<bool> answer;
    audio.setSourceMute(u"mic"_s, true, [&](bool ok) { answer = ok; });
    // Tests that the optional is still empty; after the events have run it must hold the value
    // false.
    EXPECT_FALSE(answer) << "answered before the call returned";
    QCoreApplication::processEvents();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(audio.capture({}, [](std::span<const float>) {}), nullptr);
}

TEST(FakeAudioSystem, WritesShowAtOnceAndAnswerWhenTold)
{
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioSnapshot snapshot;
    snapshot.sources = {FakeAudioSystem::microphone(u"mic"_s, 0.5f, 2)};
    audio.setSnapshot(snapshot);
    audio.failing.insert(u"broken"_s);

    std::vector<bool> answers;
    audio.setSourceMute(u"mic"_s, true, [&](bool ok) { answers.push_back(ok); });
    audio.setSourceVolumes(u"mic"_s, {0.f, 0.f}, [&](bool ok) { answers.push_back(ok); });
    audio.setSourceMute(u"gone"_s, true, [&](bool ok) { answers.push_back(ok); });
    audio.setSourceMute(u"broken"_s, true, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(audio.snapshot().source(u"mic"_s)->mute);
    EXPECT_EQ(audio.snapshot().source(u"mic"_s)->volumes, (std::vector<float>{0.f, 0.f}));
    EXPECT_TRUE(answers.empty());
    audio.answerWrites();
    // Answers come in the order of the calls. The unknown source and the one listed in failing get
    // false, yet both are among the four recorded writes.
    EXPECT_EQ(answers, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(audio.writes.size(), 4u);
}

TEST(FakeAudioSystem, PlaysWavFilesInTheRecordingsFormat)
{
    QTemporaryDir dir;
    // 3200 frames at 32 kHz last 0.1 s. The samples are 0.5 on the left and −0.25 on the right
    // once divided by 32768.
    const QString wav = writeStereoWav(dir.filePath(u"tone.wav"_s), 32000, 3200, 16384, -16384 / 2);
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioSnapshot snapshot;
    snapshot.sources = {FakeAudioSystem::microphone(u"mic"_s, 1.f, 2)};
    audio.setSnapshot(snapshot);

    size_t received = 0;
    float first = 0;
    auto capture = audio.capture({u"mic"_s, 16000, 1, 400}, [&](std::span<const float> frames) {
        if (!received)
            first = frames[0];
        received += frames.size();
    });
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->sampleRate(), 16000);
    EXPECT_FALSE(capture->lastHeard().isValid());
    ASSERT_TRUE(audio.play(u"mic"_s, wav));
    EXPECT_EQ(received, 1600u); // 0.1 s at 16 kHz, one channel
    // Mixing down to one channel averages the two sides, which gives 0.125.
    EXPECT_NEAR(first, (0.5f - 0.25f) / 2, 1e-3);
    EXPECT_EQ(capture->lastHeard(), clock.now());
    // A source that is not in the snapshot gives no recording.
    EXPECT_EQ(audio.capture({u"nowhere"_s}, {}), nullptr);
}

TEST(FakeAudioSystem, RecordingThatEndsSaysSoOnce)
{
    FakeClock clock;
    FakeAudioSystem audio(clock);
    AudioSnapshot snapshot;
    snapshot.sources = {FakeAudioSystem::microphone(u"mic"_s)};
    audio.setSnapshot(snapshot);
    int stops = 0;
    auto capture = audio.capture({u"mic"_s}, {}, [&] { ++stops; });
    audio.endCaptures(u"mic"_s);
    // The second call finds the recording already ended and must not report it again.
    audio.endCaptures(u"mic"_s);
    EXPECT_TRUE(capture->stopped());
    EXPECT_EQ(stops, 1);
    capture.reset();
    // Letting go of the handle takes the recording off the source's count.
    EXPECT_EQ(audio.captureCount(u"mic"_s), 0);
}
