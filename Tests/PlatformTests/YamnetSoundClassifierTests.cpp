#include "LogMelSpectrogram.h"
#include "SoundSet.h"
#include "TfLiteReference.h"
#include "YamnetForward.h"
#include "YamnetSoundClassifier.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <cmath>
#include <numbers>
#include <numeric>
#include <optional>
#include <random>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString modelFolder = QStringLiteral(QUILLO_BINARY_DIR "/share/quillo/models");
const QString modelFile = modelFolder + u"/yamnet.tflite"_s;
const QString classMapFile = modelFolder + u"/yamnet_class_map.csv"_s;

constexpr int patchSamples = YamnetModel::patchSamples;

// The graph's own tensors: the log-mel spectrogram, the network's input patch, the scores.
const QString graphLogMel = u"Identity_1"_s;
const QString graphPatch = u"yamnet_frames/reshape/Reshape"_s;

struct Waveform
{
    const char *name;
    std::vector<float> samples; // one patch
    QStringList topClasses;      // AudioSet classes that must lead the scores, in any order
};

std::vector<float> onePatch(std::vector<float> samples, size_t from)
{
    if (samples.size() < from + patchSamples)
        return {};
    return {samples.begin() + long(from), samples.begin() + long(from + patchSamples)};
}

// Fixed sounds: silence, white noise, a spoken phrase (espeak-ng) and a piano-like chord (sox).
std::vector<Waveform> waveforms(const QString &scratch)
{
    std::vector<Waveform> all;
    all.push_back({"silence", std::vector<float>(patchSamples, 0.0f), {u"Silence"_s}});
    std::mt19937 random(31);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<float> white(patchSamples);
    for (float &s : white)
        s = noise(random);
    all.push_back({"white noise", white, {u"Static"_s}});

    SoundSet set(SoundSet::Use::Evaluation, scratch);
    const QString wav = scratch + u"/phrase.wav"_s;
    QProcess espeak;
    espeak.start(u"espeak-ng"_s, {u"-v"_s, u"en-gb"_s, u"-w"_s, wav, u"Good morning everyone, thanks for joining the call."_s});
    espeak.waitForFinished(60000);
    all.push_back({"speech", onePatch(set.sox({wav}), 3200), {u"Speech"_s}});
    all.push_back({"chord", onePatch(set.sox({u"-n"_s, u"synth"_s, u"1.2"_s, u"pluck"_s, u"C4"_s, u"pluck"_s, u"E4"_s,
                                               u"pluck"_s, u"G4"_s, u"pluck"_s, u"C5"_s, u"gain"_s, u"-6"_s}), 0),
                   {u"Music"_s}});
    return all;
}

std::vector<int> topIndices(const std::vector<float> &scores, int n)
{
    std::vector<int> order(scores.size());
    std::iota(order.begin(), order.end(), 0);
    std::partial_sort(order.begin(), order.begin() + n, order.end(), [&](int a, int b) { return scores[size_t(a)] > scores[size_t(b)]; });
    order.resize(size_t(n));
    return order;
}

// The front end of the classifier over one patch of samples.
std::vector<float> logMelPatch(const std::vector<float> &samples)
{
    LogMelSpectrogram frontEnd;
    std::vector<float> patch(size_t(YamnetModel::patchFrames) * YamnetModel::melBands);
    for (int f = 0; f < YamnetModel::patchFrames; ++f)
        frontEnd.frame(samples.data() + f * LogMelSpectrogram::hop, patch.data() + size_t(f) * YamnetModel::melBands);
    return patch;
}

class YamnetGraph : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        scratch = new QTemporaryDir;
        sounds = new std::vector<Waveform>(waveforms(scratch->path()));
        QString error;
        model = new std::shared_ptr<const YamnetModel>(YamnetModel::load(modelFile, classMapFile, &error));
        ASSERT_TRUE(*model) << qPrintable(error);
        reference = new TfLiteReference(modelFile);
    }
    static void TearDownTestSuite()
    {
        delete reference;
        delete model;
        delete sounds;
        delete scratch;
    }

    static inline QTemporaryDir *scratch = nullptr;
    static inline std::vector<Waveform> *sounds = nullptr;
    static inline std::shared_ptr<const YamnetModel> *model = nullptr;
    static inline TfLiteReference *reference = nullptr;
};

// The network alone, on the patch the graph's own front end makes: every kernel set must give the
// graph's scores but for float rounding.
TEST_F(YamnetGraph, NetworkGivesTheGraphsScores)
{
    for (const Waveform &sound : *sounds) {
        ASSERT_EQ(sound.samples.size(), size_t(patchSamples)) << sound.name;
        ASSERT_TRUE(reference->run(sound.samples)) << qPrintable(reference->error());
        const auto *patch = reference->tensor(graphPatch);
        const auto *expected = reference->output(0);
        ASSERT_TRUE(patch && expected);
        const std::vector<float> input(patch->values.begin(), patch->values.end());
        for (auto kernels : {YamnetForward::Kernels::Portable, YamnetForward::Kernels::Avx2}) {
            if (!YamnetForward::available(kernels))
                continue;
            YamnetForward forward(*model, kernels);
            std::vector<float> scores(size_t((*model)->classCount()));
            forward.run(input.data(), scores.data());
            double worst = 0;
            for (size_t c = 0; c < scores.size(); ++c)
                worst = std::max(worst, std::abs(double(scores[c]) - expected->values[c]));
            EXPECT_LT(worst, 1e-5) << sound.name << " " << int(kernels);
        }
    }
}

// The graph's front end is ours with its DFT and mel matrices rounded to 8 bits: its window, mel
// weights and log offset are the numbers LogMelSpectrogram computes, and its matrices lie within
// half a rounding step of the exact ones.
TEST_F(YamnetGraph, FrontEndHasTheGraphsNumbers)
{
    ASSERT_TRUE(reference->run((*sounds)[0].samples)) << qPrintable(reference->error());
    const auto *window = reference->tensor(u"yamnet_frames/tf_op_layer_Mul/Mul/y"_s);
    const auto *real = reference->tensor(u"yamnet_frames/tf_op_layer_MatMul/MatMul"_s);
    const auto *imaginary = reference->tensor(u"yamnet_frames/tf_op_layer_MatMul_1/MatMul_1"_s);
    const auto *mel = reference->tensor(u"yamnet_frames/tf_op_layer_MatMul_2/MatMul_2"_s);
    const auto *offset = reference->tensor(u"yamnet_frames/tf_op_layer_MatMul_2/MatMul_21"_s);
    ASSERT_TRUE(window && real && imaginary && mel && offset);

    const std::vector<float> ours = LogMelSpectrogram::window();
    ASSERT_EQ(window->values.size(), ours.size());
    for (size_t n = 0; n < ours.size(); ++n)
        EXPECT_NEAR(window->values[n], ours[n], 1e-6) << n;

    constexpr int bins = LogMelSpectrogram::bins, fft = LogMelSpectrogram::fftLength, bands = LogMelSpectrogram::bands;
    ASSERT_EQ(real->shape, (std::vector<int>{bins, fft}));
    const double dftStep = 1.0 / 127; // the matrices' 8-bit scale
    for (int k = 0; k < bins; ++k)
        for (int n = 0; n < fft; ++n) {
            const double angle = 2 * std::numbers::pi * double(k) * n / fft;
            ASSERT_NEAR(real->values[size_t(k * fft + n)], std::cos(angle), dftStep / 2 + 1e-6) << k << " " << n;
            // The graph's imaginary part has the opposite sign; magnitudes do not see it.
            ASSERT_NEAR(imaginary->values[size_t(k * fft + n)], std::sin(angle), dftStep / 2 + 1e-6) << k << " " << n;
        }

    const std::vector<float> weights = LogMelSpectrogram::melWeights(); // [bin][band]; the graph's is [band][bin]
    ASSERT_EQ(mel->shape, (std::vector<int>{bands, bins}));
    double largest = 0;
    for (const double w : mel->values)
        largest = std::max(largest, std::abs(w));
    const double melStep = largest / 127;
    for (int band = 0; band < bands; ++band)
        for (int bin = 0; bin < bins; ++bin)
            ASSERT_NEAR(mel->values[size_t(band * bins + bin)], weights[size_t(bin * bands + band)], melStep / 2 + 1e-6)
                << band << " " << bin;
    for (const double v : offset->values)
        EXPECT_NEAR(v, LogMelSpectrogram::logOffset, 1e-9);
}

// Our float front end and network against the whole graph. The graph's 8-bit DFT leaves a noise
// floor about 45 dB under a frame's loudest bins, so quiet mel bands differ (by up to 2.6 in log
// units on these sounds, 0.13 on average), and the scores by up to 0.06 (speech). The same
// classes lead, and no score is further than 0.1 from the graph's.
TEST_F(YamnetGraph, ScoresMatchTheGraphFromTheWaveform)
{
    for (const Waveform &sound : *sounds) {
        ASSERT_TRUE(reference->run(sound.samples)) << qPrintable(reference->error());
        const auto *graphMel = reference->tensor(graphLogMel);
        const auto *expected = reference->output(0);
        ASSERT_TRUE(graphMel && expected);
        const std::vector<float> patch = logMelPatch(sound.samples);
        double sumMel = 0;
        for (size_t k = 0; k < patch.size(); ++k)
            sumMel += std::abs(double(patch[k]) - graphMel->values[k]);
        EXPECT_LT(sumMel / double(patch.size()), 0.2) << sound.name;

        YamnetForward forward(*model);
        std::vector<float> scores(size_t((*model)->classCount()));
        forward.run(patch.data(), scores.data());
        const std::vector<float> graphScores(expected->values.begin(), expected->values.end());
        for (size_t c = 0; c < scores.size(); ++c)
            EXPECT_NEAR(scores[c], graphScores[c], 0.1) << sound.name << " " << qPrintable((*model)->classNames()[int(c)]);
        EXPECT_EQ(topIndices(scores, 1), topIndices(graphScores, 1)) << sound.name;
        const std::vector<int> top = topIndices(scores, 3);
        for (const QString &name : sound.topClasses)
            EXPECT_NE(std::find(top.begin(), top.end(), (*model)->classIndex(name)), top.end())
                << sound.name << " " << qPrintable(name);
    }
}

// A stream gives the scores of the patches it completes: each label the best of its classes.
TEST_F(YamnetGraph, StreamScoresLabelsByTheirClasses)
{
    const YamnetSoundClassifier classifier(modelFolder);
    ASSERT_EQ(classifier.unavailableReason(), QString());
    for (const Waveform &sound : *sounds) {
        auto stream = classifier.makeStream(16000);
        std::vector<SoundVerdict> verdicts;
        stream->analyze(sound.samples.data(), qsizetype(sound.samples.size()), [&](const SoundVerdict &v) { verdicts.push_back(v); });
        ASSERT_EQ(verdicts.size(), 1u) << sound.name;
        YamnetForward forward(*model);
        std::vector<float> scores(size_t((*model)->classCount()));
        forward.run(logMelPatch(sound.samples).data(), scores.data());
        ASSERT_EQ(verdicts[0].scores.size(), YamnetSoundClassifier::labelTable.size());
        for (size_t l = 0; l < YamnetSoundClassifier::labelTable.size(); ++l) {
            float best = 0;
            for (const char *name : YamnetSoundClassifier::labelTable[l].classes)
                if (name)
                    best = std::max(best, scores[size_t((*model)->classIndex(QString::fromLatin1(name)))]);
            EXPECT_EQ(verdicts[0].scores[l].label, QString::fromLatin1(YamnetSoundClassifier::labelTable[l].name));
            EXPECT_FLOAT_EQ(float(verdicts[0].scores[l].confidence), best) << sound.name << " " << l;
        }
    }
    const auto silence = *std::find_if(sounds->begin(), sounds->end(), [](const Waveform &w) { return w.name == std::string("silence"); });
    auto stream = classifier.makeStream(16000);
    stream->analyze(silence.samples.data(), qsizetype(silence.samples.size()), [&](const SoundVerdict &v) {
        EXPECT_GT(v.confidence(u"silence"_s), 0.9);
        EXPECT_LT(v.confidence(u"speech"_s), 0.01);
    });
}

}

// Patches follow each other by the hop, on the stream's clock, whatever the pieces fed and the rate.
TEST(YamnetSoundClassifier, PatchesEveryHopOnTheStreamsClock)
{
    const YamnetSoundClassifier classifier(modelFolder, 24);
    ASSERT_EQ(classifier.unavailableReason(), QString());
    EXPECT_DOUBLE_EQ(classifier.stepSeconds(), 0.24);
    EXPECT_DOUBLE_EQ(classifier.windowSeconds(), 0.975);
    const auto tone = [](double rate) {
        std::vector<float> samples(size_t(3.0 * rate));
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = float(0.3 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate) * (std::fmod(double(i) / rate, 0.5) < 0.25 ? 1 : 0.2));
        return samples;
    };
    std::vector<SoundVerdict> at16k;
    for (const auto &[rate, piece] : std::vector<std::pair<double, size_t>>{{16000, 333}, {16000, 4096}, {48000, 1024}, {44100, 777}}) {
        const std::vector<float> audio = tone(rate);
        auto stream = classifier.makeStream(rate);
        std::vector<SoundVerdict> verdicts;
        for (size_t at = 0; at < audio.size(); at += piece)
            stream->analyze(audio.data() + at, qsizetype(std::min(piece, audio.size() - at)),
                            [&](const SoundVerdict &v) { verdicts.push_back(v); });
        // 3 s: 300 frames of 10 ms (the last full one starts at 2.96 s) hold patches at 0, 0.24, ... 2.016 s.
        ASSERT_GE(verdicts.size(), rate == 16000 ? 9u : 8u) << rate;
        for (size_t i = 0; i < verdicts.size(); ++i) {
            EXPECT_NEAR(verdicts[i].start, 0.24 * double(i), 1e-9) << rate;
            EXPECT_NEAR(verdicts[i].end, 0.24 * double(i) + 0.975, 1e-9) << rate;
        }
        if (at16k.empty()) {
            at16k = verdicts;
            continue;
        }
        // Resampled audio is heard alike: the same label leads, and no score moves far.
        const auto top = [](const SoundVerdict &v) {
            return std::max_element(v.scores.begin(), v.scores.end(), [](auto &a, auto &b) { return a.confidence < b.confidence; })->label;
        };
        for (size_t i = 0; i + 1 < at16k.size() && i < verdicts.size(); ++i) {
            EXPECT_EQ(top(verdicts[i]), top(at16k[i])) << rate << " " << i;
            for (size_t l = 0; l < at16k[i].scores.size(); ++l)
                EXPECT_NEAR(verdicts[i].scores[l].confidence, at16k[i].scores[l].confidence, rate == 16000 ? 1e-6 : 0.15)
                    << rate << " " << i << " " << qPrintable(at16k[i].scores[l].label);
        }
    }
}

// The program loads the network on a worker. Until it is in, the classifier is not ready but not
// unavailable either, and a stream made meanwhile drops its audio; then that stream classifies as
// one made from a loaded network does, its times counted from its own first sample. A load that
// fails leaves it unavailable with the loader's reason.
TEST(YamnetSoundClassifier, LoadsOnAWorkerAndIsNotReadyUntilThen)
{
    std::vector<float> audio(size_t(3 * 16000));
    for (size_t i = 0; i < audio.size(); ++i)
        audio[i] = float(0.3 * std::sin(2 * std::numbers::pi * 523 * double(i) / 16000) * (i % 8000 < 3000 ? 1 : 0.1));
    const auto feed = [](SoundClassifier::Stream &stream, const float *from, size_t count) {
        std::vector<SoundVerdict> verdicts;
        for (size_t at = 0; at < count; at += 1024)
            stream.analyze(from + at, qsizetype(std::min<size_t>(1024, count - at)),
                           [&](const SoundVerdict &v) { verdicts.push_back(v); });
        return verdicts;
    };

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> onAWorker = false;
    YamnetSoundClassifier classifier(
        [&onAWorker, released, caller](QString *error) {
            onAWorker = std::this_thread::get_id() != caller;
            released.wait();
            return YamnetSoundClassifier::fromFolder(modelFolder)(error);
        },
        YamnetSoundClassifier::Loading::InBackground, 24);
    EXPECT_FALSE(classifier.isReady());
    EXPECT_EQ(classifier.unavailableReason(), QString());
    EXPECT_EQ(classifier.model(), nullptr);
    EXPECT_EQ(classifier.labels().size(), qsizetype(YamnetSoundClassifier::labelTable.size()));
    const auto early = classifier.makeStream(16000);
    EXPECT_TRUE(feed(*early, audio.data(), 16000).empty()) << "no verdict before the network is in";

    release.set_value();
    while (!classifier.isReady())
        std::this_thread::yield();
    EXPECT_TRUE(onAWorker);
    EXPECT_EQ(classifier.unavailableReason(), QString());
    const std::vector<SoundVerdict> late = feed(*early, audio.data() + 16000, audio.size() - 16000);
    const YamnetSoundClassifier loadedAtOnce(modelFolder, 24);
    const std::vector<SoundVerdict> expected = feed(*loadedAtOnce.makeStream(16000), audio.data() + 16000, audio.size() - 16000);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(late.size(), expected.size());
    for (size_t i = 0; i < late.size(); ++i) {
        EXPECT_NEAR(late[i].start, expected[i].start + 1.0, 1e-9);
        EXPECT_NEAR(late[i].end, expected[i].end + 1.0, 1e-9);
        EXPECT_EQ(late[i].scores, expected[i].scores);
    }

    const YamnetSoundClassifier broken(
        [](QString *error) {
            *error = u"The sound model is missing."_s;
            return std::shared_ptr<const YamnetModel>();
        },
        YamnetSoundClassifier::Loading::InBackground);
    const auto silent = broken.makeStream(16000);
    while (!broken.isReady())
        std::this_thread::yield();
    EXPECT_EQ(broken.unavailableReason(), u"The sound model is missing."_s);
    EXPECT_TRUE(feed(*silent, audio.data(), audio.size()).empty());
}

// A model file that is missing, cut short, not a model, or another graph, and a class list that
// does not fit, leave the classifier unavailable with the reason, and its streams silent.
TEST(YamnetSoundClassifier, DamagedModelFilesLeaveItUnavailable)
{
    QFile modelIn(modelFile), classesIn(classMapFile);
    ASSERT_TRUE(modelIn.open(QIODevice::ReadOnly) && classesIn.open(QIODevice::ReadOnly));
    const QByteArray model = modelIn.readAll(), classes = classesIn.readAll();
    QByteArray otherIdentifier = model;
    otherIdentifier.replace(4, 4, "XXXX");
    QByteArray badOffsets = model;
    for (qsizetype i = 64; i < 4096; i += 7) // tables and offsets of the graph's first pages
        badOffsets[i] = char(0xff);
    const QByteArray fewerClasses = classes.left(classes.indexOf("\n520,"));
    const QByteArray renamed = QByteArray(classes).replace("Finger snapping", "Finger click");

    struct Case
    {
        const char *name;
        std::optional<QByteArray> model, classes; // none: the file is missing
        QString reason;
    };
    const std::vector<Case> cases{
        {"no model file", std::nullopt, classes, u"The sound model is missing"_s},
        {"no class list", model, std::nullopt, u"The sound model's class list is missing"_s},
        {"empty model", QByteArray(), classes, u"the file is damaged or not a TensorFlow Lite model"_s},
        {"half a model", model.left(model.size() / 2), classes, u"the file is damaged or not a TensorFlow Lite model"_s},
        {"another format", otherIdentifier, classes, u"the file is damaged or not a TensorFlow Lite model"_s},
        {"damaged tables", badOffsets, classes, u"the file is damaged or not a TensorFlow Lite model"_s},
        {"text", QByteArray("index,mid,display_name\n"), classes, u"the file is damaged or not a TensorFlow Lite model"_s},
        {"520 classes", model, fewerClasses, u"the network scores 521 classes and the class list names 520"_s},
        {"a class renamed", model, renamed, u"no class named \"Finger snapping\""_s},
        {"an empty class list", model, QByteArray("index,mid,display_name\n"), u"the class list is empty"_s},
    };
    for (const Case &c : cases) {
        QTemporaryDir folder;
        if (c.model) {
            QFile f(folder.filePath(u"yamnet.tflite"_s));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(*c.model) == c.model->size());
        }
        if (c.classes) {
            QFile f(folder.filePath(u"yamnet_class_map.csv"_s));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(*c.classes) == c.classes->size());
        }
        const YamnetSoundClassifier classifier(folder.path());
        EXPECT_TRUE(classifier.unavailableReason().contains(c.reason)) << c.name << ": " << qPrintable(classifier.unavailableReason());
        EXPECT_EQ(classifier.labels().size(), qsizetype(YamnetSoundClassifier::labelTable.size()));
        auto stream = classifier.makeStream(16000);
        const std::vector<float> audio(32000, 0.1f);
        int verdicts = 0;
        stream->analyze(audio.data(), qsizetype(audio.size()), [&](const SoundVerdict &) { ++verdicts; });
        EXPECT_EQ(verdicts, 0) << c.name;
    }
}
