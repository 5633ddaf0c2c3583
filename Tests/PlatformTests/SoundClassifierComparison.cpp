// Measures which classifier hears claps and snaps better, for Tappora's gate: the feature
// classifier (0.5 s windows every 0.125 s) against YAMNet (0.975 s patches). Not a test: run it by
// hand; it prints, for each classifier, the share of claps and snaps whose windows reach the gate's
// 0.5, and the share of windows of other sounds that do.
//   SoundClassifierComparison [scratch folder]
#include "FeatureSoundClassifier.h"
#include "SoundSet.h"
#include "LogMelSpectrogram.h"
#include "YamnetSoundClassifier.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs a whole track through a fresh stream, so nothing heard in one track carries over to the
// next. The samples go in as blocks of 1024 with a shorter last one: 2500 samples arrive as 1024,
// 1024 and 452.
std::vector<SoundVerdict> classify(const SoundClassifier &classifier, const std::vector<float> &samples)
{
    auto stream = classifier.makeStream(SoundSet::sampleRate);
    std::vector<SoundVerdict> verdicts;
    for (size_t at = 0; at < samples.size(); at += 1024)
        stream->analyze(samples.data() + at, qsizetype(std::min<size_t>(1024, samples.size() - at)),
                        [&](const SoundVerdict &v) { verdicts.push_back(v); });
    return verdicts;
}

// The higher of the two confidences, so a clap taken for a snap still counts as heard, and so does
// the reverse.
double clapOrSnap(const SoundVerdict &v)
{
    return std::max(v.confidence(u"clapping"_s), v.confidence(u"finger_snapping"_s));
}

// General MIDI hand claps (drum key 39) rendered by fluidsynth: doubles and triples at varied
// gaps and loudness, with their onsets.
SoundSet::Track midiClaps(const QString &dir, SoundSet &set)
{
    // The fixed seed keeps the notes the same from run to run, so results can be compared.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> gap(0.2, 0.6), velocity(50, 127);
    std::vector<std::pair<double, int>> notes;
    // Groups start 3 s apart, far longer than a group lasts, so the notes come out in time order,
    // which the delta times below rely on.
    for (double t = 1.0; t < 58.0; t += 3.0) {
        const int count = notes.size() % 2 ? 3 : 2;
        double at = t;
        for (int n = 0; n < count; ++n, at += gap(random))
            notes.push_back({at, int(velocity(random))});
    }
    QByteArray track;
    // Appends a MIDI variable-length number: seven bits a byte, highest first, with the top bit
    // set on all but the last byte. 960 is 7 * 128 + 64, so it becomes 0x87 0x40.
    const auto variable = [&](quint32 v) {
        QByteArray bytes(1, char(v & 0x7f));
        while (v >>= 7)
            bytes.prepend(char(0x80 | (v & 0x7f)));
        track += bytes;
    };
    quint32 now = 0; // ticks: 960 a second at the default tempo with 480 a quarter
    for (const auto &[time, vel] : notes) {
        const auto on = quint32(time * 960);
        // The delta is unsigned and must not go below zero. `now` is the end of the previous note,
        // 96 ticks (0.1 s) after its onset, and the gaps are at least 0.2 s, or about 192 ticks.
        variable(on - now);
        track += QByteArray("\x99\x27", 2) + char(vel);
        variable(96);
        track += QByteArray("\x89\x27\x00", 3);
        now = on + 96;
    }
    variable(960);
    track += QByteArray("\xff\x2f\x00", 3);
    // The explicit length keeps the zero bytes, at the first of which a plain C string would end.
    QByteArray midi("MThd\x00\x00\x00\x06\x00\x00\x00\x01\x01\xe0", 14);
    midi += "MTrk";
    const quint32 length = quint32(track.size());
    // The track length goes in big-endian. The QByteArray in the sum makes each + append a byte;
    // without it the chars would be added up as integers.
    midi += char(length >> 24) + QByteArray() + char(length >> 16) + char(length >> 8) + char(length);
    midi += track;
    QFile file(dir + u"/claps.mid"_s);
    file.open(QIODevice::WriteOnly);
    file.write(midi);
    // Closing flushes the file, so fluidsynth reads all of it.
    file.close();
    QProcess fluidsynth;
    fluidsynth.start(u"fluidsynth"_s, {u"-ni"_s, u"-g"_s, u"0.8"_s, u"-F"_s, dir + u"/claps.wav"_s, u"-r"_s, u"16000"_s,
                                       u"/usr/share/sounds/sf2/FluidR3_GM.sf2"_s, dir + u"/claps.mid"_s});
    fluidsynth.waitForFinished(120000);
    SoundSet::Track result;
    result.truth = u"clap"_s;
    result.samples = set.sox({dir + u"/claps.wav"_s});
    for (const auto &note : notes)
        result.events.push_back({note.first, note.first + 0.05});
    return result;
}

}

// Makes each track once, so that both classifiers hear the same samples, then prints YAMNet's
// leading classes and after them the tallies of each classifier.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir temporary;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temporary.path();
    SoundSet set(SoundSet::Use::Evaluation, dir);

    std::vector<std::pair<QString, SoundSet::Track>> tracks;
    for (const QString &kind : {u"clap"_s, u"snap"_s, u"speech"_s, u"music"_s, u"typing"_s, u"knock"_s})
        for (bool room : {false, true})
            tracks.push_back({kind + (room ? u" + room"_s : QString()), set.make(kind, room)});
    SoundSet::Track gm = midiClaps(dir, set);
    tracks.push_back({u"GM claps"_s, gm});
    // The same claps over music the computer plays, 6 dB under the claps' peaks.
    SoundSet::Track overMusic = gm;
    // The copy keeps the claps' truth and onsets, so the mix is scored by onset too. Music shorter
    // than the claps starts over from its beginning.
    const SoundSet::Track music = set.make(u"music"_s, false);
    for (size_t i = 0; i < overMusic.samples.size(); ++i)
        overMusic.samples[i] += 0.5f * music.samples[i % music.samples.size()];
    tracks.push_back({u"GM claps over music"_s, overMusic});

    // Which AudioSet classes YAMNet gives the clap and snap events: their mean score over a patch
    // that starts 0.3 s before each onset, the classes that lead.
    {
        const YamnetSoundClassifier probe(QStringLiteral(QUILLO_BINARY_DIR "/share/quillo/models"));
        YamnetForward forward(probe.model());
        for (const auto &[label, track] : tracks) {
            if (track.events.empty() || (track.truth != u"clap"_s && track.truth != u"snap"_s))
                continue;
            std::vector<double> mean(size_t(probe.model()->classCount()), 0.0);
            std::vector<float> scores(mean.size());
            int n = 0;
            for (const auto &event : track.events) {
                // An onset at 1.0 s gives a patch from sample 11200; one in the first 0.3 s gives
                // a patch from the start of the track.
                const auto from = qsizetype(std::max(0.0, event.start - 0.3) * 16000);
                // A patch that would run past the end of the track is left out of both the sum and
                // n, not padded.
                if (from + YamnetModel::patchSamples > qsizetype(track.samples.size()))
                    continue;
                LogMelSpectrogram frontEnd;
                std::vector<float> patch(size_t(YamnetModel::patchFrames) * YamnetModel::melBands);
                // Frames start 160 samples apart, 10 ms at 16 kHz, and lie one after another in
                // the patch, each taking melBands values.
                for (int f = 0; f < YamnetModel::patchFrames; ++f)
                    frontEnd.frame(track.samples.data() + from + f * 160, patch.data() + size_t(f) * YamnetModel::melBands);
                forward.run(patch.data(), scores.data());
                for (size_t c = 0; c < mean.size(); ++c)
                    mean[c] += scores[c];
                ++n;
            }
            std::vector<int> order(mean.size());
            std::iota(order.begin(), order.end(), 0);
            // Sorts class indices, not scores, so each place still leads to its class name. Only
            // the first six are put in order, and the sums serve as well as means, since dividing
            // by n changes no order.
            std::partial_sort(order.begin(), order.begin() + 6, order.end(), [&](int a, int b) { return mean[size_t(a)] > mean[size_t(b)]; });
            std::printf("%-22s", qPrintable(label));
            for (int k = 0; k < 6; ++k)
                std::printf(" %s %.2f;", qPrintable(probe.model()->classNames()[order[size_t(k)]]), mean[size_t(order[size_t(k)])] / n);
            std::printf("\n");
        }
    }

    const FeatureSoundClassifier feature;
    const YamnetSoundClassifier yamnet(QStringLiteral(QUILLO_BINARY_DIR "/share/quillo/models"));
    for (const auto &[name, classifier] : std::vector<std::pair<const char *, const SoundClassifier *>>{
             {"feature", &feature}, {"yamnet", &yamnet}}) {
        std::printf("\n%s classifier\n", name);
        for (const auto &[label, track] : tracks) {
            const auto verdicts = classify(*classifier, track.samples);
            if (track.truth == u"clap"_s || track.truth == u"snap"_s) {
                int heard = 0, over02 = 0;
                std::vector<double> bests;
                for (const auto &event : track.events) {
                    double best = 0;
                    // The window must reach more than 20 ms past the onset, or it would hold too
                    // little of the sound to judge. With the feature classifier's windows an onset
                    // at 1.0 s is judged by the four that start at 0.625, 0.75, 0.875 and 1.0 s;
                    // the best of them counts.
                    for (const SoundVerdict &v : verdicts)
                        if (v.start <= event.start && v.end > event.start + 0.02)
                            best = std::max(best, clapOrSnap(v));
                    heard += best >= 0.5 ? 1 : 0;
                    over02 += best >= 0.2 ? 1 : 0;
                    bests.push_back(best);
                }
                // Sorted for the median, which for an even count is the upper of the middle two:
                // the third lowest of four.
                std::sort(bests.begin(), bests.end());
                std::printf("  %-22s %3d of %3zu onsets reach 0.5, %3d reach 0.2; median %.2f\n", qPrintable(label), heard,
                            track.events.size(), over02, bests.empty() ? 0.0 : bests[bests.size() / 2]);
            } else {
                // Other sounds have no onsets to look for, so each window that reaches the mark is
                // a false alarm. The two classifiers give different numbers of windows for the
                // same track, so compare shares, not counts.
                int loud = 0, over02 = 0;
                for (const SoundVerdict &v : verdicts) {
                    loud += clapOrSnap(v) >= 0.5 ? 1 : 0;
                    over02 += clapOrSnap(v) >= 0.2 ? 1 : 0;
                }
                std::printf("  %-22s %3d of %3zu windows reach 0.5, %3d reach 0.2\n", qPrintable(label), loud, verdicts.size(), over02);
            }
        }
    }
    return 0;
}
