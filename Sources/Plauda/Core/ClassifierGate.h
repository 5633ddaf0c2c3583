#pragma once

#include <QString>

#include <vector>

// One verdict of the sound classifier over a stretch of audio, on the classifier's stream clock
// (which matches the detector's). A label the classifier did not give is 0.
struct SoundWindow
{
    double start = 0;
    double end = 0;
    float clap = 0;
    float snap = 0;
    float typing = 0;
    float speech = 0; // carried along; no rule reads it
    bool operator==(const SoundWindow &) const = default;
};

// The second opinion on a double or triple: whether the sounds at its onsets were claps or snaps
// by the classifier's recent windows (a knock or typing keeps the same timing).
class ClassifierGate
{
public:
    struct Decision
    {
        bool accepted = false;
        float score = 0;  // when accepted: the best confidence found
        QString reason;   // when rejected
        static Decision accept(float score) { return {true, score, {}}; }
        static Decision reject(const QString &reason) { return {false, 0, reason}; }
        bool operator==(const Decision &) const = default;
    };

    // Keeps the windows of the last 8 s of stream time.
    void add(const SoundWindow &window);
    Decision decide(const std::vector<double> &onsets, float threshold) const;
    const std::vector<SoundWindow> &windows() const { return m_windows; }

    // A confidence as a whole percentage: "50%".
    static QString percent(float value);
    // A confidence that fell short of `floor`, as a whole percentage below the floor's own.
    static QString failing(float value, float floor);
    // A time on either clock in whole microseconds, the unit windows and onsets are compared in.
    static qint64 micros(double seconds);

private:
    std::vector<SoundWindow> m_windows;
};
