#include "ClassifierGate.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double keptSeconds = 8.0;
constexpr qint64 pastLastOnset = 100'000; // µs: a window starting this soon after the last onset still counts
constexpr qint64 covering = 20'000;       // µs: a window covers an onset reaching this far past it
constexpr float typingLimit = 0.5f;
constexpr float perOnsetShare = 0.6f;

float clapOrSnap(const SoundWindow &window)
{
    return std::max(window.clap, window.snap);
}

long wholePercent(float value)
{
    return std::lround(value * 100.0f);
}
}

qint64 ClassifierGate::micros(double seconds)
{
    return std::llround(seconds * 1e6);
}

void ClassifierGate::add(const SoundWindow &window)
{
    m_windows.push_back(window);
    // Windows arrive in the order of their ends, so the first is the oldest.
    const double cutoff = window.end - keptSeconds;
    if (m_windows.front().end < cutoff)
        std::erase_if(m_windows, [cutoff](const SoundWindow &w) { return w.end < cutoff; });
}

ClassifierGate::Decision ClassifierGate::decide(const std::vector<double> &onsets, float threshold) const
{
    if (onsets.empty())
        return Decision::reject(QStringLiteral("no claps"));
    // Window times come from sample counts, onsets from frame counts: both are compared in whole
    // microseconds, so that a window starting exactly at an onset covers it.
    std::vector<SoundWindow> relevant;
    for (const SoundWindow &w : m_windows) {
        if (micros(w.end) > micros(onsets.front()) && micros(w.start) < micros(onsets.back()) + pastLastOnset)
            relevant.push_back(w);
    }
    if (relevant.empty())
        return Decision::reject(QStringLiteral("the sound classifier hadn't caught up"));

    float typing = 0;
    float best = 0;
    for (const SoundWindow &w : relevant) {
        typing = std::max(typing, w.typing);
        best = std::max(best, clapOrSnap(w));
    }
    if (typing >= typingLimit)
        return Decision::reject(QStringLiteral("they sounded like typing (") + percent(typing) + u')');
    // Only the clap and snap labels are read: music, singing or speech heard at the same time (the
    // computer playing, someone talking) never count against a clap.
    if (best < threshold) {
        return Decision::reject(QStringLiteral("they didn't sound like claps or snaps (") + failing(best, threshold)
                                + QStringLiteral(", needs ") + percent(threshold) + u')');
    }

    std::vector<float> scores;
    for (const double onset : onsets) {
        float score = 0;
        for (const SoundWindow &w : relevant) {
            if (micros(w.start) <= micros(onset) && micros(w.end) > micros(onset) + covering)
                score = std::max(score, clapOrSnap(w));
        }
        scores.push_back(std::min(score, 1.0f));
    }
    std::sort(scores.begin(), scores.end());
    const float weakest = scores.front();
    const float needed = perOnsetShare * threshold;
    // One soft clap of a triple (a hand that glanced, a clap lost under a louder one) does not undo
    // the two others when both are clear.
    const bool othersClear = scores.size() == 3 && scores[1] >= threshold;
    if (weakest < needed && !othersClear) {
        // The text says "clap" for snaps too.
        return Decision::reject(QStringLiteral("one of them didn't sound like a clap (") + failing(weakest, needed)
                                + QStringLiteral(", needs ") + percent(needed) + u')');
    }
    return Decision::accept(best);
}

QString ClassifierGate::percent(float value)
{
    return QString::number(wholePercent(value)) + u'%';
}

QString ClassifierGate::failing(float value, float floor)
{
    // A score under its floor never reads as the floor itself: 0.499 against 0.5 is "49%".
    return QString::number(std::min(wholePercent(value), wholePercent(floor) - 1)) + u'%';
}
