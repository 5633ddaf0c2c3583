/*
 * Runs the real listener against a live sound server, with sound played by a separate process into
 * a virtual microphone, and checks the gesture that comes out. A test makes its microphone the
 * default, waits until the audio system reports that, starts the listener and then plays a file.
 * That order matters because the listener settles its source when it starts. Events gather in a
 * local vector through the callback, and the test waits on that vector until an outcome is there.
 * The second test adds a virtual output, so that the music and its echo in the microphone reach
 * the listener as two recordings.
 */
#include "Claps.h"
#include "FakeSoundClassifier.h"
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
    // The process id in the name keeps test processes that share one sound server from claiming
    // the same device.
    TestMicrophone microphone(u"tap%1"_s.arg(QCoreApplication::applicationPid()));
    ASSERT_TRUE(microphone.loaded());
    const auto restore = microphone.madeDefault();

    QTemporaryDir dir;
    QString error;
    const QString claps = writeDoubleClap(dir.path(), error);
    ASSERT_FALSE(claps.isEmpty()) << qPrintable(error);

    PulseAudioSystem audioSystem({});
    // The new default reaches the snapshot some time after it is set. Starting before that could
    // open the previous default microphone.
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
        // Transients are passed over because they announce single sounds while the group is still
        // open.
        for (const CueEvent &event : events)
            if (!std::holds_alternative<CueTransient>(event))
                return &event;
        return nullptr;
    };
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return verdict() != nullptr; })) << events.size() << " events";
    player.waitForFinished(30000);
    // The message after the assertion is evaluated only when the assertion fails, so the reason is
    // read only when there is a rejection to read it from.
    const auto *rejected = std::get_if<CueRejected>(verdict());
    ASSERT_EQ(rejected, nullptr) << qPrintable(rejected->reason);
    const auto *gesture = std::get_if<CueGesture>(verdict());
    EXPECT_EQ(gesture->gesture, Gesture::Double);
    EXPECT_EQ(gesture->sound, CueSound::Clap);
    listener.stop();
}

// Raw 16 kHz floats written into `dir`; the file's path.
QString writeRaw(const QString &dir, const QString &name, const std::vector<float> &samples)
{
    // The file has no header, just the floats in the machine's own byte order, so the player must
    // be told the format. An empty path means the file could not be opened. Leaving the function
    // closes the file, which writes out what is still buffered before a player reads it.
    QFile raw(dir + u"/"_s + name);
    if (!raw.open(QIODevice::WriteOnly))
        return {};
    raw.write(reinterpret_cast<const char *>(samples.data()), qint64(samples.size() * sizeof(float)));
    return raw.fileName();
}

// Claps that hardly stand out of music the computer plays are heard: while another app plays,
// the listener records what the default output plays beside the microphone, and the music's echo
// (played into the microphone's feed a quarter second late, through a room) is taken out. Without
// what was played, these claps are not heard at all.
TEST(MicListenerPulseTest, HearsClapsOverMusicTheDefaultOutputPlays)
{
    if (!TestMicrophone::available())
        GTEST_SKIP() << "no sound server (run inside scripts/with-test-session)";
    const qint64 pid = QCoreApplication::applicationPid();
    TestMicrophone microphone(u"tapm%1"_s.arg(pid));
    TestMicrophone speakers(u"tapo%1"_s.arg(pid)); // its feed stands in for the loudspeakers
    ASSERT_TRUE(microphone.loaded() && speakers.loaded());
    const auto restoreMicrophone = microphone.madeDefault();
    // The old default has to be asked for before the next line replaces it, or the guard would put
    // back the test's own output.
    const QString sinkBefore = TestMicrophone::run(u"pactl"_s, {u"get-default-sink"_s});
    TestMicrophone::run(u"pactl"_s, {u"set-default-sink"_s, speakers.feed});
    const auto restoreSink = qScopeGuard([&] { TestMicrophone::run(u"pactl"_s, {u"set-default-sink"_s, sinkBefore}); });

    QTemporaryDir dir;
    const std::vector<float> music = playedMusic(14.0);
    std::vector<float> heard = heardThroughTheRoom(music, 0.25);
    SoundSet sounds(SoundSet::Use::Evaluation, dir.path());
    // The claps are mixed into the echo and not into the music, so they are in the microphone's
    // recording alone. At 16000 samples a second they begin at samples 161600 and 167200, which is
    // 5600 samples or 0.35 s apart. The index is not checked, so the echo must reach past the end
    // of the second clap.
    for (const double at : {10.1, 10.45}) {
        const std::vector<float> clap = sounds.event(u"clap"_s);
        ASSERT_FALSE(clap.empty()) << qPrintable(sounds.error());
        for (size_t i = 0; i < clap.size(); ++i)
            heard[size_t(at * 16000) + i] += 0.3f * clap[i];
    }
    const QString played = writeRaw(dir.path(), u"music.raw"_s, music);
    const QString taken = writeRaw(dir.path(), u"heard.raw"_s, heard);
    ASSERT_FALSE(played.isEmpty() || taken.isEmpty());

    PulseAudioSystem audioSystem({});
    // Both defaults must have arrived: the microphone decides what is heard, the output's monitor
    // what is recorded beside it.
    ASSERT_TRUE(TestMicrophone::waitFor([&] {
        return audioSystem.snapshot().defaultSource == microphone.mic
            && audioSystem.snapshot().defaultSinkMonitor == speakers.feed + u".monitor"_s;
    }));
    FakeSoundClassifier classifier;
    // The scores are fixed in advance with music above clapping, so the classifier favours the
    // music throughout and the outcome does not hang on a real model's judgement.
    classifier.script(std::vector<std::vector<SoundScore>>(400, {{u"music"_s, 0.9}, {u"clapping"_s, 0.6}}));
    MicListener listener(audioSystem, classifier);
    std::vector<CueEvent> events;
    ASSERT_EQ(listener.start(Sensitivity::Normal, CueSound::Clap, [&](const CueEvent &event) { events.push_back(event); }),
              std::nullopt);
    listener.setMacIsPlaying(true);
    EXPECT_EQ(listener.playedSource(), speakers.feed + u".monitor"_s);

    QProcess player, room;
    // The two players start back to back because the quarter second of delay is already in the
    // samples. A pause between them would shift the echo against the music by that much more.
    ASSERT_TRUE(playInto(player, speakers, played));
    ASSERT_TRUE(playInto(room, microphone, taken));
    const auto gestures = [&] {
        return std::ranges::count_if(events, [](const CueEvent &event) { return std::holds_alternative<CueGesture>(event); });
    };
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return gestures() > 0; })) << events.size() << " events";
    player.waitForFinished(30000);
    room.waitForFinished(30000);
    // The two claps must make one double, and the music around them must not add another gesture.
    EXPECT_EQ(gestures(), 1);
    // The search cannot come back empty here, since the wait above ends the test when there is no
    // gesture.
    EXPECT_EQ(std::get<CueGesture>(*std::ranges::find_if(events, [](const CueEvent &event) {
                  return std::holds_alternative<CueGesture>(event);
              })).gesture,
              Gesture::Double);
    listener.stop();
}

} // namespace
