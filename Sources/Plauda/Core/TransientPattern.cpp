#include "TransientPattern.h"


#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
constexpr float silenceDB = -180; // digital silence: the absent limit
constexpr double frameSeconds = 0.01;
constexpr std::int64_t busySettling = 3; // frames
constexpr float reboundDB = 6;
constexpr float playingHysteresisDB = 2;

const QString longSound = QStringLiteral("one was a long sound, not a clap");
const QString otherNoise = QStringLiteral("there was other noise between them");

int frameCount(double seconds)
{
    return std::max(1, int(TransientPattern::framesOf(seconds)));
}

// The median and the 90th percentile (the values at n / 2 and 9n / 10 once sorted) of the newest
// `count` values; `scratch` is reused so that no frame allocates.
std::pair<float, float> medianAndNinetieth(const std::deque<float> &history, int count, std::vector<float> &scratch)
{
    const auto n = std::min<size_t>(size_t(count), history.size());
    scratch.assign(history.end() - std::ptrdiff_t(n), history.end());
    const auto middle = scratch.begin() + std::ptrdiff_t(n / 2);
    const auto high = scratch.begin() + std::ptrdiff_t(9 * n / 10);
    std::nth_element(scratch.begin(), middle, scratch.end());
    const float median = *middle;
    if (high == middle)
        return {median, median};
    std::nth_element(middle + 1, high, scratch.end());
    return {median, *high};
}
}

TransientPattern::TransientPattern() : TransientPattern(Tuning{}) {}

std::int64_t TransientPattern::framesOf(double seconds)
{
    return std::llround(seconds * framesPerSecond);
}

TransientPattern::TransientPattern(const Tuning &tuning) : tuning(tuning) {}

void TransientPattern::setMacIsPlaying(bool playing)
{
    m_macIsPlaying = playing;
    if (!playing) {
        // What was taken for the music's beat or its softer moments is no longer told apart.
        m_isPlaying = false;
        m_beat = false;
        m_heardOnsets.clear();
        m_busyLevels.clear();
    }
}

float TransientPattern::runLimit() const
{
    if (m_runPeaks.empty())
        return silenceDB;
    return *std::max_element(m_runPeaks.begin(), m_runPeaks.end()) - tuning.runSpreadDB;
}

void TransientPattern::markBusy()
{
    // The music's beat and its tail leave the quiet around a group alone.
    if (m_beat)
        return;
    m_lastBusy = std::max(m_lastBusy, m_frames);
    m_recentBusy.push_back(m_frames);
    if (m_isPlaying)
        m_busyLevels.push_back({m_frames, m_level});
}

std::vector<TransientPattern::Event> TransientPattern::feed(float db)
{
    std::vector<Event> events;
    m_level = db;
    while (!m_busyLevels.empty() && m_busyLevels.front().first < m_frames - framesOf(tuning.preQuiet))
        m_busyLevels.pop_front();
    if (m_frames == 0) {
        m_floorDB = std::max(db, tuning.minimumFloorDB);
        m_previous = {db, db};
    }
    while (!m_recentBusy.empty() && m_recentBusy.front() <= m_frames - busySettling) {
        m_settledBusy = std::max(m_settledBusy, m_recentBusy.front());
        m_recentBusy.pop_front();
    }

    const float limit = runLimit();
    const bool busy = m_isPlaying
        ? db >= limit && db >= std::max(m_floorDB + tuning.quietDB, m_backgroundPeakDB + tuning.playingQuietDB)
        : db >= m_floorDB + tuning.quietDB;
    const float threshold = m_isPlaying
        ? std::max({limit, m_backgroundDB + tuning.riseDB, m_backgroundPeakDB + tuning.standOutDB})
        : m_floorDB + tuning.riseDB;
    const bool onset = db >= threshold && db >= tuning.minimumPeakDB
        && db - std::min(m_previous.first, m_previous.second) >= tuning.riseDB;

    switch (m_phase) {
    case Phase::Rising: {
        const float peak = std::max(db, m_peak);
        // While playing, a clap has also ended once it sinks back into the music: a note that
        // starts under it would otherwise keep it "loud" and make it a long sound.
        const bool loud = db > peak - tuning.decayDB && db > m_floorDB + tuning.nearFloorDB
            && (!m_isPlaying || db >= m_backgroundPeakDB + tuning.playingQuietDB);
        if (loud && m_frames - m_onset > framesOf(tuning.maxDecay)) {
            m_phase = Phase::Sustained;
            noise(longSound);
        } else if (loud) {
            m_peak = peak;
        } else {
            endTransient(db, peak, events);
        }
        break;
    }
    case Phase::Tail:
        if (onset) {
            startTransient(db);
        } else if (!busy) {
            m_phase = Phase::Idle;
            m_loudRun = 0;
        } else if (m_frames - m_end > framesOf(tuning.tail)) {
            m_phase = Phase::Idle;
            m_loudRun = 1;
            markBusy();
        } else if (echo(db)) {
            m_low = std::min(m_low, db);
            markBusy();
        } else if (db > m_low + reboundDB && m_frames - m_lastOnset < framesOf(tuning.refractory)) {
            // A rebound inside the refractory time: the same transient goes on.
            m_phase = Phase::Rising;
            m_onset = m_lastOnset;
            m_peak = db;
        } else if (db > m_low + reboundDB) {
            m_phase = Phase::Idle;
            noise(otherNoise);
        } else {
            m_low = std::min(m_low, db);
            markBusy();
        }
        break;
    case Phase::Idle:
        if (onset) {
            startTransient(db);
        } else if (busy && m_beat) {
            // A beat of the music dying away is not noise between claps.
        } else if (busy && echo(db)) {
            markBusy();
        } else if (busy) {
            ++m_loudRun;
            markBusy();
            if (m_loudRun >= 3)
                noise(otherNoise);
        } else {
            m_loudRun = 0;
            m_beat = false;
        }
        break;
    case Phase::Sustained:
        // Onsets inside a long sound are part of it.
        if (!busy)
            m_phase = Phase::Idle;
        else
            markBusy();
        break;
    }

    finish(events);
    reportSpoiled(events);
    updateFloor(db);
    if (m_phase == Phase::Idle || m_phase == Phase::Sustained)
        updateBackground(db);

    m_previous = {m_previous.second, db};
    ++m_frames;
    return events;
}

void TransientPattern::endTransient(float db, float peak, std::vector<Event> &events)
{
    // A transient resumed from its tail, or restarted inside the refractory time, keeps its
    // onset and is reported once.
    if (m_beat) {
        // A beat of the music: told, but no part of a group and no end a group waits for.
        if (m_lastReported != m_onset)
            events.push_back(Transient{seconds(m_onset), peak});
        m_lastReported = m_onset;
        m_phase = Phase::Tail;
        m_end = m_frames;
        m_low = db;
        m_echo.reset();
        return;
    }
    if (m_lastReported != m_onset) {
        events.push_back(Transient{seconds(m_onset), peak});
        // While playing, a transient well above the group's others starts the group afresh: the
        // earlier ones were the music.
        if (m_isPlaying && !m_runPeaks.empty()
            && *std::max_element(m_runPeaks.begin(), m_runPeaks.end()) + tuning.runSpreadDB < peak
            && !m_onsets.empty() && m_onsets.back() == m_onset) {
            m_onsets = {m_onset};
            m_runPeaks.clear();
        }
        m_runPeaks.push_back(peak);
        m_lastReported = m_onset;
    }
    m_lastEnd = m_frames;
    markBusy();
    m_phase = Phase::Tail;
    m_end = m_frames;
    m_low = db;
    m_echo = Echo{peak, db};
}

void TransientPattern::startTransient(float db)
{
    if (m_frames - m_lastOnset < framesOf(tuning.refractory)) {
        m_phase = Phase::Rising;
        m_onset = m_lastOnset;
        m_peak = db;
        return;
    }
    m_loudRun = 0;
    m_phase = Phase::Rising;
    m_onset = m_frames;
    m_peak = db;
    // While playing, an onset that keeps the music's beat is the music: it is reported as a
    // transient but joins no group, spoils none and leaves the quiet around a group alone.
    m_beat = false;
    if (m_isPlaying) {
        while (!m_heardOnsets.empty() && m_heardOnsets.front().frame < m_frames - beatSeries * beatLongest - beatWobble)
            m_heardOnsets.pop_front();
        m_beat = onBeat(m_frames, db);
        m_heardOnsets.push_back({m_frames, db});
    } else {
        m_heardOnsets.clear();
    }
    if (m_beat) {
        m_lastOnset = m_frames;
        return;
    }
    // While playing, the quiet before a group is measured against the onset: the music's softer
    // moments (more than runSpreadDB under it) do not break it, and a lone transient of them that
    // found no quiet itself blocks nothing (alone it would be dropped silently).
    const bool quietBefore = m_frames - m_settledBusy >= framesOf(tuning.preQuiet) || quietUnder(db);
    if (m_spoiled && m_spoiled->count == 1 && m_onsets.empty() && quietUnder(db))
        m_spoiled.reset();
    if (m_spoiled) {
        ++m_spoiled->count; // a broken group keeps counting its transients
    } else if (m_onsets.empty() && quietBefore) {
        m_onsets = {m_frames};
        m_runPeaks.clear();
    } else if (m_onsets.empty()) {
        m_spoiled = Spoiled{QStringLiteral("there was no quiet before the first one"), 1};
    } else {
        // In whole frames: 0.70 s is 70 frames at every frame position.
        const std::int64_t gap = m_frames - m_onsets.back();
        const QString ms = QString::number(static_cast<long long>(gap * (1000 / framesPerSecond)));
        if (gap < framesOf(tuning.minGap))
            spoil(QStringLiteral("they were too close together (") + ms + QStringLiteral(" ms)"));
        else if (gap > framesOf(tuning.maxGap))
            spoil(QStringLiteral("they were too far apart (") + ms + QStringLiteral(" ms)"));
        else if (m_onsets.size() >= 3)
            spoil(QStringLiteral("there were more than 3 in a row"));
        else
            m_onsets.push_back(m_frames);
    }
    m_lastOnset = m_frames;
    markBusy();
}

bool TransientPattern::echo(float db)
{
    // The room's echo of the latest transient: in a hall or an office the reflections swell in
    // the first tenth of a second after the direct sound has died away, then only fade (at
    // echoFadeDB a second or faster: a reverberation time of 3 s), and stay far below the
    // transient itself. Neither other noise between claps nor the same transient going on. A
    // frame louder than that ends the echo.
    if (!m_echo)
        return false;
    const std::int64_t since = m_frames - m_end;
    const bool swelling = since <= framesOf(echoSwell);
    float allowed = m_echo->peak - tuning.decayDB;
    if (!swelling)
        allowed = std::min(allowed, m_echo->loudest - echoFadeDB * float(since - framesOf(echoSwell)) / framesPerSecond);
    if (db > allowed) {
        m_echo.reset();
        return false;
    }
    if (swelling)
        m_echo->loudest = std::max(m_echo->loudest, db);
    return true;
}

bool TransientPattern::quietUnder(float db) const
{
    // Busy moments of the last preQuiet, but for the settling ones of the onset itself.
    if (!m_isPlaying)
        return false;
    for (const auto &[frame, level] : m_busyLevels)
        if (frame <= m_frames - busySettling && level >= db - tuning.runSpreadDB)
            return false;
    return true;
}

bool TransientPattern::onBeat(std::int64_t frame, float db) const
{
    const auto counts = [&](const HeardOnset &heard) { return heard.db >= db - tuning.runSpreadDB; };
    // The heard onset that counts nearest to `at` within the beat's wobble, or none.
    const auto near = [&](std::int64_t at) -> std::optional<std::int64_t> {
        std::optional<std::int64_t> best;
        for (const HeardOnset &heard : m_heardOnsets)
            if (counts(heard) && std::abs(heard.frame - at) <= beatWobble
                && (!best || std::abs(heard.frame - at) < std::abs(*best - at)))
                best = heard.frame;
        return best;
    };
    for (auto last = m_heardOnsets.rbegin(); last != m_heardOnsets.rend(); ++last) {
        if (!counts(*last))
            continue;
        const std::int64_t period = frame - last->frame;
        if (period < beatShortest)
            continue;
        if (period > beatLongest)
            break;
        std::int64_t at = last->frame;
        int series = 1;
        while (series < beatSeries - 1) {
            const std::optional<std::int64_t> earlier = near(at - period);
            if (!earlier)
                break;
            at = *earlier;
            ++series;
        }
        if (series >= beatSeries - 1)
            return true;
    }
    return false;
}

void TransientPattern::spoil(const QString &reason)
{
    m_spoiled = Spoiled{reason, int(m_onsets.size()) + 1};
    m_onsets.clear();
    m_runPeaks.clear();
}

void TransientPattern::noise(const QString &reason)
{
    if (m_beat)
        return; // a beat that lasts or rebounds is still the music
    markBusy();
    // Only a group being collected takes the reason; a spoiled one keeps its first.
    if (!m_onsets.empty()) {
        m_spoiled = Spoiled{reason, int(m_onsets.size())};
        m_onsets.clear();
        m_runPeaks.clear();
    }
}

void TransientPattern::finish(std::vector<Event> &events)
{
    if (m_onsets.empty() || m_frames - m_lastEnd < framesOf(tuning.postQuiet)
        || m_frames - m_onsets.back() < framesOf(tuning.maxGap) || (m_phase != Phase::Tail && m_phase != Phase::Idle))
        return;
    if (m_onsets.size() >= 2) {
        std::vector<double> onsets;
        for (const std::int64_t onset : m_onsets)
            onsets.push_back(seconds(onset));
        events.push_back(Pattern{m_onsets.size() == 3 ? Gesture::Triple : Gesture::Double, std::move(onsets)});
    }
    m_onsets.clear();
    m_runPeaks.clear();
}

void TransientPattern::reportSpoiled(std::vector<Event> &events)
{
    if (!m_spoiled || !m_onsets.empty() || m_frames - m_lastBusy < framesOf(tuning.preQuiet))
        return;
    // A single spoiled transient is dropped silently.
    if (m_spoiled->count >= 2)
        events.push_back(Rejected{m_spoiled->reason, m_spoiled->count, seconds(m_frames)});
    m_spoiled.reset();
}

void TransientPattern::updateFloor(float db)
{
    const float x = std::max(db, tuning.minimumFloorDB);
    if (x < m_floorDB) {
        m_floorDB += (x - m_floorDB) * 0.3f;
        return;
    }
    // The floor settles quickly in the first half second of listening.
    const float rate = tuning.floorRise * float(frameSeconds) * (m_frames < 50 ? 20 : 1);
    m_floorDB += std::min(rate, x - m_floorDB);
}

void TransientPattern::updateBackground(float db)
{
    m_history.push_back(std::max(db, tuning.minimumFloorDB));
    const auto kept = size_t(frameCount(std::max(tuning.playingWindow, tuning.backgroundWindow)));
    while (m_history.size() > kept)
        m_history.pop_front();

    std::tie(m_backgroundDB, m_backgroundPeakDB) = medianAndNinetieth(m_history, frameCount(tuning.backgroundWindow), m_scratch);

    if (!m_macIsPlaying) {
        m_isPlaying = false;
        return;
    }
    const auto [median, ninetieth] = medianAndNinetieth(m_history, frameCount(tuning.playingWindow), m_scratch);
    const float h = m_isPlaying ? playingHysteresisDB : 0;
    m_isPlaying = m_floorDB + tuning.playingMedianDB - h <= median && m_floorDB + tuning.playingPeakDB - h <= ninetieth;
}
