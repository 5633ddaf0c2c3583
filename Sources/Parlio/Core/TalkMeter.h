#pragma once

#include <QJsonObject>

#include <optional>
#include <vector>

// Turns the loudness of the user's microphone and of the call's audio, fed ten times a second,
// into the numbers of one call: who talked how long, who held the floor, how often the user broke
// in. Time moves by exactly 0.1 s per feed, whatever the real spacing of the calls.
struct TalkMeter
{
    // One tick's input: linear levels (the root mean square since the last tick).
    struct Levels
    {
        float mic = 0;
        float call = 0;
    };

    struct Tally
    {
        double you = 0;
        double others = 0;
        double overlap = 0;
        double elapsed = 0;
        int interruptions = 0;
        double longestStretch = 0;
        float loudestCallDB = -160;

        QJsonObject toJson() const;
        // Nothing unless all seven keys are there with numbers of the right kind.
        static std::optional<Tally> fromJson(const QJsonObject &object);

        friend bool operator==(const Tally &, const Tally &) = default;
    };

    // An adaptive voice detector: a level is voice when it stands out from a noise floor that
    // falls fast and rises slowly.
    struct VoiceDetector
    {
        float margin = 10;
        float minimumDB = -58;
        int hangoverTicks = 3;
        std::optional<float> floorDB;
        int hang = 0;

        // Voice, or the hangover after it.
        bool update(float db);
        // Voice on this level alone.
        bool isVoice(float db);

        friend bool operator==(const VoiceDetector &, const VoiceDetector &) = default;
    };

    // Keeps the others' voice leaking from the speakers into the microphone from counting as the user.
    struct EchoGate
    {
        static constexpr int maximumRatios = 300;
        std::vector<float> ratios; // microphone level over call level, oldest first

        void learn(float mic, float call);
        bool passes(float mic, float call) const;

        friend bool operator==(const EchoGate &, const EchoGate &) = default;
    };

    enum class Floor { Nobody, You, Others };

    Tally tally;
    bool youTalking = false;
    bool othersTalking = false;
    bool micOpen = true;
    VoiceDetector micVoice{10, -58, 3, {}, 0};
    VoiceDetector callVoice{10, -52, 3, {}, 0};
    EchoGate echo;
    int onsetTicks = 0;
    bool onsetDuringOthers = false;
    Floor floor = Floor::Nobody;
    int floorCandidateTicks = 0;
    int silentTicks = 0;
    double stretchStart = 0;

    // Meters one tick of 0.1 s.
    void feed(Levels levels);

    // 20·log10(level), never below −160; 0, negative, infinite and NaN levels give −160.
    static float decibels(float level);
    // What a level counts as: not finite or negative is silence.
    static float sane(float level);

    friend bool operator==(const TalkMeter &, const TalkMeter &) = default;
};
