#pragma once

#include <QString>

#include <random>
#include <vector>

// Sounds for the sound classifier, made with sox and espeak-ng when asked for: speech, music
// chords, cough-like noise bursts, knock-like damped thumps, clap-like 5 ms bursts, silence and
// steady noise, and (for tuning) stand-ins of the other labels. Two sets never share a sound:
// the tuning set and the evaluation set draw voices, texts, chords and every random choice apart.
class SoundSet
{
public:
    enum class Use { Tuning, Evaluation };

    // A stretch of 16 kHz audio of one kind. Event kinds list where each event lies.
    struct Track
    {
        QString truth;          // "speech", "music", "cough", "knock", "clap", "silence", "noise", ...
        bool underRoomNoise = false;
        std::vector<float> samples;
        struct Event
        {
            double start = 0;
            double end = 0;
        };
        std::vector<Event> events; // empty for kinds that fill the whole track
    };

    static constexpr int sampleRate = 16000;

    // `workDir` holds the programs' scratch files.
    SoundSet(Use use, QString workDir);

    // The kinds the evaluation looks at, and the extra ones the tuning also learns.
    static QStringList evaluatedKinds();
    static QStringList tuningOnlyKinds();
    static bool isEvent(const QString &kind);
    // The least confidence at which a tool acts on a classifier label: Sordiva's rules, Tappora's
    // gate at normal sensitivity for claps and snaps, 0.5 for the rest.
    static double threshold(const QString &label);
    // The labels on which Sordiva mutes.
    static QStringList muteLabels();

    // One track of the kind, clean or with room noise under it; empty with `error` set when a
    // program failed.
    Track make(const QString &kind, bool underRoomNoise);
    QString error() const { return m_error; }

    // Audio from sox as 32-bit floats at `rate`: `sox <input> -t f32 -r rate -c 1 - <effects>`, the
    // input being the first argument.
    std::vector<float> sox(const QStringList &arguments, int rate = sampleRate);
    // One sound of an event kind ("clap", "snap", "knock", ...) with no quiet around it; empty
    // when sox failed.
    std::vector<float> event(const QString &kind);
    // A knock at a door that the sound classifier clearly hears as one: two rounds of three low
    // thumps, 12 dB under full scale. For tests about what a tool does once it hears its sound.
    std::vector<float> knockAtTheDoor();

private:
    std::vector<float> speechSentence();
    std::vector<float> musicPhrase();
    std::vector<float> roomNoise(qsizetype length);
    double uniform(double low, double high);
    int pick(int count);

    Use m_use;
    QString m_dir;
    std::mt19937 m_random;
    int m_sentence = 0;
    QString m_error;
};
