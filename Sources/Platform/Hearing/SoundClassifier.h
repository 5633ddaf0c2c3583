#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// One label of a verdict and how sure the classifier is of it, 0 to 1.
struct SoundScore
{
    QString label;
    double confidence = 0;

    friend bool operator==(const SoundScore &, const SoundScore &) = default;
};

// The classifier's verdict over one stretch of audio. Times are seconds on the stream's own clock:
// samples fed so far divided by the sample rate the stream was made for.
struct SoundVerdict
{
    double start = 0;
    double end = 0;
    std::vector<SoundScore> scores; // every label of the classifier, in the order of labels()

    // The confidence of one label; 0 when the verdict does not carry it.
    double confidence(const QString &label) const
    {
        for (const SoundScore &score : scores)
            if (score.label == label)
                return score.confidence;
        return 0;
    }

    friend bool operator==(const SoundVerdict &, const SoundVerdict &) = default;
};

// Names sounds in a stream of audio: one verdict over each window of windowSeconds(), a new
// window every stepSeconds() of audio. Every sound tool makes its own stream and feeds it from its
// analysis thread; a stream is used by one thread at a time and never touches the GUI thread.
class SoundClassifier
{
public:
    // The classifier's state over one capture. It holds all it needs and may outlive the
    // classifier: the analysis thread that feeds it is never waited for.
    class Stream
    {
    public:
        virtual ~Stream() = default;
        // Feeds mono samples (-1 to 1) and calls `verdict` for every window they complete, in
        // order, before returning.
        virtual void analyze(const float *samples, qsizetype count,
                             const std::function<void(const SoundVerdict &)> &verdict) = 0;
    };

    virtual ~SoundClassifier() = default;
    // The audio one verdict hears, and the audio between the starts of two verdicts, in seconds.
    virtual double windowSeconds() const = 0;
    virtual double stepSeconds() const = 0;
    // The labels every verdict scores.
    virtual QStringList labels() const = 0;
    // A fresh stream for audio at `sampleRate` samples per second (positive).
    virtual std::unique_ptr<Stream> makeStream(double sampleRate) const = 0;
    // Non-empty only when nothing can be classified here.
    virtual QString unavailableReason() const { return {}; }
    // False while the classifier is still being loaded: streams take audio but give no verdict
    // until it is ready, and unavailableReason() is empty until loading has failed.
    virtual bool isReady() const { return true; }
};
