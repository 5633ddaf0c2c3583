// How well the sound tools hear, on the labelled recordings in Tests/Fixtures/Sounds (remade by
// scripts/make-sound-fixtures): every file goes through the classifier each tool hears with in the
// program, from a platform made as the program makes it (Sordiva's is the platform's sound
// classifier, Tappora's the one its parts take), and each tool's own decision code. Sordiva: the
// classifier's windows become frames as its listener makes them, and a mute engine that always listens (on a fake sound server and clock) decides; a mute is
// counted when the engine begins one. Tappora: the cue pipeline (detector, classifier gate,
// pattern rules) at normal sensitivity, fed in the listener's pieces, with the another-app-plays
// switch on for the files the computer plays. Music the computer plays reaches the microphone as
// from a loudspeaker: through a small speaker's band and a cone that gives way at its loudest, a
// room's reverb, 25-700 ms late, its level swinging slowly (scripts/make-sound-fixtures); what the
// computer played is kept beside such a file, as the output's monitor records it, and the tools
// are given it as their listeners will, so that the echo canceller can take the music out (Tappora
// while another app plays; Sordiva on calls through loudspeakers, the call_* files, where the other
// side talks and coughs, rings or has a dog bark on their side). QUILLO_HEARING_NO_ECHO=1 gives
// them nothing, for the figures without. Music of the room (the music_* files) is heard with the
// switch off. Sordiva hears every other file as the microphone took it.
//
// Printed per kind: Sordiva's events muted as the right kind (recall), muted as another kind,
// missed, and false mutes per hour on the sounds it must leave alone; Tappora's doubles and triples
// found and false gestures per hour, and for each run over played music whether the echo canceller
// found the echo and how late, beside the delay the recording was made with. Goals: Sordiva under
// 1 false mute an hour on speech and music and at least 90 % of events muted as the right kind;
// Tappora at least 95 % of doubles and triples, over music too, and under 1 false gesture an hour;
// Tappora's figures are also told apart for the recordings kept out of its tuning. The figures are
// printed and kept as counters; nothing fails on them.
#include "CallDetection.h"
#include "CuePipeline.h"
#include "FakeAudioSystem.h"
#include "FakeClock.h"
#include "FakeScheduler.h"
#include "FakeSettingsStore.h"
#include "MicListener.h"
#include "MuteEngine.h"
#include "MuteState.h"
#include "PlatformLoader.h"
#include "Platform.h"
#include "PlaudaParts.h"
#include "PlayedRecording.h"
#include "SoundHearing.h"
#include "SoundListener.h"
#include "SoundSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <span>
#include <thread>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int rate = 16000;
constexpr int sordivaDelivery = 4000; // what Sordiva's listener's capture delivers at a time
// A window ends up to this long after the sound that fills it: the mute that an event causes
// begins within its span and this much after.
constexpr double lateness = 1.0;

struct Event
{
    double start = 0;
    double end = 0;
    QString kind; // a Sordiva kind, or "double", "triple", "single"
};

struct Recording
{
    QString file;
    QString kind;
    bool played = false;
    // Made as on a call through loudspeakers: the other side's voice (and maybe their own coughs,
    // dog and door bell) comes out of them, and what the computer played is kept.
    bool call = false;
    // What the computer played, sample n played when the microphone took sample n; empty when
    // not kept. The delay the recording was made with, before the loudspeaker's and the room's.
    std::vector<float> reference;
    double playedDelay = 0;
    // How the events were made: "synthetic" (from nothing), "recorded" (cut from recordings in
    // data packages), "voice" (espeak-ng's voice); held out: not looked at while the decision was made.
    QString set;
    bool heldOut = false;
    std::vector<Event> events;
    std::vector<float> samples;
    double seconds() const { return double(samples.size()) / rate; }
};

std::vector<Recording> loadSet(QString &error)
{
    const QString folder = QStringLiteral(QUILLO_FIXTURES) + u"/Sounds"_s;
    QFile file(folder + u"/manifest.json"_s);
    if (!file.open(QIODevice::ReadOnly)) {
        error = u"no manifest in "_s + folder + u" (scripts/make-sound-fixtures makes it)"_s;
        return {};
    }
    QTemporaryDir scratch;
    SoundSet decoder(SoundSet::Use::Evaluation, scratch.path());
    std::vector<Recording> set;
    for (const QJsonValue &value : QJsonDocument::fromJson(file.readAll())[u"files"_s].toArray()) {
        const QJsonObject entry = value.toObject();
        Recording recording;
        recording.file = entry[u"file"_s].toString();
        // QUILLO_HEARING_ONLY=text runs the files whose names hold the text.
        if (const QString only = qEnvironmentVariable("QUILLO_HEARING_ONLY"); !only.isEmpty() && !recording.file.contains(only))
            continue;
        recording.kind = entry[u"kind"_s].toString();
        recording.played = entry[u"played"_s].toBool();
        recording.call = entry[u"call"_s].toBool();
        recording.set = entry[u"set"_s].toString(u"synthetic"_s);
        recording.heldOut = entry[u"heldOut"_s].toBool();
        for (const QJsonValue &event : entry[u"events"_s].toArray())
            recording.events.push_back({event[u"start"_s].toDouble(), event[u"end"_s].toDouble(),
                                        event[u"kind"_s].toString()});
        recording.samples = decoder.sox({folder + u"/"_s + recording.file});
        if (recording.samples.empty()) {
            error = decoder.error();
            return {};
        }
        if (const QString played = entry[u"playedFile"_s].toString(); !played.isEmpty()) {
            recording.reference = decoder.sox({folder + u"/"_s + played});
            recording.playedDelay = entry[u"playedDelay"_s].toDouble();
            if (recording.reference.empty()) {
                error = decoder.error();
                return {};
            }
        }
        set.push_back(std::move(recording));
    }
    return set;
}

// A listener the evaluation drives with the frames of one recording.
class ReplayListener final : public SoundListener
{
public:
    QDateTime heard() const override { return m_heard; }
    std::optional<SordivaError> start() override { return std::nullopt; }
    void stop() override {}
    void setCallIsPlaying(bool) override {}
    void hear(const QDateTime &at, const SoundFrame &frame)
    {
        m_heard = at;
        if (onFrame)
            onFrame(frame);
    }

private:
    QDateTime m_heard;
};

// Whether the tools are given what the computer played (QUILLO_HEARING_NO_ECHO=1: never).
bool givesPlayed()
{
    static const bool gives = !qEnvironmentVariableIsSet("QUILLO_HEARING_NO_ECHO");
    return gives;
}

// Where the played sound was placed as a recording was handed over.
struct Handover
{
    size_t skew = 0;        // of the monitor's recording into the microphone's, in samples
    double placed = 0;      // seconds into the file where the first played sample was placed
    size_t playedGiven = 0; // samples of the file beside the recording given
};

// Hands a recording over as a listener does: the microphone in deliveries of `micDelivery`; while
// the computer plays (when `withPlayed`), the output's monitor is recorded beside it in deliveries
// of its own (PlayedRecording::deliveryFrames), and before each microphone delivery the listener is
// given every played delivery that has come by then, the first placed PlayedRecording::lead before
// the microphone's delivery (startPlayed). The monitor's recording begins at its own moment:
// `skew` into the microphone's, a different fraction of a delivery for each recording, so that the
// first played delivery comes with a microphone delivery that began up to a delivery after it (as
// when the music starts while the tool listens). Sample n of the file beside the recording was
// played as microphone sample n was taken.
Handover handOver(const Recording &recording, bool withPlayed, size_t micDelivery, const std::function<void()> &startPlayed,
                  const std::function<void(std::span<const float>)> &played,
                  const std::function<void(std::span<const float>)> &microphone)
{
    const std::vector<float> &reference = recording.reference;
    const auto delivery = size_t(PlayedRecording::deliveryFrames);
    Handover handover;
    // FNV-1a of the file's name: the same on every run (qHash is seeded afresh in each process).
    size_t skew = 2166136261u;
    for (const QChar c : recording.file)
        skew = (skew ^ c.unicode()) * 16777619u % 4294967296u;
    handover.skew = skew % delivery;
    handover.playedGiven = handover.skew;
    const std::vector<float> &samples = recording.samples;
    for (size_t at = 0; at < samples.size(); at += micDelivery) {
        const size_t deliveryEnd = std::min(samples.size(), at + micDelivery);
        // The played deliveries that ended by the time this microphone delivery ended.
        for (; withPlayed && handover.playedGiven + delivery <= deliveryEnd && handover.playedGiven < reference.size();
             handover.playedGiven += delivery) {
            if (handover.playedGiven == handover.skew) {
                startPlayed();
                handover.placed = double(at) / rate - PlayedRecording::lead;
            }
            played(std::span<const float>(reference).subspan(
                handover.playedGiven, std::min(reference.size(), handover.playedGiven + delivery) - handover.playedGiven));
        }
        microphone(std::span<const float>(samples).subspan(at, deliveryEnd - at));
    }
    return handover;
}

// The frames a listener of Sordiva's would hand over for a recording (also used to see what
// Tappora's classifier heard, with nothing played given), made as the listener makes them.
std::vector<SoundFrame> sordivaFrames(const SoundClassifier &classifier, const Recording &recording, bool withPlayed)
{
    std::vector<SoundFrame> frames;
    SoundHearing hearing(classifier, rate);
    hearing.setPlaying(withPlayed);
    const auto keep = [&](const SoundFrame &frame) { frames.push_back(frame); };
    const Handover handover = handOver(
        recording, withPlayed, sordivaDelivery, [&] { hearing.startPlayed(PlayedRecording::lead); },
        [&](std::span<const float> played) { hearing.hearPlayed(played); },
        [&](std::span<const float> samples) { hearing.hear(samples, keep); });
    // The rest of what was played lets the last samples held back for it through.
    if (withPlayed && handover.playedGiven < recording.reference.size())
        hearing.hearPlayed(std::span<const float>(recording.reference).subspan(handover.playedGiven));
    hearing.hear({}, keep);
    return frames;
}

struct Mute
{
    double time = 0; // seconds into the recording
    SoundKind kind = SoundKind::Cough;
};

// The mutes the engine begins over one recording, every group switched on, listening always.
std::vector<Mute> sordivaMutes(const std::vector<SoundFrame> &frames, double seconds)
{
    const QDateTime origin(QDate(2026, 3, 9), QTime(10, 0));
    FakeClock clock(origin);
    FakeScheduler scheduler(clock);
    FakeAudioSystem audio(clock);
    audio.setSnapshot(AudioSnapshot{.connected = true, .sources = {FakeAudioSystem::microphone(u"mic"_s)},
                                    .defaultSource = u"mic"_s});
    FakeSettingsStore store;
    store.setValue(u"ListenMode"_s, u"always"_s);
    ReplayListener *listener = nullptr;
    MuteEngine::Dependencies deps;
    deps.processes = [&] { return audio.snapshot().processes; };
    deps.inputDevices = [&](const std::vector<quint32> &ids) { return AudioDevices::inputDevices(audio.snapshot(), ids); };
    deps.defaultInput = [&] { return AudioDevices::defaultInput(audio.snapshot()); };
    deps.makeListener = [&](const AudioDeviceInfo &) -> std::unique_ptr<SoundListener> {
        auto made = std::make_unique<ReplayListener>();
        listener = made.get();
        return made;
    };
    deps.makeMuter = [&] { return std::make_unique<AudioSystemMuter>(audio); };
    deps.ownPID = 100;
    deps.clock = &clock;
    deps.scheduler = &scheduler;
    MuteEngine engine(store, std::move(deps));

    // Each mute as the engine names it in the end: the kind of a mute may still settle over the
    // windows after the one that began it.
    std::vector<Mute> mutes;
    std::vector<QUuid> ids;
    QObject::connect(&engine, &MuteEngine::changed, [&] {
        for (const MuteEvent &event : engine.events()) {
            const auto known = std::find(ids.begin(), ids.end(), event.id);
            if (known != ids.end()) {
                mutes[size_t(known - ids.begin())].kind = event.kind;
                continue;
            }
            ids.push_back(event.id);
            mutes.push_back({double(origin.msecsTo(event.start)) / 1000.0, event.kind});
        }
    });
    engine.start();
    double now = 0;
    for (const SoundFrame &frame : frames) {
        if (frame.time > now) {
            scheduler.advance(frame.time - now);
            now = frame.time;
            audio.answerWrites();
        }
        QCoreApplication::processEvents();
        if (listener)
            listener->hear(clock.now(), frame);
        // The sound server answers every mute and give-back at once.
        audio.answerWrites();
    }
    scheduler.advance(std::max(0.0, seconds - now) + 3.0);
    QCoreApplication::processEvents();
    engine.stop();
    return mutes;
}

// The gestures the pipeline finds in one recording; the reasons of the groups it refused go to
// `refused`, their figures left out so that like reasons count together. `echoDelay`: where the
// pipeline's echo canceller found the played sound's echo, if it was given the played sound.
std::vector<CueGesture> tapporaGestures(const SoundClassifier &classifier, const Recording &recording, CueSound sound,
                                        bool played, std::map<QString, int> &refused,
                                        std::optional<double> *echoDelay = nullptr)
{
    CuePipeline pipeline(rate, Sensitivity::Normal, sound, &classifier);
    pipeline.setMacIsPlaying(played);
    // What the computer played reaches the pipeline as the listener hands it over, each microphone
    // delivery in pieces of pieceFrames.
    const bool withPlayed = played && !recording.reference.empty() && givesPlayed();
    std::vector<CueGesture> gestures;
    const auto process = [&](std::span<const float> piece) {
        for (const CueEvent &event : pipeline.process(piece)) {
            if (const auto *gesture = std::get_if<CueGesture>(&event))
                gestures.push_back(*gesture);
            else if (const auto *rejected = std::get_if<CueRejected>(&event)) {
                ++refused[QString(rejected->reason).remove(QRegularExpression(u" \\(.*\\)"_s))];
                // QUILLO_HEARING_REFUSED=1 prints each refusal (held-out files never).
                if (qEnvironmentVariableIsSet("QUILLO_HEARING_REFUSED") && !recording.heldOut)
                    std::printf("refused %s at %.2f s: %s\n", qPrintable(recording.file), rejected->time,
                                qPrintable(rejected->reason));
            }
        }
    };
    const Handover handover = handOver(
        recording, withPlayed, size_t(MicListener::captureFrames), [&] { pipeline.startPlayed(PlayedRecording::lead); },
        [&](std::span<const float> played) { pipeline.hearPlayed(played); },
        [&](std::span<const float> delivery) {
            for (size_t from = 0; from < delivery.size(); from += MicListener::pieceFrames)
                process(delivery.subspan(from, std::min(delivery.size() - from, size_t(MicListener::pieceFrames))));
        });
    if (echoDelay)
        if (const std::optional<double> found = pipeline.echoCanceller().delaySeconds(); withPlayed && found)
            // As the file beside the recording is placed: from sample n played to its echo.
            *echoDelay = *found + handover.placed - double(handover.skew) / rate;
    // A second of quiet lets a last pattern close.
    const std::vector<float> quiet(size_t(rate), 0.0f);
    for (const CueEvent &event : pipeline.process(quiet))
        if (const auto *gesture = std::get_if<CueGesture>(&event))
            gestures.push_back(*gesture);
    return gestures;
}

// Which table a recording's events are counted in.
QString section(const Recording &recording)
{
    const QString how = recording.set == u"recorded"_s ? u"recorded sounds"_s
        : recording.set == u"voice"_s                 ? u"espeak-ng voice (sneezes, crying)"_s
                                                      : u"synthetic (made from nothing)"_s;
    return how + (recording.call ? u" on a call through loudspeakers"_s : u""_s)
        + (recording.heldOut ? u", held out"_s : recording.set == u"synthetic"_s ? u""_s : u", looked at"_s);
}

bool isSordivaKind(const QString &kind)
{
    return Sound::kindFromRaw(kind).has_value();
}

QString gestureName(Gesture gesture)
{
    return gesture == Gesture::Double ? u"double"_s : u"triple"_s;
}

struct SordivaTally
{
    int events = 0, right = 0, wrong = 0, missed = 0;
    std::map<QString, int> takenFor; // a wrong kind's raw value → times
};
// What the classifier heard the events of one kind as: for each event, the label (silence left
// out) that scored highest in any window hearing it. Shows what a miss was taken for.
struct HeardAs
{
    std::map<QString, int> best;
    int events = 0;

    void add(const std::vector<const SoundFrame *> &windows)
    {
        QString label;
        double score = -1;
        for (const SoundFrame *frame : windows)
            for (const auto &[name, confidence] : frame->scores)
                if (name != u"silence"_s && confidence > score) {
                    label = name;
                    score = confidence;
                }
        if (!label.isEmpty()) {
            ++best[label];
            ++events;
        }
    }
    QString text() const
    {
        std::vector<std::pair<int, QString>> ranked;
        for (const auto &[label, count] : best)
            ranked.push_back({-count, label});
        std::sort(ranked.begin(), ranked.end());
        QString out;
        for (size_t i = 0; i < std::min<size_t>(3, ranked.size()); ++i)
            out += ranked[i].second + u" "_s + QString::number(-ranked[i].first) + u"  "_s;
        return out;
    }
};
struct FalseTally
{
    double seconds = 0;
    int count = 0;
    double perHour() const { return seconds > 0 ? count * 3600.0 / seconds : 0; }
};
struct GestureTally
{
    int groups = 0, found = 0, wrongSize = 0;
    std::map<QString, int> refused; // why groups were refused → times
};

// Recordings Tappora's detector and gate were never tuned on: kept out when its rules were
// measured and chosen, and told apart here, so that the figures on them show what a stranger's
// sounds would get. Every recording of a music piece that is also heard under claps or snaps is
// kept out with them, and so is every recording held out of the sound tools' tuning.
bool keptOutOfTapporasTuning(const Recording &recording)
{
    if (recording.heldOut)
        return true;
    const QString &file = recording.file;
    static const QStringList keptOut{u"claps_hall_12"_s,   u"snaps_office_22"_s, u"claps_over_strings"_s,
                                     u"snaps_over_organ"_s, u"claps_drumkit_hall"_s, u"music_strings"_s,
                                     u"music_organ"_s,     u"speech_fr_m"_s,     u"speech_nl_f"_s,
                                     u"speech_pt_m"_s,     u"typing_membrane"_s, u"cough_b"_s,
                                     u"sneeze_b"_s,        u"bark_small"_s,      u"baby_b"_s,
                                     u"doorbell_b"_s,      u"knock_wood"_s,      u"played_strings"_s,
                                     u"played_organ"_s};
    return keptOut.contains(QString(file).remove(u".flac"_s));
}

// `mutes`: as Sordiva hears it (its own events are not false mutes, the quiet between them is
// where one would be); else as Tappora hears it, where Sordiva's sounds are all to be left alone.
QString groupOf(const Recording &recording, bool mutes = true)
{
    if (recording.call)
        return isSordivaKind(recording.kind) && mutes ? u"the other side talking"_s : u"the other side of a call"_s;
    if (isSordivaKind(recording.kind))
        return mutes ? u"quiet between events"_s : u"Sordiva's six kinds"_s;
    if (recording.kind == u"clap"_s || recording.kind == u"snap"_s) {
        const QString sound = recording.file.contains(u"drumkit"_s) ? u"drum-kit claps"_s : recording.kind + u"s"_s;
        return recording.played ? sound + u" over music"_s : sound;
    }
    if (recording.kind == u"music"_s && recording.played)
        return u"music the computer plays"_s;
    return recording.kind;
}

void hearing(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "SordivaHearingEvaluationBenchmark";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    QString error;
    const std::vector<Recording> set = loadSet(error);
    if (set.empty()) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    // Each tool's classifier, from a platform made as the program makes it.
    const std::unique_ptr<Platform> platform = makePlatform();
    const SoundClassifier &sordivaClassifier = platform->soundClassifier();
    const SoundClassifier &tapporaClassifier = PlaudaParts::classifier(*platform);
    // The platform loads its sound model on a worker; the recordings are fed faster than audio
    // comes, so wait for it rather than lose their first seconds.
    for (const SoundClassifier *classifier : {&sordivaClassifier, &tapporaClassifier})
        while (!classifier->isReady())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (const SoundClassifier *classifier : {&sordivaClassifier, &tapporaClassifier})
        if (const QString reason = classifier->unavailableReason(); !reason.isEmpty()) {
            state.SkipWithError(qPrintable(reason));
            return;
        }

    std::map<QString, std::map<QString, SordivaTally>> sordiva; // by section (how made), then kind
    std::map<QString, HeardAs> heardAs; // by event kind, as Sordiva's classifier heard them
    std::map<QString, HeardAs> tapporaHeardAs; // claps and snaps by group, as Tappora's classifier heard them
    std::map<QString, FalseTally> falseMutes;
    std::map<QString, GestureTally> gestures;
    std::map<QString, FalseTally> falseGestures;
    // Tappora on the recordings kept out of its tuning, and on the others.
    std::map<bool, GestureTally> gesturesByPart;
    std::map<bool, FalseTally> falseGesturesByPart;
    // Each run of Tappora's pipeline on a recording with what the computer played kept beside it:
    // the delay it was made with and where the echo canceller found the echo, if it did.
    struct Echo
    {
        QString run;
        double made = 0;
        std::optional<double> found;
    };
    std::vector<Echo> echoes;
    double audioSeconds = 0;
    for (auto _ : state) {
        for (const Recording &recording : set) {
            audioSeconds += recording.seconds();
            // Sordiva.
            // Sordiva's listener takes the echo out while a call is on and the computer plays.
            const std::vector<SoundFrame> frames = sordivaFrames(
                sordivaClassifier, recording, recording.call && !recording.reference.empty() && givesPlayed());
            const std::vector<Mute> mutes = sordivaMutes(frames, recording.seconds());
            for (const Event &event : recording.events) {
                std::vector<const SoundFrame *> windows;
                for (const SoundFrame &frame : frames)
                    if (frame.time > event.start && frame.time <= event.end + lateness)
                        windows.push_back(&frame);
                heardAs[isSordivaKind(event.kind) ? section(recording) + event.kind : groupOf(recording)].add(windows);
            }
            // QUILLO_HEARING_WINDOWS=1 prints what each window of an event heard (held-out files never).
            if (qEnvironmentVariableIsSet("QUILLO_HEARING_WINDOWS") && !recording.heldOut)
                for (const Event &event : recording.events) {
                    if (!isSordivaKind(event.kind))
                        continue;
                    std::printf("%s %s %.2f-%.2f\n", qPrintable(recording.file), qPrintable(event.kind), event.start, event.end);
                    for (const SoundFrame &frame : frames)
                        if (frame.time > event.start && frame.time <= event.end + lateness) {
                            std::printf("  %6.2f", frame.time);
                            for (const SoundFrame::Ranked &ranked : frame.top(4))
                                std::printf("  %s %.2f", qPrintable(ranked.label), ranked.confidence);
                            std::printf("\n");
                        }
                }
            std::vector<bool> used(mutes.size(), false);
            double eventSeconds = 0;
            for (const Event &event : recording.events) {
                if (!isSordivaKind(event.kind))
                    continue;
                eventSeconds += event.end + lateness - event.start;
                SordivaTally &tally = sordiva[section(recording)][event.kind];
                ++tally.events;
                std::optional<size_t> first;
                for (size_t m = 0; m < mutes.size(); ++m)
                    if (mutes[m].time >= event.start && mutes[m].time <= event.end + lateness) {
                        used[m] = true;
                        if (!first)
                            first = m;
                    }
                if (!first)
                    ++tally.missed;
                else if (Sound::rawValue(mutes[*first].kind) == event.kind)
                    ++tally.right;
                else {
                    ++tally.wrong;
                    ++tally.takenFor[Sound::rawValue(mutes[*first].kind)];
                }
            }
            FalseTally &wrongly = falseMutes[groupOf(recording)];
            wrongly.seconds += recording.seconds() - eventSeconds;
            for (size_t m = 0; m < mutes.size(); ++m)
                if (!used[m]) {
                    ++wrongly.count;
                    // With QUILLO_HEARING_WINDOWS, what the window that began a false mute heard.
                    if (qEnvironmentVariableIsSet("QUILLO_HEARING_WINDOWS") && !recording.heldOut) {
                        std::printf("false mute %s at %.2f as %s\n", qPrintable(recording.file), mutes[m].time,
                                    qPrintable(Sound::rawValue(mutes[m].kind)));
                        for (const SoundFrame &frame : frames)
                            if (std::abs(frame.time - mutes[m].time) < 0.6) {
                                std::printf("  %6.2f", frame.time);
                                for (const SoundFrame::Ranked &ranked : frame.top(4))
                                    std::printf("  %s %.2f", qPrintable(ranked.label), ranked.confidence);
                                std::printf("\n");
                            }
                    }
                }

            // Tappora, set for the sound of the recording; other recordings are heard with either sound.
            const bool clapOrSnap = recording.kind == u"clap"_s || recording.kind == u"snap"_s;
            if (clapOrSnap) {
                const std::vector<SoundFrame> heard = sordivaFrames(tapporaClassifier, recording, false);
                for (const Event &event : recording.events) {
                    std::vector<const SoundFrame *> windows;
                    for (const SoundFrame &frame : heard)
                        if (frame.time > event.start && frame.time - tapporaClassifier.windowSeconds() < event.end)
                            windows.push_back(&frame);
                    tapporaHeardAs[groupOf(recording)].add(windows);
                }
            }
            const std::vector<CueSound> sounds = clapOrSnap
                ? std::vector<CueSound>{recording.kind == u"clap"_s ? CueSound::Clap : CueSound::Snap}
                : std::vector<CueSound>{CueSound::Clap, CueSound::Snap};
            for (const CueSound sound : sounds) {
                const bool played = recording.played;
                GestureTally &tally = gestures[groupOf(recording)];
                std::optional<double> echoDelay;
                const std::vector<CueGesture> found =
                    tapporaGestures(tapporaClassifier, recording, sound, played, tally.refused, &echoDelay);
                if (!recording.reference.empty())
                    echoes.push_back({recording.file + (clapOrSnap ? u""_s
                                                       : sound == CueSound::Clap ? u" (set to claps)"_s
                                                                                 : u" (set to snaps)"_s),
                                      recording.playedDelay, echoDelay});
                std::vector<bool> matched(found.size(), false);
                for (const Event &event : recording.events) {
                    if (event.kind != u"double"_s && event.kind != u"triple"_s)
                        continue;
                    ++tally.groups;
                    bool right = false, wrongSize = false;
                    for (size_t g = 0; g < found.size(); ++g)
                        if (found[g].time >= event.start - 0.05 && found[g].time <= event.end + 0.1) {
                            matched[g] = true;
                            (gestureName(found[g].gesture) == event.kind ? right : wrongSize) = true;
                        }
                    tally.found += right;
                    tally.wrongSize += !right && wrongSize;
                    GestureTally &part = gesturesByPart[keptOutOfTapporasTuning(recording)];
                    ++part.groups;
                    part.found += right;
                }
                const QString setTo = clapOrSnap ? u""_s
                    : sound == CueSound::Clap    ? u" (set to claps)"_s
                                                 : u" (set to snaps)"_s;
                FalseTally &falsely = falseGestures[groupOf(recording, false) + setTo];
                falsely.seconds += recording.seconds();
                FalseTally &falselyInPart = falseGesturesByPart[keptOutOfTapporasTuning(recording)];
                if (!clapOrSnap)
                    falselyInPart.seconds += recording.seconds();
                for (size_t g = 0; g < found.size(); ++g)
                    if (!matched[g]) {
                        // QUILLO_HEARING_GESTURES=1 prints each false gesture (held-out files never).
                        if (qEnvironmentVariableIsSet("QUILLO_HEARING_GESTURES") && !recording.heldOut)
                            std::printf("false %s %s at %.2f s (%s, %.0f%%)\n", qPrintable(recording.file),
                                        gestureName(found[g].gesture).toLatin1().constData(), found[g].time,
                                        sound == CueSound::Clap ? "claps" : "snaps", found[g].score * 100.0);
                        ++falsely.count;
                        falselyInPart.count += !clapOrSnap;
                    }
            }
        }
    }

    std::printf("\nSound tools on %zu recordings, %.1f minutes\n", set.size(), audioSeconds / 60);
    for (const auto &[tool, classifier] : {std::pair{"Sordiva", &sordivaClassifier}, std::pair{"Tappora", &tapporaClassifier}})
        std::printf("%s hears with %lld labels in windows of %.2f s every %.3f s\n", tool,
                    static_cast<long long>(classifier->labels().size()), classifier->windowSeconds(),
                    classifier->stepSeconds());
    SordivaTally all; // recorded and voice-made events, looked at or held out, not on calls
    SordivaTally heldOut;
    SordivaTally calls; // on calls through loudspeakers
    SordivaTally callsHeldOut;
    for (const auto &[name, kinds] : sordiva) {
        std::printf("\nSordiva: events muted as the right kind (goal: at least 90 %%), %s\n", qPrintable(name));
        std::printf("  %-10s %6s %7s %8s %7s  %-22s %s\n", "kind", "events", "right", "recall", "missed", "taken for",
                    "events heard best as");
        SordivaTally sum;
        for (const SoundKind kind : Sound::allKinds()) {
            const auto found = kinds.find(Sound::rawValue(kind));
            if (found == kinds.end())
                continue;
            const SordivaTally &tally = found->second;
            QString takenFor;
            for (const auto &[other, times] : tally.takenFor)
                takenFor += other + u" "_s + QString::number(times) + u"  "_s;
            std::printf("  %-10s %6d %7d %7.1f%% %7d  %-22s %s\n", qPrintable(Sound::rawValue(kind)), tally.events,
                        tally.right, tally.events ? 100.0 * tally.right / tally.events : 0.0, tally.missed,
                        qPrintable(takenFor), qPrintable(heardAs[name + Sound::rawValue(kind)].text()));
            const bool onCalls = name.contains(u"on a call"_s);
            for (SordivaTally *into : {&sum, name.startsWith(u"synthetic"_s) ? nullptr : onCalls ? &calls : &all,
                                       !name.endsWith(u"held out"_s) ? nullptr : onCalls ? &callsHeldOut : &heldOut})
                if (into) {
                    into->events += tally.events;
                    into->right += tally.right;
                    into->missed += tally.missed;
                    into->wrong += tally.wrong;
                }
        }
        std::printf("  %-10s %6d %7d %7.1f%% %7d  another kind %d\n", "all", sum.events, sum.right,
                    sum.events ? 100.0 * sum.right / sum.events : 0.0, sum.missed, sum.wrong);
    }
    for (const auto &[name, tally] : {std::pair{"recorded and voice, all", &all}, std::pair{"held out only", &heldOut},
                                      std::pair{"on calls through loudspeakers, all", &calls},
                                      std::pair{"on calls through loudspeakers, held out only", &callsHeldOut}})
        std::printf("\nSordiva: %s: %d of %d events muted as the right kind (%.1f %%), %d as another kind, %d missed\n",
                    name, tally->right, tally->events, tally->events ? 100.0 * tally->right / tally->events : 0.0,
                    tally->wrong, tally->missed);
    std::printf("\nSordiva: false mutes (goal: under 1 an hour on speech and music)\n");
    std::printf("  %-28s %8s %7s %9s\n", "sound", "minutes", "mutes", "per hour");
    FalseTally speechAndMusic, leftAlone, otherSide;
    for (const auto &[group, tally] : falseMutes) {
        std::printf("  %-28s %8.1f %7d %9.1f\n", qPrintable(group), tally.seconds / 60, tally.count, tally.perHour());
        if (group == u"speech"_s || group == u"music"_s || group == u"music the computer plays"_s) {
            speechAndMusic.seconds += tally.seconds;
            speechAndMusic.count += tally.count;
        }
        if (group != u"quiet between events"_s) {
            leftAlone.seconds += tally.seconds;
            leftAlone.count += tally.count;
        }
        if (group.startsWith(u"the other side"_s)) {
            otherSide.seconds += tally.seconds;
            otherSide.count += tally.count;
        }
    }
    std::printf("  %-28s %8.1f %7d %9.1f\n", "speech + music", speechAndMusic.seconds / 60, speechAndMusic.count,
                speechAndMusic.perHour());
    std::printf("  %-28s %8.1f %7d %9.1f\n", "speech+music+typing+claps", leftAlone.seconds / 60, leftAlone.count,
                leftAlone.perHour());

    std::printf("\nTappora: doubles and triples found (goal: at least 95 %%)\n");
    std::printf("  %-26s %7s %7s %8s %11s  %s\n", "sound", "groups", "found", "recall", "wrong size",
                "groups heard best as (Tappora's classifier)");
    GestureTally allGestures;
    for (const auto &[group, tally] : gestures) {
        if (!tally.groups)
            continue;
        std::printf("  %-26s %7d %7d %7.1f%% %11d  %s\n", qPrintable(group), tally.groups, tally.found,
                    100.0 * tally.found / tally.groups, tally.wrongSize, qPrintable(tapporaHeardAs[group].text()));
        allGestures.groups += tally.groups;
        allGestures.found += tally.found;
        allGestures.wrongSize += tally.wrongSize;
        for (const auto &[reason, times] : tally.refused)
            if (tally.groups)
                std::printf("  %-26s refused %3d times: %s\n", "", times, qPrintable(reason));
    }
    std::printf("  %-26s %7d %7d %7.1f%% %11d\n", "all", allGestures.groups, allGestures.found,
                allGestures.groups ? 100.0 * allGestures.found / allGestures.groups : 0.0, allGestures.wrongSize);
    const auto found = std::count_if(echoes.begin(), echoes.end(), [](const Echo &echo) { return echo.found.has_value(); });
    if (!givesPlayed())
        std::printf("\nTappora: what the computer played was not given (QUILLO_HEARING_NO_ECHO): no echo taken out "
                    "of %zu runs over played music\n", echoes.size());
    else {
        std::printf("\nTappora: echo taken out (a delay found) in %lld of %zu runs over played music\n",
                    static_cast<long long>(found), echoes.size());
        std::printf("  %-46s %11s %11s\n", "recording", "delay made", "found");
        for (const Echo &echo : echoes)
            std::printf("  %-46s %8.0f ms %11s\n", qPrintable(echo.run), echo.made * 1000,
                        echo.found ? qPrintable(QString::number(*echo.found * 1000, 'f', 0) + u" ms"_s) : "none");
    }
    std::printf("\nTappora: false gestures (goal: under 1 an hour)\n");
    std::printf("  %-42s %8s %9s %9s\n", "sound", "minutes", "gestures", "per hour");
    FalseTally allFalse;
    for (const auto &[group, tally] : falseGestures) {
        std::printf("  %-42s %8.1f %9d %9.1f\n", qPrintable(group), tally.seconds / 60, tally.count, tally.perHour());
        allFalse.seconds += tally.seconds;
        allFalse.count += tally.count;
    }
    std::printf("  %-42s %8.1f %9d %9.1f\n\n", "all", allFalse.seconds / 60, allFalse.count, allFalse.perHour());
    std::printf("Tappora on the recordings its rules were tuned on, and on those kept out of its tuning\n");
    std::printf("  %-26s %7s %7s %8s %16s %9s\n", "recordings", "groups", "found", "recall", "minutes without", "false");
    for (const bool keptOut : {false, true}) {
        const GestureTally &part = gesturesByPart[keptOut];
        const FalseTally &falsely = falseGesturesByPart[keptOut];
        std::printf("  %-26s %7d %7d %7.1f%% %16.1f %9d\n", keptOut ? "kept out of tuning" : "tuned on", part.groups,
                    part.found, part.groups ? 100.0 * part.found / part.groups : 0.0, falsely.seconds / 60, falsely.count);
    }
    std::printf("\n");

    state.counters["sordiva_recall_percent"] = all.events ? 100.0 * all.right / all.events : 0;
    state.counters["sordiva_held_out_recall_percent"] = heldOut.events ? 100.0 * heldOut.right / heldOut.events : 0;
    state.counters["sordiva_false_mutes_per_hour_speech_music"] = speechAndMusic.perHour();
    state.counters["sordiva_false_mutes_per_hour_all"] = leftAlone.perHour();
    state.counters["sordiva_call_recall_percent"] = calls.events ? 100.0 * calls.right / calls.events : 0;
    state.counters["sordiva_false_mutes_per_hour_calls"] = otherSide.perHour();
    state.counters["tappora_recall_percent"] = allGestures.groups ? 100.0 * allGestures.found / allGestures.groups : 0;
    state.counters["tappora_false_gestures_per_hour"] = allFalse.perHour();
    state.counters["tappora_echo_found_runs"] = double(found);
    state.counters["tappora_kept_out_recall_percent"] = gesturesByPart[true].groups
        ? 100.0 * gesturesByPart[true].found / gesturesByPart[true].groups
        : 0;
}

}

BENCHMARK(hearing)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
