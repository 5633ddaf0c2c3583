// Fits the sound classifier's weights on the tuning set and prints the table for
// Sources/Platform/Hearing/SoundClassifierWeights.h. Not a test: run it by hand after the features change.
//   SoundClassifierTuning [scratch folder]

#include "FeatureSoundClassifier.h"
#include "SoundClassifierWeights.h"
#include "SoundFeatures.h"
#include "SoundSet.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int labelCount = int(FeatureSoundClassifier::labelNames.size());
constexpr int featureCount = SoundFeatures::Count;

// The kind of sound each label learns from.
const std::map<QString, QString> sourceOf{
    {u"speech"_s, u"speech"_s}, {u"music"_s, u"music"_s}, {u"cough"_s, u"cough"_s}, {u"sneeze"_s, u"sneeze"_s},
    {u"dog_bark"_s, u"bark"_s}, {u"dog"_s, u"bark"_s}, {u"baby_crying"_s, u"baby"_s}, {u"door_bell"_s, u"doorbell"_s},
    {u"knock"_s, u"knock"_s}, {u"typing"_s, u"typing"_s}, {u"clapping"_s, u"clap"_s}, {u"finger_snapping"_s, u"snap"_s}};
// Kinds a label neither learns from nor against: they are the same sound to the user.
const std::map<QString, QString> twinOf{{u"clap"_s, u"snap"_s}, {u"snap"_s, u"clap"_s}};

struct Example
{
    std::array<float, featureCount> x{};
    QString kind;
    // Per label: 1 a positive, 0 a negative, -1 not used for that label.
    std::array<int, labelCount> target{};
    double weight = 1;
};

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    SoundSet set(SoundSet::Use::Tuning, dir);
    SoundFeatureExtractor extractor;
    std::vector<Example> examples;

    for (const QString &kind : SoundSet::evaluatedKinds() + SoundSet::tuningOnlyKinds()) {
        for (bool room : {false, true}) {
            const SoundSet::Track track = set.make(kind, room);
            if (track.samples.empty()) {
                std::fprintf(stderr, "%s\n", qPrintable(set.error()));
                return 1;
            }
            const int step = SoundFeatureExtractor::windowLength / 4;
            for (size_t start = 0; start + SoundFeatureExtractor::windowLength <= track.samples.size(); start += step) {
                const SoundFeatures features = extractor.measure(track.samples.data() + start);
                if (features.peakDb < SoundClassifierWeights::quietDb)
                    continue;
                const double ws = double(start) / SoundSet::sampleRate;
                const double we = ws + 0.5;
                // Is the window the kind's own sound, partly it, or none of it?
                int own = 1;
                if (SoundSet::isEvent(kind)) {
                    own = 0;
                    for (const auto &event : track.events) {
                        const double overlap = std::min(we, event.end) - std::max(ws, event.start);
                        if (overlap <= 0)
                            continue;
                        const bool onset = event.start >= ws && event.start <= we - 0.03;
                        own = onset || overlap >= 0.35 ? 1 : -1;
                        break;
                    }
                }
                Example example;
                std::copy(features.values.begin(), features.values.end(), example.x.begin());
                example.kind = own == 1 ? kind : (own == 0 ? u"quiet"_s : u"part"_s);
                for (int l = 0; l < labelCount; ++l) {
                    const QString source = sourceOf.at(QString::fromLatin1(FeatureSoundClassifier::labelNames[l]));
                    if (source == kind)
                        example.target[l] = own;
                    else if (own != 0 && twinOf.count(kind) && twinOf.at(kind) == source)
                        example.target[l] = -1;
                    else
                        example.target[l] = own == 0 || own == 1 ? 0 : -1;
                }
                examples.push_back(example);
            }
        }
        std::fprintf(stderr, "%s: %zu windows so far\n", qPrintable(kind), examples.size());
    }

    // Standardise, fit each label's logistic, and bring the weights back to the raw features.
    std::array<double, featureCount> mean{}, spread{};
    for (const Example &e : examples)
        for (int i = 0; i < featureCount; ++i)
            mean[i] += e.x[i];
    for (double &m : mean)
        m /= double(examples.size());
    for (const Example &e : examples)
        for (int i = 0; i < featureCount; ++i)
            spread[i] += (e.x[i] - mean[i]) * (e.x[i] - mean[i]);
    for (double &s : spread)
        s = std::max(1e-6, std::sqrt(s / double(examples.size())));

    // Everyday sounds weigh more as negatives: a rule fired by them mutes the user mid-sentence.
    const std::map<QString, double> everydayWeight{{u"speech"_s, 40}, {u"music"_s, 40}, {u"noise"_s, 15}, {u"quiet"_s, 2}};
    // Typing vetoes a double or triple clap or snap: claps and snaps in twos and threes must not
    // sound like typing.
    const QString vetoLabel = u"typing"_s;
    const QStringList vetoed{u"clap"_s, u"snap"_s};

    std::printf("constexpr Row table[] = {\n");
    for (int l = 0; l < labelCount; ++l) {
        const QString label = QString::fromLatin1(FeatureSoundClassifier::labelNames[l]);
        std::map<QString, double> negativeWeight = everydayWeight;
        if (label == vetoLabel)
            for (const QString &kind : vetoed)
                negativeWeight[kind] = 40;
        double positives = 0, negatives = 0;
        for (const Example &e : examples) {
            if (e.target[l] == 1)
                positives += 1;
            else if (e.target[l] == 0)
                negatives += negativeWeight.count(e.kind) ? negativeWeight.at(e.kind) : 1;
        }
        std::array<double, featureCount + 1> w{}, m{}, v{};
        const double lambda = 1e-3;
        const double rate = 0.05;
        for (int iteration = 1; iteration <= 1500; ++iteration) {
            std::array<double, featureCount + 1> gradient{};
            for (const Example &e : examples) {
                if (e.target[l] < 0)
                    continue;
                double z = w[featureCount];
                for (int i = 0; i < featureCount; ++i)
                    z += w[i] * (e.x[i] - mean[i]) / spread[i];
                const double p = 1 / (1 + std::exp(-z));
                double weight = e.target[l] == 1 ? 0.5 / positives
                                                 : 0.5 / negatives * (negativeWeight.count(e.kind) ? negativeWeight.at(e.kind) : 1);
                const double error = (p - e.target[l]) * weight;
                for (int i = 0; i < featureCount; ++i)
                    gradient[i] += error * (e.x[i] - mean[i]) / spread[i];
                gradient[featureCount] += error;
            }
            for (int i = 0; i <= featureCount; ++i) {
                if (i < featureCount)
                    gradient[i] += lambda * w[i];
                m[i] = 0.9 * m[i] + 0.1 * gradient[i];
                v[i] = 0.999 * v[i] + 0.001 * gradient[i] * gradient[i];
                const double mh = m[i] / (1 - std::pow(0.9, iteration));
                const double vh = v[i] / (1 - std::pow(0.999, iteration));
                w[i] -= rate * mh / (std::sqrt(vh) + 1e-8);
            }
        }
        double bias = w[featureCount];
        std::array<double, featureCount> raw{};
        for (int i = 0; i < featureCount; ++i) {
            raw[i] = w[i] / spread[i];
            bias -= w[i] * mean[i] / spread[i];
        }
        // Then lower the bias until everyday sounds of the tuning set stay below the label's
        // threshold in all but 0.1 % of their windows, with a margin.
        const double threshold = SoundSet::threshold(label);
        const bool mutes = SoundSet::muteLabels().contains(label);
        const double needed = std::log(threshold / (1 - threshold));
        auto logit = [&](const Example &e) {
            double z = bias;
            for (int i = 0; i < featureCount; ++i)
                z += raw[i] * e.x[i];
            return z;
        };
        std::vector<double> everyday;
        for (const Example &e : examples)
            if (e.target[l] == 0 && everydayWeight.count(e.kind) && e.kind != u"quiet"_s)
                everyday.push_back(logit(e));
        std::sort(everyday.begin(), everyday.end());
        const double high = everyday.empty() ? -100 : everyday[size_t(double(everyday.size() - 1) * 0.999)];
        double shift = mutes ? std::max(0.0, high - needed + 1.0) : 0.0;
        // A group is vetoed by any one of its windows: the veto stays below its threshold, with a
        // margin, in all but 0.2 % of the vetoed sounds' windows.
        if (label == vetoLabel) {
            std::vector<double> spared;
            for (const Example &e : examples)
                if (e.target[l] == 0 && vetoed.contains(e.kind))
                    spared.push_back(logit(e));
            std::sort(spared.begin(), spared.end());
            if (!spared.empty())
                shift = std::max(0.0, spared[size_t(double(spared.size() - 1) * 0.998)] - needed + 2.5);
        }
        bias -= shift;
        int own = 0, heard = 0;
        for (const Example &e : examples) {
            if (e.target[l] != 1)
                continue;
            ++own;
            heard += logit(e) >= needed ? 1 : 0;
        }
        std::fprintf(stderr, "%s: bias lowered by %.2f; %d of %d own windows reach %.2f\n", qPrintable(label), shift,
                     heard, own, threshold);
        std::printf("    {\"%s\", %.3f,\n     {", FeatureSoundClassifier::labelNames[l], bias);
        for (int i = 0; i < featureCount; ++i)
            std::printf("%s%.3f", i ? ", " : "", raw[i]);
        std::printf("}},\n");
    }
    std::printf("};\n");
    return 0;
}
