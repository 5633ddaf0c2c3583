/*
 * Exercises PulseAudioSystem against a running sound server and compares its snapshot with what
 * pactl reports and with the sound that recordings deliver. The fixture brings a microphone of its
 * own, a folder holding one desktop entry, and the client programs it starts, which share that
 * microphone and are killed in TearDown. Answers come through the event loop, so a test asks,
 * waits with waitFor until a condition holds, and then reads the state. Sound blocks arrive on
 * another thread, hence the atomic counters. The tests without a server point PULSE_SERVER at a
 * missing or silent socket instead.
 */
#include "PulseAudioSystem.h"
#include "QtPrinters.h"
#include "TestMicrophone.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The test session's sound server, with a microphone of the test's own.
class PulseAudioSystemTest : public ::testing::Test
{
protected:
    // A skip here leaves the test body out, but TearDown still runs, with an empty list of
    // children. The microphone member is constructed before this check, so its constructor also
    // runs on a machine without a sound server.
    void SetUp() override
    {
        if (!TestMicrophone::available())
            GTEST_SKIP() << "no sound server (run inside scripts/with-test-session)";
        ASSERT_TRUE(microphone.loaded());
        // This entry is what lets a client whose binary is pacat be known as org.example.Recorder,
        // the file's name without its ending. The file object is destroyed at the end of SetUp,
        // which flushes it to disk before a test makes an audio system over the folder.
        QFile entry(apps.filePath(u"org.example.Recorder.desktop"_s));
        entry.open(QIODevice::WriteOnly);
        entry.write("[Desktop Entry]\nType=Application\nName=Recorder\nExec=/usr/bin/pacat %U\n");
    }
    void TearDown() override
    {
        for (auto &process : children) {
            // The wait after the kill collects each process, so the clients are gone before the
            // microphone member, destroyed later with the fixture, goes away.
            process->kill();
            process->waitForFinished(30000);
        }
    }

    // Starts a client that lives until TearDown. The vector holds pointers, so the returned
    // reference stays good when later calls make the vector grow.
    QProcess &start(const QString &program, const QStringList &arguments, const QString &pulseProp = {})
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The PulseAudio client library reads PULSE_PROP and adds the properties to what the
        // client tells the server, which is how a test gives pacat an application id. An empty
        // argument leaves the inherited environment as it is.
        if (!pulseProp.isEmpty())
            environment.insert(u"PULSE_PROP"_s, pulseProp);
        process->setProcessEnvironment(environment);
        // parecord without a file name writes its samples to standard output; the null device
        // keeps them from piling up in the test's memory.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(program, arguments);
        EXPECT_TRUE(process->waitForStarted(30000));
        children.push_back(std::move(process));
        return *children.back();
    }

    // Runs one write and waits for its answer. If none comes in time the result is empty, which
    // equals neither true nor false, so a caller expecting either one fails.
    std::optional<bool> answered(const std::function<void(AudioSystem::Done)> &write)
    {
        std::optional<bool> answer;
        write([&](bool ok) { answer = ok; });
        // This tests whether an answer is there at all, so an early "false" is caught as well as
        // an early "true".
        EXPECT_FALSE(answer) << "answered inside the call";
        EXPECT_TRUE(waitFor([&] { return answer.has_value(); }));
        return answer;
    }

    // The process must be recording from the test's own microphone; the same app recording another
    // source does not count. The pointer leads into the snapshot's list, which changes as clients
    // come and go, so the tests look it up afresh for each check.
    const AudioProcess *recorderOf(const AudioSystem &audio, const QString &bundleID) const
    {
        for (const AudioProcess &process : audio.snapshot().processes)
            if (process.bundleID == bundleID && process.isRunningInput && process.sources.contains(mic))
                return &process;
        return nullptr;
    }

    static QString run(const QString &program, const QStringList &arguments) { return TestMicrophone::run(program, arguments); }
    template<typename Condition>
    static bool waitFor(Condition condition) { return TestMicrophone::waitFor(condition); }

    // The process id in the name keeps test runs side by side from sharing a device: process 1234
    // gets "qt1234". Declared first, it is built before the two names copied from it and destroyed
    // after the other members.
    TestMicrophone microphone{u"qt%1"_s.arg(QCoreApplication::applicationPid())};
    const QString mic = microphone.mic;
    const QString feed = microphone.feed;
    QTemporaryDir apps;
    std::vector<std::unique_ptr<QProcess>> children;
};

// The server's first answer comes as a signal: making the audio system never waits for it.
TEST_F(PulseAudioSystemTest, SaysWhenTheServerHasFirstAnswered)
{
    PulseAudioSystem audio({apps.path()});
    int ready = 0;
    // Connecting after the constructor is early enough, because the answer needs the event loop,
    // which has not run yet.
    QObject::connect(&audio, &AudioSystem::ready, [&] { ++ready; });
    EXPECT_FALSE(audio.isReady()) << "the answer comes on the event loop, after the constructor";
    bool ranLater = false;
    // A call handed over before the first answer is kept until the answer comes; the one further
    // down, made when the system is ready, runs inside whenReady itself.
    audio.whenReady(&audio, [&] { ranLater = true; });
    EXPECT_FALSE(ranLater);
    ASSERT_TRUE(waitFor([&] { return audio.isReady(); }));
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(ranLater);
    EXPECT_EQ(audio.unavailableReason(), QString());
    EXPECT_TRUE(audio.snapshot().connected);
    EXPECT_TRUE(audio.snapshot().source(mic)) << "the first answer carries the whole state";
    bool ranAtOnce = false;
    audio.whenReady(&audio, [&] { ranAtOnce = true; });
    EXPECT_TRUE(ranAtOnce);
}

// Takes one microphone through its whole life: seen, muted, recorded, used by other apps,
// unplugged. Mute and volume are put back before the recording, and unplugging comes last because
// the earlier steps need the device.
TEST_F(PulseAudioSystemTest, SeesTheMicrophoneMutesItAndRecordsIt)
{
    PulseAudioSystem audio({apps.path()});
    ASSERT_TRUE(waitFor([&] { return audio.isReady(); }));
    ASSERT_EQ(audio.unavailableReason(), QString());
    // A sink's monitor is a source named after it with ".monitor" added, so the feed shows up here
    // as a second source.
    ASSERT_TRUE(waitFor([&] { return audio.snapshot().source(mic) && audio.snapshot().source(feed + u".monitor"_s); }));
    EXPECT_FALSE(audio.snapshot().source(mic)->isMonitor);
    EXPECT_TRUE(audio.snapshot().source(feed + u".monitor"_s)->isMonitor);
    EXPECT_TRUE(audio.snapshot().connected);

    // Mute and unmute as the server reports them, and as the snapshot shows them at once.
    EXPECT_EQ(answered([&](auto done) { audio.setSourceMute(mic, true, done); }), true);
    // pactl asks the server from a process of its own, so this shows that the change reached the
    // server and not just the snapshot.
    EXPECT_EQ(run(u"pactl"_s, {u"get-source-mute"_s, mic}), u"Mute: yes"_s);
    EXPECT_TRUE(audio.snapshot().source(mic)->mute);
    EXPECT_EQ(answered([&](auto done) { audio.setSourceMute(mic, false, done); }), true);
    EXPECT_EQ(run(u"pactl"_s, {u"get-source-mute"_s, mic}), u"Mute: no"_s);
    // One volume for each channel, so the list takes its length from the snapshot. On the scale
    // pactl prints, 0.5 is 50%.
    const std::vector<float> half(audio.snapshot().source(mic)->volumes.size(), 0.5f);
    EXPECT_EQ(answered([&](auto done) { audio.setSourceVolumes(mic, half, done); }), true);
    EXPECT_TRUE(run(u"pactl"_s, {u"get-source-volume"_s, mic}).contains(u"50%"_s));
    const std::vector<float> normal(half.size(), 1.0f);
    // Full volume matters to the recording below. PulseAudio's scale is cubic, so 0.5 would scale
    // samples by 0.125, and a tone peaking at 0.5 would arrive at about 0.06, under the 0.1 waited
    // for.
    EXPECT_EQ(answered([&](auto done) { audio.setSourceVolumes(mic, normal, done); }), true);
    // A write the server refuses is still answered, with false, and through the same callback.
    EXPECT_EQ(answered([&](auto done) { audio.setSourceMute(u"no_such_source"_s, true, done); }), false);

    // What is played into the feed reaches a recording of the microphone.
    const QString tone = apps.filePath(u"tone.wav"_s);
    // Three seconds of a 440 Hz tone at half amplitude. QProcess::execute waits for the end and
    // gives a negative number if sox cannot be started, so a missing program fails here too.
    ASSERT_EQ(QProcess::execute(u"sox"_s, {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"1"_s, tone, u"synth"_s, u"3"_s,
                                           u"sine"_s, u"440"_s, u"vol"_s, u"0.5"_s}),
              0);
    std::atomic<float> loudest{0};
    std::atomic<qint64> samples{0};
    int stops = 0;
    // The recording asks for 16000 samples a second although the tone is made at 48000; sampleRate
    // below must give the rate asked for.
    auto capture = audio.capture({mic, 16000, 1, 800},
                                 [&](std::span<const float> frames) {
                                     float peak = loudest.load();
                                     for (float sample : frames)
                                         peak = std::max(peak, std::abs(sample));
                                     loudest.store(peak);
                                     samples += qint64(frames.size());
                                 },
                                 [&] { ++stops; });
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->sampleRate(), 16000);
    // Playback starts once the recording exists, so the short tone falls inside it.
    start(u"paplay"_s, {u"--device=%1"_s.arg(feed), tone});
    EXPECT_TRUE(waitFor([&] { return loudest.load() > 0.1f; })) << "loudest " << loudest.load();
    EXPECT_GT(samples.load(), 0);
    EXPECT_TRUE(capture->lastHeard().isValid());
    EXPECT_FALSE(capture->stopped());

    // A recording of the default output's monitor.
    auto monitor = audio.capture({}, {});
    EXPECT_NE(monitor, nullptr);

    // A call app recording the microphone, known by its app id or by its desktop entry (parecord
    // is pacat under another name).
    start(u"parecord"_s, {u"--device=%1"_s.arg(mic)}, u"application.id=us.zoom.Zoom"_s);
    // The id set through PULSE_PROP is what the snapshot shows as the bundle id.
    ASSERT_TRUE(waitFor([&] { return recorderOf(audio, u"us.zoom.Zoom"_s) != nullptr; }));
    EXPECT_GT(recorderOf(audio, u"us.zoom.Zoom"_s)->pid, 0);
    EXPECT_EQ(recorderOf(audio, u"us.zoom.Zoom"_s)->binary, u"pacat"_s);
    // Without an id property, the binary name is looked up among the desktop entries, where the
    // Exec line names pacat. The first recorder runs the same binary but keeps the id it declared.
    start(u"parecord"_s, {u"--device=%1"_s.arg(mic)});
    EXPECT_TRUE(waitFor([&] { return recorderOf(audio, u"org.example.Recorder"_s) != nullptr; }));
    // The last child is the recorder without an id; the other one goes on recording.
    children.back()->kill();
    children.back()->waitForFinished(30000);
    EXPECT_TRUE(waitFor([&] { return recorderOf(audio, u"org.example.Recorder"_s) == nullptr; }));

    // A recording whose device goes away stops, and says so once.
    microphone.unplug();
    // The stop, its callback and the source's removal may come in separate events, so they are
    // waited for together.
    EXPECT_TRUE(waitFor([&] { return capture->stopped() && stops == 1 && !audio.snapshot().source(mic); }));
}

TEST_F(PulseAudioSystemTest, MutesTheDefaultOutputAndFollowsItsSwitch)
{
    const QString before = run(u"pactl"_s, {u"get-default-sink"_s});
    run(u"pactl"_s, {u"set-default-sink"_s, feed});
    // Puts the default output back even when an ASSERT leaves the test early. Being declared
    // before the audio system, it runs after that is destroyed.
    const auto restore = qScopeGuard([&] { run(u"pactl"_s, {u"set-default-sink"_s, before}); });
    PulseAudioSystem audio({apps.path()});
    // The mute state is an optional, and here it is tested for holding a value: "not muted" passes
    // too, and the next line checks which it is.
    ASSERT_TRUE(waitFor([&] { return audio.snapshot().defaultSink == feed && audio.snapshot().defaultSinkMute; }));
    EXPECT_EQ(audio.snapshot().defaultSinkMute, false);

    EXPECT_EQ(answered([&](auto done) {
                  audio.setSinkMute(feed, true, done);
                  // Still inside the callback given to answered, before the event loop runs again,
                  // so the snapshot has to show the new state ahead of the server's answer.
                  EXPECT_EQ(audio.snapshot().defaultSinkMute, true) << "shown at once";
              }),
              true);
    EXPECT_EQ(run(u"pactl"_s, {u"get-sink-mute"_s, feed}), u"Mute: yes"_s);
    EXPECT_EQ(audio.snapshot().defaultSinkMute, true);
    // A switch flipped elsewhere shows too.
    run(u"pactl"_s, {u"set-sink-mute"_s, feed, u"0"_s});
    EXPECT_TRUE(waitFor([&] { return audio.snapshot().defaultSinkMute == false; }));
    EXPECT_EQ(answered([&](auto done) { audio.setSinkMute(u"no_such_sink"_s, true, done); }), false);
    EXPECT_EQ(audio.snapshot().defaultSinkMute, false);
}

}

namespace {

// The loudest sample and the count of samples a recording got, from the server's thread.
struct Heard
{
    std::atomic<float> loudest{0};
    std::atomic<qint64> samples{0};
    // The callback keeps a pointer to this object, so a Heard must outlive its recording. The test
    // below declares each one before the capture that uses it.
    AudioCapture::Frames receiver()
    {
        return [this](std::span<const float> frames) {
            float peak = loudest.load();
            for (float sample : frames)
                peak = std::max(peak, std::abs(sample));
            loudest.store(peak);
            samples += qint64(frames.size());
        };
    }
};

// Two clients play at the same time, one a tone and one silence, so a recording that mixed in the
// other client would be loud where it must be quiet. Both sounds last 600 seconds, so neither
// player runs out during the waits.
TEST_F(PulseAudioSystemTest, RecordsWhatOneClientPlaysAndNothingElse)
{
    PulseAudioSystem audio({apps.path()});
    ASSERT_TRUE(waitFor([&] { return audio.snapshot().source(feed + u".monitor"_s) != nullptr; }));
    const QString tone = apps.filePath(u"tone.wav"_s);
    const QString silence = apps.filePath(u"silence.wav"_s);
    ASSERT_EQ(QProcess::execute(u"sox"_s, {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, tone, u"synth"_s, u"600"_s,
                                           u"sine"_s, u"440"_s, u"vol"_s, u"0.5"_s}),
              0);
    ASSERT_EQ(QProcess::execute(u"sox"_s, {u"-n"_s, u"-r"_s, u"48000"_s, u"-c"_s, u"2"_s, silence, u"trim"_s, u"0"_s,
                                           u"600"_s}),
              0);
    start(u"paplay"_s, {tone}, u"application.id=org.example.Music"_s);
    start(u"paplay"_s, {silence}, u"application.id=org.example.Caller"_s);
    const auto player = [&](const QString &id) -> const AudioProcess * {
        for (const AudioProcess &process : audio.snapshot().processes)
            if (process.bundleID == id && process.hasOutput)
                return &process;
        return nullptr;
    };
    ASSERT_TRUE(waitFor([&] { return player(u"org.example.Music"_s) && player(u"org.example.Caller"_s); }));
    // The ids are copied out, as the pointers lead into a snapshot that goes on changing.
    const quint32 music = player(u"org.example.Music"_s)->id;
    const quint32 caller = player(u"org.example.Caller"_s)->id;

    // The caller's own sound is silence, though the output carries the music.
    Heard callerHeard;
    // The source name is left empty and the client's id picks what is recorded. Rate and channel
    // count are zero, leaving them to the audio system; the channel count comes out as 2, like the
    // files.
    auto callerCapture = audio.capture({{}, 0, 0, 1024, {caller}}, callerHeard.receiver());
    ASSERT_NE(callerCapture, nullptr);
    EXPECT_EQ(callerCapture->channels(), 2);
    Heard musicHeard;
    auto musicCapture = audio.capture({{}, 0, 0, 1024, {music}}, musicHeard.receiver());
    ASSERT_NE(musicCapture, nullptr);
    // Waiting for the caller's samples keeps the quietness check from passing on a recording that
    // got nothing. At 48000 Hz in stereo, 48000 samples are half a second.
    EXPECT_TRUE(waitFor([&] { return musicHeard.loudest.load() > 0.3f && callerHeard.samples.load() > 48000; }));
    EXPECT_LT(callerHeard.loudest.load(), 0.01f);

    // Moved to another output, the music is still heard there.
    const QString sinkInputs = run(u"pactl"_s, {u"list"_s, u"short"_s, u"sink-inputs"_s});
    // The columns are input index, sink and client, separated by tabs. With music at 42, a line
    // starting "7, 1, 42" moves input 7 to the feed. An empty line has too few fields and is
    // skipped.
    for (const QString &line : sinkInputs.split(u'\n')) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() > 2 && fields[2].toUInt() == music)
            run(u"pactl"_s, {u"move-sink-input"_s, fields[0], feed});
    }
    // Count and peak are taken afresh after the move, so sound heard before it cannot satisfy the
    // wait: it needs a new peak and another 96000 samples, one second of stereo at 48000 Hz.
    const qint64 before = musicHeard.samples.load();
    musicHeard.loudest.store(0);
    EXPECT_TRUE(waitFor([&] { return musicHeard.loudest.load() > 0.3f && musicHeard.samples.load() > before + 96000; }));

    // A client the server does not know gives no recording.
    EXPECT_EQ(audio.capture({{}, 0, 0, 1024, {999999}}, {}), nullptr);
}

}

namespace {
// A server that is missing, or that takes the connection and never says a word: either way the
// audio system is made at once and says later that there is no server.
void expectNoServer(const QByteArray &server)
{
    const QByteArray before = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", server);
    // A null value means the variable was not set, and it is then removed again rather than set to
    // nothing. The guard stands before the audio system, so the address stays in place while that
    // lives.
    const auto restore = qScopeGuard([&] { before.isNull() ? qunsetenv("PULSE_SERVER") : qputenv("PULSE_SERVER", before); });
    PulseAudioSystem audio({});
    EXPECT_FALSE(audio.isReady());
    EXPECT_EQ(audio.unavailableReason(), QString());
    bool refused = false;
    // Asked for before it is known whether there is a server. The flag starts false, so it can
    // turn true through a negative answer alone.
    audio.setSourceMute(u"anything"_s, true, [&](bool ok) { refused = !ok; });
    // Ready means that the question is settled, not that a server was found; unavailableReason
    // tells the two apart.
    ASSERT_TRUE(TestMicrophone::waitFor([&] { return audio.isReady(); }));
    EXPECT_EQ(audio.unavailableReason(), u"No sound server is running (PulseAudio, or PipeWire's PulseAudio service)."_s);
    EXPECT_FALSE(audio.snapshot().connected);
    EXPECT_EQ(audio.capture({}, [](std::span<const float>) {}), nullptr);
    EXPECT_TRUE(TestMicrophone::waitFor([&] { return refused; })) << "a write asked for meanwhile is refused";
}
}

TEST(PulseAudioSystemWithoutServer, SaysThereIsNoneWithoutWaitingForIt)
{
    QTemporaryDir dir;
    expectNoServer(QFile::encodeName(u"unix:"_s + dir.filePath(u"missing"_s)));
}

TEST(PulseAudioSystemWithoutServer, GivesUpOnAServerThatNeverAnswers)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(u"silent"_s));
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    // Nobody accepts on this socket, yet the kernel completes connections into the backlog. The
    // client therefore connects and then waits for a reply that does not come, unlike the missing
    // socket, where connecting fails.
    ASSERT_EQ(::listen(silent, 4), 0);
    // The guard's name hides the function inside this test, so the call needs the leading colons.
    const auto close = qScopeGuard([&] { ::close(silent); });
    expectNoServer("unix:" + path);
}
