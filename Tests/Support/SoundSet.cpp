/*
 * Synthesises labelled 16 kHz mono audio by running sox and espeak-ng and joining the pieces in
 * memory. make() is the centre: it fills a track from sentences, chords, noise or single events,
 * notes where each event lies, and can add room noise at the end. Every random choice comes from
 * one generator seeded by the set's use, so the sounds depend on the order of calls. A failing
 * program leaves its message in m_error, which is never cleared: after one failure make() returns
 * only empty tracks.
 */
#include "SoundSet.h"

#include <QHash>
#include <QProcess>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// No sentence here is also in the evaluation list, and the voices are split in the same way, so
// the evaluation speaks nothing the tuning has heard.
const QStringList tuningTexts{
    u"The quarterly numbers look better than we expected, so let us keep the plan."_s,
    u"Could you share your screen again? I missed the second slide."_s,
    u"I think the release can go out on Thursday if the tests pass tonight."_s,
    u"Sorry, I was on mute. What I wanted to say is that the budget is fine."_s,
    u"We should ask the design team before we change the colours of the buttons."_s,
    u"My connection keeps dropping, so I will turn off my camera for a while."_s,
    u"Let me read the last paragraph out loud, and then we can vote on it."_s,
    u"Two of the customers asked for a monthly plan instead of a yearly one."_s,
};
const QStringList evaluationTexts{
    u"Good morning everyone, thanks for joining on such short notice."_s,
    u"The server moved to the new data centre over the weekend without trouble."_s,
    u"Please send me the minutes after the call, and I will file them."_s,
    u"Hello, can you hear me now? I switched to my headset a moment ago."_s,
    u"Our hiring plan stays the same until the end of the summer."_s,
    u"She suggested that we meet in person next week to settle the contract."_s,
    u"If nobody objects, I will merge the change right after lunch today."_s,
    u"The weather was lovely, so we walked along the river for an hour."_s,
};
const QStringList tuningVoices{u"en-us"_s, u"en-gb-scotland"_s, u"en-029"_s, u"en-us+f3"_s, u"en+m3"_s};
const QStringList evaluationVoices{u"en-gb"_s, u"en-gb-x-rp"_s, u"en-us+f2"_s, u"en+f4"_s, u"en-gb-x-gbclan"_s};

// Root mean square, summed in double so that long tracks don't lose small samples. Empty input
// gives 0 instead of a division by zero.
double rms(const std::vector<float> &samples)
{
    double sum = 0;
    for (float s : samples)
        sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// Sets the loudest sample to `peakDb` relative to full scale (1.0). With -12 dB the target is
// 10^(-12/20) = 0.251, so a sound peaking at 0.5 is multiplied by about 0.502.
void scaleToPeak(std::vector<float> &samples, double peakDb)
{
    float peak = 0;
    for (float s : samples)
        peak = std::max(peak, std::abs(s));
    // Digital silence or an empty sound has no peak to scale by and stays as it is.
    if (peak <= 0)
        return;
    const float gain = float(std::pow(10.0, peakDb / 20.0) / peak);
    for (float &s : samples)
        s *= gain;
}

// Sets the average level instead of the peak, which suits steady noise: -20 dB gives an RMS of
// 0.1. Single samples can lie well above that.
void scaleToRms(std::vector<float> &samples, double rmsDb)
{
    const double level = rms(samples);
    if (level <= 0)
        return;
    const float gain = float(std::pow(10.0, rmsDb / 20.0) / level);
    for (float &s : samples)
        s *= gain;
}

// Fixed notation with a decimal point whatever the locale, as sox reads it; four decimals of a
// second are finer than two samples at 16 kHz.
QString number(double value)
{
    return QString::number(value, 'f', 4);
}

// One knuckle on wood: a low sine in brown noise, dying away within 0.12 s.
struct Thump
{
    double pitch;
    double lowpass;
};

std::vector<float> thump(SoundSet &set, const Thump &blow)
{
    // The second synth with "mix" blends brown noise into the sine made by the first. The fade
    // rises in 1 ms and falls over the remaining 119 ms, which makes it a blow rather than a tone.
    return set.sox({u"-n"_s, u"synth"_s, u"0.12"_s, u"sine"_s, number(blow.pitch), u"synth"_s, u"0.12"_s, u"brownnoise"_s,
                    u"mix"_s, u"fade"_s, u"l"_s, u"0.001"_s, u"0.12"_s, u"0.119"_s, u"lowpass"_s, number(blow.lowpass)});
}

}

// Fixed seeds that differ by use: a set repeats its choices from run to run, and the two sets draw
// different ones.
SoundSet::SoundSet(Use use, QString workDir)
    : m_use(use), m_dir(std::move(workDir)), m_random(use == Use::Tuning ? 1001u : 2002u)
{
}

QStringList SoundSet::evaluatedKinds()
{
    return {u"speech"_s, u"music"_s, u"cough"_s, u"knock"_s, u"clap"_s, u"silence"_s, u"noise"_s};
}

// Each name here needs its own branch in event(), because make() hands it on unchanged.
QStringList SoundSet::tuningOnlyKinds()
{
    return {u"sneeze"_s, u"bark"_s, u"baby"_s, u"doorbell"_s, u"typing"_s, u"snap"_s};
}

// Defined by exclusion, like the last branch of make(): any name other than these four counts as
// an event kind.
bool SoundSet::isEvent(const QString &kind)
{
    return kind != u"speech"_s && kind != u"music"_s && kind != u"silence"_s && kind != u"noise"_s;
}

// Keyed by the classifier's labels, not by the kinds of this set: "dog_bark" gives 0.7, while the
// kind "bark" would fall through to 0.5.
double SoundSet::threshold(const QString &label)
{
    static const QHash<QString, double> thresholds{
        {u"cough"_s, 0.6}, {u"sneeze"_s, 0.6}, {u"dog_bark"_s, 0.7}, {u"dog"_s, 0.7}, {u"baby_crying"_s, 0.6},
        {u"door_bell"_s, 0.6}, {u"knock"_s, 0.8}};
    return thresholds.value(label, 0.5);
}

// The same seven labels that have an entry of their own in threshold(); a change to one list
// usually concerns the other.
QStringList SoundSet::muteLabels()
{
    return {u"cough"_s, u"sneeze"_s, u"dog_bark"_s, u"dog"_s, u"baby_crying"_s, u"door_bell"_s, u"knock"_s};
}

double SoundSet::uniform(double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(m_random);
}

// An index from 0 to count - 1, so `count` must be at least 1. pick(2) serves as a coin toss, and
// 2 + pick(2) gives 2 or 3.
int SoundSet::pick(int count)
{
    return std::uniform_int_distribution<int>(0, count - 1)(m_random);
}

std::vector<float> SoundSet::sox(const QStringList &arguments, int rate)
{
    QProcess process;
    // The input comes first, then the output, then the effects.
    // -R: the same noise on every run, so a failure can be looked at again.
    QStringList all{u"-R"_s};
    // For {"-n", "synth", "0.12"} the command becomes: sox -R -n -t f32 -r 16000 -c 1 - synth
    // 0.12. "-n" is sox's null input, for sounds made from nothing.
    all << arguments.mid(0, 1);
    all << u"-t"_s << u"f32"_s << u"-r"_s << QString::number(rate) << u"-c"_s << u"1"_s << u"-"_s << arguments.mid(1);
    process.start(u"sox"_s, all);
    // Covers a program that cannot start, runs longer than a minute, crashes or reports an error.
    // Callers get an empty vector, and the message stays in m_error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = u"sox "_s + arguments.join(u' ') + u": "_s + QString::fromLocal8Bit(process.readAllStandardError());
        return {};
    }
    const QByteArray bytes = process.readAllStandardOutput();
    // Four bytes make one sample; the division drops an incomplete one at the end.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

std::vector<float> SoundSet::speechSentence()
{
    const bool tuning = m_use == Use::Tuning;
    const QStringList &texts = tuning ? tuningTexts : evaluationTexts;
    const QStringList &voices = tuning ? tuningVoices : evaluationVoices;
    const QString wav = m_dir + u"/sentence.wav"_s;
    QProcess espeak;
    // Voice, speed and pitch are drawn at random, but the texts go round in order, so all eight
    // are used before one repeats. The counter lives in the set and runs on across tracks.
    espeak.start(u"espeak-ng"_s, {u"-v"_s, voices[pick(int(voices.size()))], u"-s"_s, QString::number(int(uniform(140, 190))),
                                   u"-p"_s, QString::number(int(uniform(30, 70))), u"-w"_s, wav, texts[m_sentence++ % texts.size()]});
    if (!espeak.waitForFinished(60000) || espeak.exitCode() != 0) {
        m_error = u"espeak-ng: "_s + QString::fromLocal8Bit(espeak.readAllStandardError());
        return {};
    }
    // Reading the file through sox also converts it to the set's sample rate. The next sentence
    // overwrites the same file.
    std::vector<float> samples = sox({wav});
    scaleToPeak(samples, uniform(-12, -3));
    return samples;
}

std::vector<float> SoundSet::musicPhrase()
{
    // Chords of three or four notes on plucked strings, organ-like tones or soft pads.
    static const double major[] = {1.0, 1.25, 1.5, 2.0};
    // Frequency ratios to the root. A major chord on 196 Hz has 196, 245 and 294 Hz, and 392 Hz
    // when a fourth note is drawn.
    static const double minor[] = {1.0, 1.2, 1.5, 1.8};
    const bool tuning = m_use == Use::Tuning;
    // Tuning draws roots anywhere from 100 to 400 Hz; the evaluation plays notes of the scale.
    const std::vector<double> notes{164.8, 196.0, 233.1, 246.9, 293.7};
    static const QStringList tones{u"pluck"_s, u"sine"_s, u"triangle"_s, u"square"_s, u"sawtooth"_s};
    std::vector<float> phrase;
    const int chords = 4 + pick(3);
    // One tone for the whole phrase of four to six chords; root, chord type and length change with
    // each chord.
    const QString tone = tones[pick(int(tones.size()))];
    for (int c = 0; c < chords; ++c) {
        const double root = tuning ? uniform(100, 400) : notes[pick(int(notes.size()))];
        const double *steps = pick(2) ? major : minor;
        const double length = uniform(0.4, 1.2);
        QStringList args{u"-n"_s, u"synth"_s, number(length)};
        const int notes = 3 + pick(2);
        for (int n = 0; n < notes; ++n)
            args << tone << number(root * steps[n]);
        // Plucked strings die away by themselves. The other tones would start and stop with a
        // click, so they get a 20 ms rise and a fall over the last 30 % of the chord.
        if (tone != u"pluck"_s)
            args << u"fade"_s << u"h"_s << u"0.02"_s << number(length) << number(length * 0.3);
        // These two waveforms are rich in harmonics, which the filter softens.
        if (tone == u"square"_s || tone == u"sawtooth"_s)
            args << u"lowpass"_s << u"2500"_s;
        std::vector<float> chord = sox(args);
        phrase.insert(phrase.end(), chord.begin(), chord.end());
    }
    scaleToPeak(phrase, uniform(-12, -3));
    return phrase;
}

// Each branch draws its own pitch, length and filter edges, so two sounds of a kind differ. A kind
// without a branch leaves the sound empty.
std::vector<float> SoundSet::event(const QString &kind)
{
    std::vector<float> sound;
    auto append = [&](const std::vector<float> &part, double gapSeconds) {
        sound.insert(sound.end(), part.begin(), part.end());
        sound.insert(sound.end(), size_t(gapSeconds * sampleRate), 0.0f);
    };
    if (kind == u"cough"_s) {
        // A burst of noise limited to a band, passed to sinc as "low-high" in Hz, with a quick
        // onset and a fall over the last 50 to 85 % of its length.
        const double length = uniform(0.15, 0.45);
        sound = sox({u"-n"_s, u"synth"_s, number(length), pick(2) ? u"whitenoise"_s : u"pinknoise"_s, u"sinc"_s,
                     number(uniform(200, 600)) + u'-' + number(uniform(1800, 4000)), u"fade"_s, u"h"_s,
                     number(uniform(0.004, 0.02)), number(length), number(length * uniform(0.5, 0.85))});
    } else if (kind == u"knock"_s) {
        const int thumps = 2 + pick(2);
        // One pitch for the whole knock, varied by up to 5 % per blow, as if the same hand hit the
        // same door. No gap follows the last blow, so the event ends with the sound.
        const double pitch = uniform(80, 250);
        for (int t = 0; t < thumps; ++t)
            append(thump(*this, {pitch * uniform(0.95, 1.05), uniform(500, 1200)}), t + 1 < thumps ? uniform(0.08, 0.2) : 0);
    } else if (kind == u"clap"_s) {
        sound = sox({u"-n"_s, u"synth"_s, u"0.005"_s, u"whitenoise"_s, u"highpass"_s, number(uniform(400, 1500)),
                     u"fade"_s, u"t"_s, u"0.0003"_s, u"0.005"_s, u"0.003"_s});
    } else if (kind == u"sneeze"_s) {
        // An indrawn breath, kept quieter by the gain of -16 dB, a short pause and then the loud
        // burst. A stop time of 0 in the fade means the end of the audio.
        std::vector<float> breath = sox({u"-n"_s, u"synth"_s, number(uniform(0.2, 0.4)), u"pinknoise"_s, u"sinc"_s,
                                         u"800-4000"_s, u"fade"_s, u"h"_s, u"0.1"_s, u"0"_s, u"0.05"_s, u"gain"_s, u"-16"_s});
        const double length = uniform(0.25, 0.5);
        append(breath, uniform(0.05, 0.15));
        append(sox({u"-n"_s, u"synth"_s, number(length), u"whitenoise"_s, u"sinc"_s,
                    number(uniform(1000, 1800)) + u"-7000"_s, u"fade"_s, u"h"_s, u"0.005"_s, number(length),
                    number(length * 0.7)}),
               0);
    } else if (kind == u"bark"_s) {
        const int barks = 1 + pick(2);
        // Barks of one event share their pitch, and each glides down to 0.8 of it, for example
        // from 500 to 400 Hz.
        const double pitch = uniform(300, 650);
        for (int b = 0; b < barks; ++b)
            append(sox({u"-n"_s, u"synth"_s, u"0.16"_s, u"sawtooth"_s, number(pitch) + u'-' + number(pitch * 0.8),
                        u"synth"_s, u"0.16"_s, u"pinknoise"_s, u"mix"_s, u"sinc"_s, u"250-3500"_s, u"fade"_s, u"h"_s,
                        u"0.008"_s, u"0.16"_s, u"0.1"_s}),
                   b + 1 < barks ? uniform(0.15, 0.3) : 0);
    } else if (kind == u"baby"_s) {
        const double length = uniform(0.8, 1.6);
        const double pitch = uniform(380, 550);
        sound = sox({u"-n"_s, u"synth"_s, number(length), u"sawtooth"_s, number(pitch) + u'-' + number(pitch * uniform(0.8, 1.2)),
                     u"sinc"_s, u"300-4500"_s, u"tremolo"_s, number(uniform(3, 6)), u"40"_s, u"fade"_s, u"h"_s,
                     u"0.05"_s, number(length), u"0.2"_s});
    } else if (kind == u"doorbell"_s) {
        // Two strokes, the second lower: 800 Hz, then 640 Hz. The extra sine at 2.76 times the
        // tone is no whole multiple of it, which gives the metallic ring of a bell.
        const double pitch = uniform(600, 950);
        for (double tone : {pitch, pitch * 0.8})
            append(sox({u"-n"_s, u"synth"_s, u"0.7"_s, u"sine"_s, number(tone), u"sine"_s, number(tone * 2.76), u"fade"_s,
                        u"l"_s, u"0.005"_s, u"0.7"_s, u"0.69"_s}),
                   0);
    } else if (kind == u"typing"_s) {
        const int keys = 10 + pick(10);
        for (int k = 0; k < keys; ++k) {
            // Each click gets its own gain, so some keys sound harder than others.
            std::vector<float> click = sox({u"-n"_s, u"synth"_s, u"0.004"_s, u"whitenoise"_s, u"highpass"_s,
                                            number(uniform(1200, 2500)), u"fade"_s, u"t"_s, u"0.0002"_s, u"0.004"_s,
                                            u"0.003"_s, u"gain"_s, number(uniform(-10, 0))});
            append(click, uniform(0.08, 0.25));
        }
    } else if (kind == u"snap"_s) {
        sound = sox({u"-n"_s, u"synth"_s, u"0.025"_s, u"whitenoise"_s, u"sinc"_s, number(uniform(1500, 2200)) + u"-6500"_s,
                     u"fade"_s, u"l"_s, u"0.0005"_s, u"0.025"_s, u"0.024"_s});
    }
    // Scaling the joined sound as a whole keeps the level differences between its parts, such as
    // breath and burst.
    scaleToPeak(sound, uniform(-20, -4));
    return sound;
}

std::vector<float> SoundSet::knockAtTheDoor()
{
    // Low, dull thumps are what the classifier knows best as a knock (0.85 to 0.97 wherever its
    // windows fall); two rounds give it two chances.
    std::vector<float> sound;
    // Nothing is drawn at random here, so a call doesn't shift the sounds that follow. The gap is
    // 0.5 s after the third thump, 0.13 s between the others and none after the sixth: about 1.74
    // s in all.
    for (int t = 0; t < 6; ++t) {
        const std::vector<float> part = thump(*this, {100, 900});
        sound.insert(sound.end(), part.begin(), part.end());
        if (t < 5)
            sound.insert(sound.end(), size_t((t == 2 ? 0.5 : 0.13) * sampleRate), 0.0f);
    }
    scaleToPeak(sound, -12);
    return sound;
}

// Returns exactly `length` samples, so that make() can add them one by one to its track.
std::vector<float> SoundSet::roomNoise(qsizetype length)
{
    // A fan or a street far off: low rumbling noise and a little mains hum.
    const QString seconds = number(double(length) / sampleRate + 0.01);
    std::vector<float> rumble = sox({u"-n"_s, u"synth"_s, seconds, pick(2) ? u"brownnoise"_s : u"pinknoise"_s,
                                     u"lowpass"_s, number(uniform(800, 2500))});
    std::vector<float> hum = sox({u"-n"_s, u"synth"_s, seconds, u"sine"_s, pick(2) ? u"50"_s : u"60"_s});
    // The 0.01 s asked for on top is 160 samples to spare, so this cuts the end off rather than
    // padding with zeros. The levels are set afterwards, on the part that is used.
    rumble.resize(size_t(length));
    hum.resize(size_t(length));
    scaleToRms(rumble, uniform(-50, -42));
    scaleToRms(hum, -60);
    for (size_t i = 0; i < rumble.size(); ++i)
        rumble[i] += hum[i];
    return rumble;
}

SoundSet::Track SoundSet::make(const QString &kind, bool underRoomNoise)
{
    Track track;
    track.truth = kind;
    track.underRoomNoise = underRoomNoise;
    const bool tuning = m_use == Use::Tuning;
    // Speech and music last 100 s for tuning, and silence lasts half of `seconds`: 25 s for
    // tuning, 20 s for the evaluation. Event tracks ignore the value, since their length follows
    // from the number of events.
    const double seconds = tuning ? (kind == u"speech"_s || kind == u"music"_s ? 100 : 50) : 40;
    if (kind == u"speech"_s || kind == u"music"_s) {
        // Whole sentences or phrases are added until the length is reached, so the track usually
        // runs somewhat over it.
        while (track.samples.size() < size_t(seconds * sampleRate)) {
            std::vector<float> part = kind == u"speech"_s ? speechSentence() : musicPhrase();
            // Without this stop a failing program would be started again and again while only the
            // pauses filled the track.
            if (part.empty())
                return {};
            track.samples.insert(track.samples.end(), part.begin(), part.end());
            track.samples.insert(track.samples.end(), size_t(uniform(0.1, 0.3) * sampleRate), 0.0f);
        }
    } else if (kind == u"silence"_s) {
        track.samples.assign(size_t(seconds / 2 * sampleRate), 0.0f);
    } else if (kind == u"noise"_s) {
        static const QStringList colours{u"whitenoise"_s, u"pinknoise"_s, u"brownnoise"_s};
        // Four stretches, each with its own colour and level, so one track covers several kinds of
        // steady noise.
        for (int part = 0; part < 4; ++part) {
            std::vector<float> noise = sox({u"-n"_s, u"synth"_s, number(seconds / 4), colours[pick(3)]});
            scaleToRms(noise, uniform(-35, -18));
            track.samples.insert(track.samples.end(), noise.begin(), noise.end());
        }
    } else {
        const int events = tuning ? 30 : 24;
        // Quiet before the first event, so that it doesn't begin right at the start of the track.
        track.samples.assign(size_t(uniform(0.6, 1.2) * sampleRate), 0.0f);
        // Claps and snaps come one, two or three at a time, as people make them to be heard.
        const bool grouped = kind == u"clap"_s || kind == u"snap"_s;
        for (int e = 0; e < events; ++e) {
            const int count = grouped ? 1 + pick(3) : 1;
            for (int n = 0; n < count; ++n) {
                std::vector<float> sound = event(kind);
                if (sound.empty())
                    return {};
                // Taken before the sound is added: with 16000 samples so far the event starts at
                // 1.0 s, and a clap of 80 samples ends at 1.005 s.
                const double start = double(track.samples.size()) / sampleRate;
                track.events.push_back({start, start + double(sound.size()) / sampleRate});
                track.samples.insert(track.samples.end(), sound.begin(), sound.end());
                // Within a group the draw is the time from one start to the next, so the sound's
                // own length is taken off: 0.2 s between claps leaves 0.195 s of quiet. After a
                // group the full 1.0 to 1.8 s follow, which keeps groups apart.
                const double gap = n + 1 < count ? (kind == u"clap"_s ? uniform(0.2, 0.6) : uniform(0.25, 0.8)) - double(sound.size()) / sampleRate
                                                 : uniform(1.0, 1.8);
                track.samples.insert(track.samples.end(), size_t(gap * sampleRate), 0.0f);
            }
        }
    }
    // Catches failures that left no empty part behind, such as a missing stretch of noise or one
    // lost thump in a knock.
    if (!m_error.isEmpty())
        return {};
    if (underRoomNoise) {
        const std::vector<float> room = roomNoise(qsizetype(track.samples.size()));
        if (room.empty())
            return {};
        // Added in place, so the length and the event times stay valid.
        for (size_t i = 0; i < room.size(); ++i)
            track.samples[i] += room[i];
    }
    return track;
}
