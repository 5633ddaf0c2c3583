/*
 * Turns live audio into scored labels with the YAMNet network. Loading resolves each label's class
 * names to indices and publishes the finished result through one atomic pointer, so readers see
 * either nothing or a complete answer. By that state makeStream gives a stream that runs the
 * network, one that stays silent, or one that waits and then creates one of the other two. In a
 * running stream, samples pass through resampling if needed, log-mel frames, a sliding patch and
 * the network to the verdict callback. Scores, class indices and labels() share the table's order
 * and match by position.
 */
#include "YamnetSoundClassifier.h"

#include "LogMelSpectrogram.h"
#include "Resampler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <optional>

// Each class name must equal a display name in the class list exactly, because one that is not
// found makes the whole classifier unavailable. Unused slots are null and the first null ends the
// row, so no name may follow a gap.
const std::array<YamnetSoundClassifier::Label, 16> YamnetSoundClassifier::labelTable{{
    {"speech", {"Speech", "Child speech, kid speaking", "Conversation", "Narration, monologue"}},
    {"music", {"Music"}},
    {"cough", {"Cough"}},
    {"sneeze", {"Sneeze"}},
    {"dog_bark", {"Bark", "Bow-wow"}},
    {"dog", {"Dog"}},
    {"baby_crying", {"Baby cry, infant cry"}},
    {"door_bell", {"Doorbell", "Ding-dong"}},
    {"knock", {"Knock"}},
    {"typing", {"Typing", "Computer keyboard", "Typewriter"}},
    {"clapping", {"Clapping"}},
    {"finger_snapping", {"Finger snapping"}},
    {"laughter", {"Laughter", "Baby laughter", "Giggle", "Snicker", "Belly laugh", "Chuckle, chortle"}},
    {"singing", {"Singing", "Choir", "Child singing", "Synthetic singing", "Rapping", "Humming"}},
    {"silence", {"Silence"}},
    {"bell", {"Bell", "Chime", "Ding", "Tubular bells", "Church bell", "Jingle bell"}},
}};

namespace {

constexpr int rate = YamnetModel::sampleRate;
constexpr int hop = LogMelSpectrogram::hop;
constexpr int frames = YamnetModel::patchFrames;
constexpr int bands = YamnetModel::melBands;

class YamnetStream final : public SoundClassifier::Stream
{
public:
    // m_forward takes the model first and is declared first, because m_scores is sized through it.
    YamnetStream(std::shared_ptr<const YamnetModel> model, std::vector<std::vector<int>> classes, double sampleRate,
                 int hopFrames, YamnetForward::Kernels kernels)
        : m_forward(std::move(model), kernels)
        , m_classes(std::move(classes))
        , m_hopFrames(hopFrames)
        , m_patch(size_t(frames) * bands)
        , m_scores(size_t(m_forward.model().classCount()))
    {
        if (sampleRate != rate)
            m_resampler.emplace(sampleRate, rate);
        // Fills in the names once, in table order; analyze then only overwrites the confidences.
        for (const YamnetSoundClassifier::Label &label : YamnetSoundClassifier::labelTable)
            m_verdict.scores.push_back({QString::fromLatin1(label.name), 0.0});
    }

    // Blocks may have any length, since samples short of a full frame wait in m_pcm for the next
    // call. With 400-sample frames and a hop of 160, a first block of 1,000 samples at 16 kHz
    // gives frames at 0, 160, 320 and 480; 640 samples are then erased and 360 kept.
    void analyze(const float *samples, qsizetype count, const std::function<void(const SoundVerdict &)> &verdict) override
    {
        if (m_resampler)
            m_resampler->run(samples, count, m_pcm);
        else
            m_pcm.insert(m_pcm.end(), samples, samples + count);
        size_t at = 0;
        // The hop is shorter than a frame, so `at` can't pass the end and the unsigned subtraction
        // can't wrap.
        while (m_pcm.size() - at >= size_t(LogMelSpectrogram::frameLength)) {
            // The patch keeps the newest 96 frames, oldest first.
            std::memmove(m_patch.data(), m_patch.data() + bands, sizeof(float) * size_t(frames - 1) * bands);
            m_frontEnd.frame(m_pcm.data() + at, m_patch.data() + size_t(frames - 1) * bands);
            at += hop;
            ++m_frames;
            // Nothing is scored until 96 real frames have replaced the zeros the patch began with.
            // With a hop of 24, the network runs at frames 96, 120, 144 and so on; the frames
            // between only shift the patch.
            if (m_frames < frames || (m_frames - frames) % m_hopFrames != 0)
                continue;
            m_forward.run(m_patch.data(), m_scores.data());
            for (size_t label = 0; label < m_classes.size(); ++label) {
                // The largest class score stands for the label, not the sum, so related classes
                // heard together don't inflate it: 0.3 for "Bark" and 0.6 for "Bow-wow" give 0.6.
                float best = 0;
                for (const int c : m_classes[label])
                    best = std::max(best, m_scores[size_t(c)]);
                m_verdict.scores[label].confidence = best;
            }
            // Times count from the stream's first sample. At frame 120 the patch began 24 hops in,
            // so it covers 0.24 s to 1.215 s.
            m_verdict.start = double((m_frames - frames) * hop) / rate;
            m_verdict.end = m_verdict.start + double(YamnetModel::patchSamples) / rate;
            // The callback gets a reference to the stream's own verdict, which the next patch
            // overwrites; to keep it, copy it.
            if (verdict)
                verdict(m_verdict);
        }
        // Erases once per call rather than once per frame, and leaves the samples that the next
        // frame shares with the last.
        m_pcm.erase(m_pcm.begin(), m_pcm.begin() + qsizetype(at));
    }

private:
    YamnetForward m_forward;
    LogMelSpectrogram m_frontEnd;
    std::vector<std::vector<int>> m_classes;
    int m_hopFrames;
    std::optional<Resampler> m_resampler;
    std::vector<float> m_pcm; // 16 kHz samples from the start of the next frame on
    std::vector<float> m_patch;
    std::vector<float> m_scores;
    // Counts the frames since the stream began and is never reset, as both the hop schedule and
    // the verdict times derive from it.
    qint64 m_frames = 0;
    SoundVerdict m_verdict;
};

// Unavailable: hears nothing.
class SilentStream final : public SoundClassifier::Stream
{
public:
    void analyze(const float *, qsizetype, const std::function<void(const SoundVerdict &)> &) override {}
};

// Made while the network is still loading: drops the audio until it is in, then hands the rest to
// a stream of the network, its verdicts' times moved by the audio dropped.
class PendingStream final : public SoundClassifier::Stream
{
public:
    // Holds the shared load state rather than the classifier, so the stream stays valid if the
    // classifier goes first.
    PendingStream(std::shared_ptr<const YamnetSoundClassifier::Shared> shared, double sampleRate, int hopFrames,
                  YamnetForward::Kernels kernels)
        : m_shared(std::move(shared)), m_sampleRate(sampleRate), m_hopFrames(hopFrames), m_kernels(kernels)
    {
    }

    void analyze(const float *samples, qsizetype count, const std::function<void(const SoundVerdict &)> &verdict) override
    {
        // The load state is consulted only until a stream has been chosen; that choice is then
        // final.
        if (!m_stream) {
            const std::shared_ptr<const YamnetSoundClassifier::Loaded> loaded = m_shared->loaded.load();
            if (!loaded) {
                // Counted at the caller's rate, before any resampling. The block that finds the
                // network loaded is not dropped but analyzed in full.
                m_dropped += count;
                return;
            }
            if (loaded->model)
                m_stream = std::make_unique<YamnetStream>(loaded->model, loaded->classes, m_sampleRate, m_hopFrames, m_kernels);
            else
                m_stream = std::make_unique<SilentStream>();
        }
        // 24,000 samples dropped at 48 kHz give an offset of 0.5 s, so a verdict for 0 to 0.975 s
        // is reported as 0.5 to 1.475 s.
        const double offset = double(m_dropped) / m_sampleRate;
        m_stream->analyze(samples, count, [&](const SoundVerdict &heard) {
            // The inner stream is always handed this lambda, which is never empty, so an empty
            // callback has to be caught here.
            if (!verdict)
                return;
            SoundVerdict moved = heard;
            moved.start += offset;
            moved.end += offset;
            verdict(moved);
        });
    }

private:
    std::shared_ptr<const YamnetSoundClassifier::Shared> m_shared;
    double m_sampleRate;
    int m_hopFrames;
    YamnetForward::Kernels m_kernels;
    std::unique_ptr<SoundClassifier::Stream> m_stream;
    qint64 m_dropped = 0;
};

// The network and the classes of each label, or why it can't be used.
std::shared_ptr<const YamnetSoundClassifier::Loaded> loadWith(const YamnetSoundClassifier::Loader &loader)
{
    // The result either has a model and one index list per label, or has no model and a reason
    // that is not empty.
    auto loaded = std::make_shared<YamnetSoundClassifier::Loaded>();
    loaded->model = loader(&loaded->unavailable);
    if (!loaded->model) {
        if (loaded->unavailable.isEmpty())
            loaded->unavailable = QStringLiteral("The sound model could not be loaded.");
        return loaded;
    }
    for (const YamnetSoundClassifier::Label &label : YamnetSoundClassifier::labelTable) {
        std::vector<int> indices;
        for (const char *name : label.classes) {
            if (!name)
                break;
            const int index = loaded->model->classIndex(QString::fromLatin1(name));
            if (index < 0) {
                loaded->unavailable = QStringLiteral("The sound model's class list has no class named \"%1\".")
                                          .arg(QString::fromLatin1(name));
                // Streams decide by the model pointer alone, so it is cleared along with the
                // partly filled lists; otherwise a stream would run with labels missing.
                loaded->model.reset();
                loaded->classes.clear();
                return loaded;
            }
            indices.push_back(index);
        }
        loaded->classes.push_back(std::move(indices));
    }
    return loaded;
}

}

YamnetSoundClassifier::Loader YamnetSoundClassifier::fromFolder(const QString &folder)
{
    // Captures the folder by value, since the loader may run later on another thread.
    return [folder](QString *error) {
        const QDir dir(folder);
        return YamnetModel::load(dir.filePath(QStringLiteral("yamnet.tflite")),
                                 dir.filePath(QStringLiteral("yamnet_class_map.csv")), error);
    };
}

YamnetSoundClassifier::YamnetSoundClassifier(const QString &modelFolder, int hopFrames, YamnetForward::Kernels kernels)
    : YamnetSoundClassifier(fromFolder(modelFolder), Loading::Now, hopFrames, kernels)
{
}

YamnetSoundClassifier::YamnetSoundClassifier(Loader loader, Loading loading, int hopFrames, YamnetForward::Kernels kernels)
    : m_kernels(YamnetForward::available(kernels) ? kernels : YamnetForward::Kernels::Portable)
{
    // Set in the body because m_hopFrames is declared before m_kernels: an initializer would read
    // m_kernels before it has a value. The choice follows the kernels actually used, after any
    // fallback to the portable ones.
    m_hopFrames = hopFrames > 0 ? hopFrames
                                : m_kernels == YamnetForward::Kernels::Avx2 ? fastHopFrames : portableHopFrames;
    if (loading == Loading::Now) {
        m_shared->loaded.store(loadWith(loader));
        return;
    }
    // Reading and unpacking the network takes tens of milliseconds: never on the thread that
    // builds the program's services, which is the GUI thread.
    m_loading = std::thread([shared = m_shared, loader = std::move(loader)] { shared->loaded.store(loadWith(loader)); });
}

YamnetSoundClassifier::~YamnetSoundClassifier()
{
    // Destroying a std::thread that is still joinable ends the program, so the join is needed even
    // when the worker has long finished. After Loading::Now there is no thread to join.
    if (m_loading.joinable())
        m_loading.join();
}

QString YamnetSoundClassifier::unavailableReason() const
{
    // Empty while loading as well as after success; isReady() tells the two apart.
    const std::shared_ptr<const Loaded> loaded = m_shared->loaded.load();
    return loaded ? loaded->unavailable : QString();
}

bool YamnetSoundClassifier::isReady() const
{
    // True once loading has ended, even if it failed, so a ready classifier can still be
    // unavailable.
    return m_shared->loaded.load() != nullptr;
}

std::shared_ptr<const YamnetModel> YamnetSoundClassifier::model() const
{
    const std::shared_ptr<const Loaded> loaded = m_shared->loaded.load();
    return loaded ? loaded->model : nullptr;
}

QString YamnetSoundClassifier::installedModelFolder()
{
    // applicationDirPath needs an application object; without one only the built-in folder is
    // left.
    const QString beside = QCoreApplication::instance()
                               ? QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/quillo/models"))
                               : QString();
    // Only the network file is looked for here. A missing class map shows up later, when loading
    // fails.
    if (!beside.isEmpty() && QFileInfo::exists(beside + QStringLiteral("/yamnet.tflite")))
        return QDir::cleanPath(beside);
    return QStringLiteral(QUILLO_MODELS_INSTALLED);
}

QStringList YamnetSoundClassifier::labels() const
{
    QStringList names;
    for (const Label &label : labelTable)
        names.append(QString::fromLatin1(label.name));
    return names;
}

std::unique_ptr<SoundClassifier::Stream> YamnetSoundClassifier::makeStream(double sampleRate) const
{
    // A rate of zero or below is taken as 16 kHz, which also keeps the waiting stream from
    // dividing by zero.
    const double streamRate = sampleRate > 0 ? sampleRate : rate;
    const std::shared_ptr<const Loaded> loaded = m_shared->loaded.load();
    if (!loaded)
        return std::make_unique<PendingStream>(m_shared, streamRate, m_hopFrames, m_kernels);
    if (!loaded->model)
        return std::make_unique<SilentStream>();
    return std::make_unique<YamnetStream>(loaded->model, loaded->classes, streamRate, m_hopFrames, m_kernels);
}

double YamnetSoundClassifier::windowSeconds() const
{
    return double(YamnetModel::patchSamples) / rate;
}

double YamnetSoundClassifier::stepSeconds() const
{
    // The time between verdicts: 24 frames of 160 samples at 16 kHz make 0.24 s, and 48 make 0.48
    // s.
    return double(m_hopFrames) * hop / rate;
}
