#include "FeatureSoundClassifier.h"
#include "MicListener.h"
#include "PlayedClaps.h"
#include "PulseAudioSystem.h"

#include <QProcess>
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
    const auto restore = microphone.madeDefault();

    QTemporaryDir dir;
    QString error;
    const QString claps = writeDoubleClap(dir.path(), error);
    ASSERT_FALSE(claps.isEmpty()) << qPrintable(error);

    PulseAudioSystem audioSystem({});
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return audioSystem.snapshot().defaultSource == microphone.mic; }));
    const FeatureSoundClassifier classifier;
    MicListener listener(audioSystem, classifier);
    std::vector<CueEvent> events;
    ASSERT_EQ(listener.start(Sensitivity::Normal, CueSound::Clap, [&](const CueEvent &event) { events.push_back(event); }),
              std::nullopt);
    EXPECT_EQ(listener.source(), microphone.mic);

    QProcess player;
    ASSERT_TRUE(playInto(player, microphone, claps));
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
