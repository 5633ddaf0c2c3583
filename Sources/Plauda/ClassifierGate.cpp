/*
 * Judges a group of onsets by the classifier windows gathered before it. Windows are added as they
 * arrive and dropped by stream time; a decision takes those overlapping the group and applies its
 * tests in order: typing, the best score, then each onset by itself. The first failed test
 * supplies the reason for the rejection.
 */
#include "ClassifierGate.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double keptSeconds = 8.0;
constexpr double pastLastOnset = 0.1; // a window starting this soon after the last onset still counts
constexpr double covering = 0.02;     // a window covers an onset reaching this far past it
constexpr float typingLimit = 0.5f;
constexpr float perOnsetShare = 0.6f;

float clapOrSnap(const SoundWindow &window)
{
    return std::max(window.clap, window.snap);
}
}

void ClassifierGate::add(const SoundWindow &window)
{
    m_windows.push_back(window);
    // Windows arrive in the order of their ends, so the first is the oldest.
    const double cutoff = window.end - keptSeconds;
    // The erase scans the whole vector, so it is skipped until the oldest window has expired.
    if (m_windows.front().end < cutoff)
        std::erase_if(m_windows, [cutoff](const SoundWindow &w) { return w.end < cutoff; });
}

ClassifierGate::Decision ClassifierGate::decide(const std::vector<double> &onsets, float threshold) const
{
    if (onsets.empty())
        return Decision::reject(QStringLiteral("no claps"));
    std::vector<SoundWindow> relevant;
    for (const SoundWindow &w : m_windows) {
        if (w.end > onsets.front() && w.start < onsets.back() + pastLastOnset)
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
    // Typing is tested before claps, so one window at 0.5 or more rejects the group however high
    // its clap score is.
    if (typing >= typingLimit)
        return Decision::reject(QStringLiteral("they sounded like typing (") + percent(typing) + u')');
    if (best < threshold) {
        return Decision::reject(QStringLiteral("they didn't sound like claps or snaps (") + percent(best)
                                + QStringLiteral(", needs ") + percent(threshold) + u')');
    }

    // The group is only as good as its weakest onset, and an onset takes its best covering window.
    // With a threshold of 0.5 each needs 0.6 × 0.5 = 0.3, so onsets scoring 0.8 and 0.2 are
    // rejected although the best passes. An onset no window covers scores 0.
    float weakest = 1.0f;
    for (const double onset : onsets) {
        float score = 0;
        for (const SoundWindow &w : relevant) {
            if (w.start <= onset && w.end > onset + covering)
                score = std::max(score, clapOrSnap(w));
        }
        weakest = std::min(weakest, score);
    }
    const float needed = perOnsetShare * threshold;
    if (weakest < needed) {
        // The text says "clap" for snaps too.
        return Decision::reject(QStringLiteral("one of them didn't sound like a clap (") + percent(weakest)
                                + QStringLiteral(", needs ") + percent(needed) + u')');
    }
    return Decision::accept(best);
}

QString ClassifierGate::percent(float value)
{
    return QString::number(std::lround(value * 100.0f)) + u'%';
}
