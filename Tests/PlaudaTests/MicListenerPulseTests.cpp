#include "FeatureSoundClassifier.h"
#include "MicListener.h"
#include "PulseAudioSystem.h"
#include "SoundSet.h"
#include "TestMicrophone.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A double clap played into a microphone of the test session's sound server, made the default,
// is heard as a gesture.
TEST(MicListenerPulseTest, HearsADoubleClapPlayedIntoTheDefaultMicrophone)
{
    if (!TestMicrophone::available())
        GTEST_SKIP() << "no sound server (run inside scripts/with-test-session)";
    TestMicrophone microphone(u"tap%1"_s.arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(microphone.loaded());
    const QString before = TestMicrophone::run(u"pactl"_s, {u"get-default-source"_s});
    TestMicrophone::run(u"pactl"_s, {u"set-default-source"_s, microphone.mic});
    const auto restore = qScopeGuard([&] { TestMicrophone::run(u"pactl"_s, {u"set-default-source"_s, before}); });

    // Quiet, a clap, 0.3 s, a clap, and quiet for the detector to close the group.
    QTemporaryDir dir;
    SoundSet sounds(SoundSet::Use::Evaluation, dir.path());
    std::vector<float> audio(size_t(1.5 * SoundSet::sampleRate), 0.0f);
    for (const double onset : {1.5, 1.8}) {
        audio.resize(size_t(onset * SoundSet::sampleRate), 0.0f);
        const std::vector<float> clap = sounds.event(u"clap"_s);
        ASSERT_FALSE(clap.empty()) << qPrintable(sounds.error());
        audio.insert(audio.end(), clap.begin(), clap.end());
    }
    audio.resize(size_t(4.0 * SoundSet::sampleRate), 0.0f);
    QFile raw(dir.filePath(u"claps.raw"_s));
    ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
    raw.write(reinterpret_cast<const char *>(audio.data()), qint64(audio.size() * sizeof(float)));
    raw.close();

    PulseAudioSystem audioSystem({});
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return audioSystem.snapshot().defaultSource == microphone.mic; }));
    const FeatureSoundClassifier classifier;
    MicListener listener(audioSystem, classifier);
    std::vector<CueEvent> events;
    ASSERT_EQ(listener.start(Sensitivity::Normal, CueSound::Clap, [&](const CueEvent &event) { events.push_back(event); }),
              std::nullopt);
    EXPECT_EQ(listener.source(), microphone.mic);

    QProcess player;
    player.start(u"pacat"_s, {u"--playback"_s, u"--device=%1"_s.arg(microphone.feed), u"--format=float32le"_s,
                              u"--rate=16000"_s, u"--channels=1"_s, raw.fileName()});
    ASSERT_TRUE(player.waitForStarted(30000));
    // The group ends as a gesture or a rejection.
    const auto verdict = [&]() -> const CueEvent * {
        for (const CueEvent &event : events)
            if (!std::holds_alternative<CueTransient>(event))
                return &event;
        return nullptr;
    };
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return verdict() != nullptr; })) << events.size() << " events";
    player.waitForFinished(30000);
    const auto *rejected = std::get_if<CueRejected>(verdict());
    ASSERT_EQ(rejected, nullptr) << qPrintable(rejected->reason);
    const auto *gesture = std::get_if<CueGesture>(verdict());
    EXPECT_EQ(gesture->gesture, Gesture::Double);
    EXPECT_EQ(gesture->sound, CueSound::Clap);
    listener.stop();
}

} // namespace
