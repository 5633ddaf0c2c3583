#pragma once

#include "CueTypes.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

// Finds short sharp sounds in a stream of 10 ms loudness frames and groups them into doubles and
// triples by timing rules. A plain value: the same levels always give the same events. Its clock
// is its own: frame n is handled at n × 0.01 s. Every time inside is a whole number of frames and
// every duration of the tuning is taken as whole frames, so that a gap of exactly 0.7 s is 70
// frames wherever it falls; times leave it as seconds, the nearest double to n / 100.
class TransientPattern
{
public:
    // Levels in dB, times in seconds. The defaults are the base tuning; the cue detector sets
    // the rise and the longest gap from the user's sensitivity and sound.
    struct Tuning
    {
        float riseDB = 16;           // an onset stands this far above the floor and the quieter of the two frames before
        float minimumPeakDB = -50;   // an onset frame is at least this loud
        float decayDB = 15;          // a transient has ended once a frame is this far below its peak
        float nearFloorDB = 8;       // ... or no more than this above the floor
        double maxDecay = 0.15;      // still loud after this long: a long sound, not a clap
        double refractory = 0.08;    // an onset closer than this to the previous one continues it
        double tail = 0.5;           // longest time a transient's tail is followed
        float quietDB = 10;          // a frame this far above the floor is busy
        double minGap = 0.12;        // shortest gap between two onsets of a group
        double maxGap = 0.7;         // longest gap between two onsets of a group
        double preQuiet = 0.4;       // quiet before the first onset, and before a spoiled group is told
        double postQuiet = 0.6;      // quiet after the last transient before a group closes
        float floorRise = 3;         // dB a second the noise floor may rise
        float minimumFloorDB = -80;  // lowest floor, and lowest level kept in the history
        float playingMedianDB = 3;   // playback is audible when the median is this far above the floor
        float playingPeakDB = 6;     // ... and the 90th percentile this far
        double playingWindow = 3.0;  // seconds of history that decide whether playback is audible
        double backgroundWindow = 1.0; // seconds of history for the background levels
        float standOutDB = 8;        // while playing, an onset stands this far above the background peak
        float playingQuietDB = 6;    // while playing, a frame this far above the background peak is busy
        float runSpreadDB = 8;       // while playing, how far below the group's loudest transient still counts
        bool operator==(const Tuning &) const = default;
    };

    struct Transient
    {
        double time = 0;
        float peakDB = 0;
        bool operator==(const Transient &) const = default;
    };
    struct Pattern
    {
        Gesture gesture = Gesture::Double;
        std::vector<double> onsets;
        bool operator==(const Pattern &) const = default;
    };
    struct Rejected
    {
        QString reason;
        int transients = 0;
        double time = 0;
        bool operator==(const Rejected &) const = default;
    };
    using Event = std::variant<Transient, Pattern, Rejected>;

    TransientPattern(); // the base tuning
    explicit TransientPattern(const Tuning &tuning);

    // Handles one frame; its events in the order they were raised.
    std::vector<Event> feed(float db);

    // May be replaced at any time; the floor, background and a group being collected stay.
    Tuning tuning;

    // Another app plays sound; turning it off also ends the detector's own finding.
    void setMacIsPlaying(bool playing);
    bool macIsPlaying() const { return m_macIsPlaying; }
    // Whether playback is audible in the microphone, by the detector's own finding.
    bool isPlaying() const { return m_isPlaying; }
    // Time of the frame to be fed next.
    double time() const { return seconds(m_frames); }
    // Frames fed so far: the number of the frame to be fed next.
    std::int64_t frames() const { return m_frames; }
    // A frame's time, and a duration as whole frames (rounded to the nearest).
    static double seconds(std::int64_t frame) { return double(frame) / double(framesPerSecond); }
    static std::int64_t framesOf(double seconds);
    static constexpr int framesPerSecond = 100;
    float floorDB() const { return m_floorDB; }
    // While playing: the sound under way (until it has died away) keeps the music's beat.
    bool hearingBeat() const { return m_beat; }
    // A transient is under way: from the frame of its onset until it has decayed.
    bool rising() const { return m_phase == Phase::Rising; }
    // A beat: an onset that continues a series of beatSeries - 1 earlier onsets spaced evenly
    // (each within beatWobble frames of the spacing), the spacing between beatShortest and
    // beatLongest frames. Three claps in a row make a series of three; four would be music.
    static constexpr int beatSeries = 4;
    static constexpr std::int64_t beatWobble = 2;
    static constexpr std::int64_t beatShortest = 25;
    static constexpr std::int64_t beatLongest = 150;
    float backgroundDB() const { return m_backgroundDB; }
    float backgroundPeakDB() const { return m_backgroundPeakDB; }
    // How long after a transient has died away the room's reflections may still swell (seconds),
    // and how slowly they fade at the least afterwards (dB a second).
    static constexpr double echoSwell = 0.1;
    static constexpr float echoFadeDB = 20;

private:
    enum class Phase { Rising, Tail, Idle, Sustained };

    void markBusy();
    void startTransient(float db);
    void endTransient(float db, float peak, std::vector<Event> &events);
    void noise(const QString &reason);
    void finish(std::vector<Event> &events);
    void reportSpoiled(std::vector<Event> &events);
    void spoil(const QString &reason);
    void updateFloor(float db);
    void updateBackground(float db);
    float runLimit() const;
    // Whether an onset at `frame`, `db` loud, continues an even series of onsets heard before it.
    // Onsets more than runSpreadDB quieter than it are the music's softer sounds under it and
    // make no series with it: a pluck 25 dB under three snaps does not turn the third into a beat.
    bool onBeat(std::int64_t frame, float db) const;
    // While playing: nothing busy in the last preQuiet came within runSpreadDB of `db`.
    bool quietUnder(float db) const;
    // Whether `db` is the room's echo of the latest transient; a frame that is not ends it.
    bool echo(float db);

    // Times below are frame numbers; -1000 stands for "long ago" (10 s before the start).
    static constexpr std::int64_t longAgo = -1000;
    float m_floorDB = -80;
    float m_backgroundDB = -80;
    float m_backgroundPeakDB = -80;
    bool m_macIsPlaying = false;
    bool m_isPlaying = false;
    std::deque<float> m_history;
    std::vector<float> m_scratch; // for the percentiles of the history
    std::int64_t m_frames = 0;
    std::pair<float, float> m_previous{-180, -180};
    Phase m_phase = Phase::Idle;
    std::int64_t m_onset = 0; // of the transient rising
    float m_peak = 0;         // its loudest frame so far
    std::int64_t m_end = 0;   // of the transient whose tail is followed
    float m_low = 0;          // the lowest level since
    struct Echo
    {
        float peak;    // the loudest frame of the transient echoed
        float loudest; // the loudest the echo swelled to, from the transient's last frame
    };
    std::optional<Echo> m_echo; // the room's echo of the latest transient, while it is followed
    int m_loudRun = 0;
    std::int64_t m_lastOnset = longAgo;
    std::int64_t m_lastReported = longAgo;
    std::int64_t m_lastBusy = longAgo;
    std::int64_t m_settledBusy = longAgo;
    std::deque<std::int64_t> m_recentBusy;
    std::int64_t m_lastEnd = longAgo;
    std::vector<std::int64_t> m_onsets;
    std::vector<float> m_runPeaks;
    struct Spoiled
    {
        QString reason;
        int count = 0;
    };
    std::optional<Spoiled> m_spoiled;
    float m_level = -180; // of the frame being fed
    std::deque<std::pair<std::int64_t, float>> m_busyLevels; // while playing: busy frames of the last preQuiet, with their levels
    bool m_beat = false;                    // the sound under way keeps the music's beat
    struct HeardOnset
    {
        std::int64_t frame;
        float db; // the onset frame's level
    };
    std::deque<HeardOnset> m_heardOnsets; // while playing: onsets of the last few beats' time
};
