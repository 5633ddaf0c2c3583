#include "EchoCanceller.h"

#include "SoundSet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <limits>
#include <vector>

namespace {

constexpr double rate = 16000;

// Music as a loudspeaker plays it: notes of a few harmonics with a struck envelope, a bass line
// and noise bursts like a drum kit's cymbals, at random times and loudness.
std::vector<float> music(double seconds, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    std::vector<float> out(size_t(seconds * rate), 0.0f);
    const auto note = [&](double at, double hertz, double length, double loudness, int harmonics) {
        const size_t first = size_t(at * rate);
        const size_t count = std::min(out.size() - std::min(out.size(), first), size_t(length * rate));
        for (size_t n = 0; n < count; ++n) {
            const double t = double(n) / rate;
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-t / (length / 3));
            double sum = 0;
            for (int h = 1; h <= harmonics; ++h)
                sum += std::sin(2 * std::numbers::pi * hertz * h * t) / h;
            out[first + n] += float(loudness * envelope * sum);
        }
    };
    const std::vector<int> scale{0, 2, 4, 5, 7, 9, 11};
    for (double t = 0; t < seconds; t += 0.08 + 0.3 * uniform(random))
        note(t, 220 * std::pow(2.0, (scale[size_t(uniform(random) * 7)] + 12 * int(uniform(random) * 2)) / 12.0),
             0.2 + 0.6 * uniform(random), 0.05 + 0.1 * uniform(random), 2 + int(uniform(random) * 5));
    for (double t = 0; t < seconds; t += 0.5)
        note(t, 55 * std::pow(2.0, scale[size_t(uniform(random) * 7)] / 12.0), 0.45, 0.15, 3);
    for (double t = 0.25; t < seconds; t += 0.25 + 0.25 * uniform(random)) {
        const size_t first = size_t(t * rate);
        for (size_t n = 0; n < size_t(0.06 * rate) && first + n < out.size(); ++n)
            out[first + n] += 0.08f * noise(random) * float(std::exp(-double(n) / (0.015 * rate)));
    }
    return out;
}

// What the microphone hears of `played`: `delay` late, through a loudspeaker that loses the bass
// and the highest treble, and a room's reflections, one every few samples, dying away to -60 dB
// over `reverb` seconds.
std::vector<float> throughRoom(const std::vector<float> &played, double delay, double reverb, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::uniform_int_distribution<size_t> gap(1, 6);
    std::vector<std::pair<size_t, double>> reflections{{0, 1.0}};
    for (size_t n = gap(random); n < size_t(reverb * rate); n += gap(random))
        reflections.emplace_back(n, 0.5 * noise(random) * std::exp(-double(n) / (reverb * rate / 6.9)));
    // The loudspeaker: a first-order high-pass at 200 Hz and low-pass at 6 kHz.
    std::vector<double> speaker(played.size());
    const double highPole = std::exp(-2 * std::numbers::pi * 200 / rate);
    const double lowPole = std::exp(-2 * std::numbers::pi * 6000 / rate);
    double lastIn = 0, high = 0, low = 0;
    for (size_t n = 0; n < played.size(); ++n) {
        high = highPole * (high + played[n] - lastIn);
        lastIn = played[n];
        low = (1 - lowPole) * high + lowPole * low;
        speaker[n] = low;
    }
    const size_t lateBy = size_t(delay * rate);
    std::vector<double> heard(played.size(), 0.0);
    for (const auto &[at, gain] : reflections)
        for (size_t n = lateBy + at; n < heard.size(); ++n)
            heard[n] += gain * speaker[n - lateBy - at];
    std::vector<float> out(heard.size());
    for (size_t n = 0; n < heard.size(); ++n)
        out[n] = float(0.5 * heard[n]);
    return out;
}

std::vector<float> roomNoise(size_t count, float level, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0.0f, level);
    std::vector<float> out(count);
    for (float &sample : out)
        sample = noise(random);
    return out;
}

double energy(const std::vector<float> &samples, size_t from, size_t to)
{
    double sum = 0;
    for (size_t n = from; n < to; ++n)
        sum += double(samples[n]) * samples[n];
    return sum;
}

double decibels(double ratio)
{
    return 10 * std::log10(ratio);
}

// A room and what the computer plays in it: the echo alone, the room's noise alone, and the two
// together as the microphone hears them.
struct Room
{
    std::vector<float> played, echo, noise, microphone;

    Room(double seconds, double delay, double reverb, unsigned seed)
        : played(music(seconds, seed))
        , echo(throughRoom(played, delay, reverb, seed + 1))
        , noise(roomNoise(played.size(), 0.002f, seed + 2))
        , microphone(played.size())
    {
        for (size_t n = 0; n < played.size(); ++n)
            microphone[n] = echo[n] + noise[n];
    }

    // How much of the echo is gone (ERLE) from `from` seconds to the end.
    double echoReduction(const std::vector<float> &out, double from, double to = 0) const
    {
        const size_t first = size_t(from * rate), last = to > 0 ? size_t(to * rate) : out.size();
        double left = 0;
        for (size_t n = first; n < last; ++n)
            left += double(out[n] - noise[n]) * (out[n] - noise[n]);
        return decibels(energy(echo, first, last) / left);
    }
};

// Runs `microphone` through `canceller` in pieces of the sizes given in turn, each with the played
// sound up to `playedAhead` samples past the piece given before it (or after it, when `playedLate`).
std::vector<float> run(EchoCanceller &canceller, const std::vector<float> &played, std::vector<float> microphone,
                       std::vector<size_t> pieces = {320}, bool playedLate = false, size_t playedAhead = 0)
{
    size_t at = 0, given = 0;
    const auto give = [&](size_t until) {
        until = std::min(until, played.size());
        if (until > given)
            canceller.addPlayed(std::span(played).subspan(given, until - given));
        given = std::max(given, until);
    };
    for (size_t i = 0; at < microphone.size(); ++i) {
        const size_t count = std::min(pieces[i % pieces.size()], microphone.size() - at);
        if (!playedLate)
            give(at + count + playedAhead);
        canceller.cancel(std::span(microphone).subspan(at, count));
        if (playedLate)
            give(at + count);
        at += count;
    }
    return microphone;
}

struct PathCase
{
    const char *name;
    double delay;
    double reverb;
    double lead;        // given to startPlayed()
    double playedAhead; // seconds the played sound comes before the microphone's
    bool playedLate;
    unsigned seed; // of the music and the room
    double leastReduction; // dB over the last four seconds
};

// The other side of a call through loudspeakers, its voice in turns and its own sounds, as the
// microphone heard it (an evaluation recording). Between words and turns the room still rings while
// the microphone hears little else, and the filter leaves more than the microphone heard for a
// moment: taking that for a filter gone wrong and starting over, as it once did a few times a
// sentence, left 5 dB of the echo out.
TEST(EchoCanceller, KeepsWhatItLearntOfAVoiceThroughItsPauses)
{
    QTemporaryDir dir;
    SoundSet decoder(SoundSet::Use::Evaluation, dir.path());
    const QString call = QStringLiteral(QUILLO_FIXTURES "/Sounds/call_far_end_2");
    const std::vector<float> played = decoder.sox({call + QStringLiteral(".played.flac")});
    std::vector<float> microphone = decoder.sox({call + QStringLiteral(".flac")});
    ASSERT_FALSE(played.empty() || microphone.empty()) << qPrintable(decoder.error());
    const std::vector<float> heard = microphone;
    EchoCanceller canceller(rate);
    const std::vector<float> out = run(canceller, played, microphone);
    ASSERT_TRUE(canceller.delaySeconds());
    const size_t from = out.size() / 3;
    EXPECT_GE(decibels(energy(heard, from, heard.size()) / energy(out, from, out.size())), 10.0);
}

TEST(EchoCanceller, FindsTheDelayAndTakesOutTheEchoOfMusic)
{
    const PathCase cases[] = {
        {"no delay", 0.0, 0.06, 0, 0, false, 20, 20},
        {"37 ms", 0.037, 0.1, 0, 0, false, 30, 20},
        {"300 ms", 0.3, 0.08, 0, 0, false, 40, 20},
        {"900 ms, long reflections", 0.9, 0.15, 0, 0, false, 50, 18},
        {"300 ms, played sound arriving after the microphone's", 0.3, 0.08, 0, 0, true, 40, 20},
        {"300 ms, placed 250 ms early", 0.3, 0.08, 0.25, 0, false, 60, 20},
        {"300 ms, played sound 600 ms ahead", 0.3, 0.08, 0, 0.6, false, 70, 20},
        {"300 ms, played sound 1.5 s ahead: half a second of it goes", 0.3, 0.08, 0, 1.5, false, 70, 20},
    };
    for (const PathCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Room room(14, c.delay, c.reverb, c.seed);
        EchoCanceller canceller(rate);
        if (c.lead > 0)
            canceller.startPlayed(c.lead);
        const std::vector<float> out = run(canceller, room.played, room.microphone, {320}, c.playedLate,
                                           size_t(c.playedAhead * rate));
        ASSERT_TRUE(canceller.delaySeconds());
        // Within two blocks of the true delay (the room's first sound comes with it), counted from
        // where the played sound was placed: played sound given with no lead goes at the
        // microphone's next sample (a piece in when it comes a piece late); what runs further
        // ahead than the longest delay (with the piece it comes with) moves up to the oldest
        // place kept.
        constexpr double piece = 320 / rate;
        const double placed = c.lead - (c.playedLate ? piece : 0.0)
            + std::max(0.0, c.playedAhead + piece - EchoCanceller::longestDelay);
        EXPECT_NEAR(*canceller.delaySeconds(), c.delay + placed, 2.0 * EchoCanceller::blockFrames / rate);
        const double reduction = room.echoReduction(out, 10);
        EXPECT_GE(reduction, c.leastReduction);
    }
}

// Claps of a clap gesture: high, sharp, each gone in a few tens of ms.
std::vector<float> claps(size_t count, size_t at, int many, double)
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<float> out(count, 0.0f);
    for (int clap = 0; clap < many; ++clap) {
        const size_t first = at + size_t(clap * 0.3 * rate);
        double last = 0;
        for (size_t n = 0; n < size_t(0.03 * rate) && first + n < count; ++n) {
            const double white = noise(random);
            // Mostly above 2 kHz: the difference of neighbouring samples.
            out[first + n] = float((white - last) * std::exp(-double(n) / (0.006 * rate)));
            last = white;
        }
    }
    return out;
}

// Someone talking over the music: a voice's harmonics, in syllables.
std::vector<float> voice(size_t count, size_t at, int, double length)
{
    std::vector<float> out(count, 0.0f);
    for (size_t n = 0; n < size_t(length * rate) && at + n < count; ++n) {
        const double t = double(n) / rate;
        const double pitch = 140 * (1 + 0.05 * std::sin(2 * std::numbers::pi * 2 * t));
        double sum = 0;
        for (int h = 1; h <= 12; ++h)
            sum += std::sin(2 * std::numbers::pi * pitch * h * t) / h;
        out[at + n] = float(sum * std::abs(std::sin(2 * std::numbers::pi * 3 * t)));
    }
    return out;
}

struct RoomSoundCase
{
    const char *name;
    std::vector<float> (*make)(size_t count, size_t at, int many, double length);
    int many;
    double above; // dB over the music's echo, at the microphone, while it sounds
    double length; // seconds
};

TEST(EchoCanceller, SoundsOfTheRoomComeThroughAndTheFilterHoldsItsCourse)
{
    const RoomSoundCase cases[] = {
        {"a clap as loud as the music", claps, 1, 0, 0.03},
        {"a clap 5 dB over the music", claps, 1, 5, 0.03},
        {"a clap 10 dB over the music", claps, 1, 10, 0.03},
        {"three claps", claps, 3, 5, 0.63},
        {"a word", voice, 1, 5, 0.5},
        {"a sentence", voice, 1, 5, 1.0},
        {"a long sentence", voice, 1, 5, 2.0},
    };
    const Room room(14, 0.037, 0.1, 200);
    EchoCanceller quiet(rate);
    const std::vector<float> plain = run(quiet, room.played, room.microphone);
    const size_t at = size_t(8 * rate);
    for (const RoomSoundCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<float> sound = c.make(room.microphone.size(), at, c.many, c.length);
        const size_t end = at + size_t((c.length + 0.05) * rate);
        const double loudness = std::sqrt(energy(room.echo, at, end) / energy(sound, at, end) * std::pow(10.0, c.above / 10));
        std::vector<float> heard = room.microphone;
        for (size_t n = 0; n < sound.size(); ++n) {
            sound[n] *= float(loudness);
            heard[n] += sound[n];
        }
        EchoCanceller canceller(rate);
        const std::vector<float> out = run(canceller, room.played, heard);
        // What the sound changed in the output is the sound itself, whole.
        std::vector<float> change(out.size());
        for (size_t n = 0; n < out.size(); ++n)
            change[n] = out[n] - plain[n];
        EXPECT_NEAR(decibels(energy(change, at, end) / energy(sound, at, end)), 0.0, 1.0);
        // And a second after it, the filter takes the echo out about as well as if it had never
        // sounded (what it could not learn while holding still costs a little).
        const double after = double(end) / rate + 1.0;
        EXPECT_GE(room.echoReduction(out, after), room.echoReduction(plain, after) - 3.0);
        EXPECT_GE(room.echoReduction(out, after), 15.0);
    }
}

TEST(EchoCanceller, FollowsTheOutputWhenItsDelayChanges)
{
    // Another app takes over the output with a longer buffer: the echo comes 300 ms later from
    // the eighth second on.
    Room room(20, 0.1, 0.08, 500);
    const std::vector<float> later = throughRoom(room.played, 0.4, 0.08, 501);
    const size_t change = size_t(8 * rate);
    for (size_t n = change; n < room.echo.size(); ++n) {
        room.echo[n] = later[n];
        room.microphone[n] = later[n] + room.noise[n];
    }
    EchoCanceller canceller(rate);
    const std::vector<float> out = run(canceller, room.played, room.microphone);
    ASSERT_TRUE(canceller.delaySeconds());
    EXPECT_NEAR(*canceller.delaySeconds(), 0.4, 2.0 * EchoCanceller::blockFrames / rate);
    // Found again and learnt anew within a few seconds.
    EXPECT_GE(room.echoReduction(out, 16), 20.0);
}

TEST(EchoCanceller, PiecesOfAnySizeGiveTheSameSamples)
{
    const Room room(5, 0.037, 0.08, 300);
    EchoCanceller whole(rate);
    const std::vector<float> expected = run(whole, room.played, room.microphone, {4096});
    ASSERT_TRUE(whole.delaySeconds());
    ASSERT_NE(expected, room.microphone);
    for (const std::vector<size_t> &pieces : {std::vector<size_t>{1}, {7, 129, 1000}, {128}, {333, 2}}) {
        EchoCanceller cut(rate);
        EXPECT_EQ(run(cut, room.played, room.microphone, pieces), expected) << pieces.front();
    }
}

TEST(EchoCanceller, LeavesTheMicrophoneAsItIsWithNothingToTakeOut)
{
    const Room room(4, 0.037, 0.08, 400);
    const std::vector<float> silence(room.played.size(), 0.0f);
    EchoCanceller nothingPlayed(rate);
    EXPECT_EQ(run(nothingPlayed, {}, room.microphone, {320}), room.microphone);
    EchoCanceller silencePlayed(rate);
    EXPECT_EQ(run(silencePlayed, silence, room.microphone, {320}), room.microphone);
    EXPECT_FALSE(silencePlayed.delaySeconds());
    // Nor is the delay taken from the music's first moments after a long silence.
    std::vector<float> lateMusic = room.played;
    std::fill(lateMusic.begin(), lateMusic.begin() + long(3 * rate), 0.0f);
    std::vector<float> lateEcho = throughRoom(lateMusic, 0.037, 0.08, 401);
    EchoCanceller waiting(rate);
    run(waiting, lateMusic, std::vector<float>(lateEcho.begin(), lateEcho.begin() + long(3.5 * rate)));
    EXPECT_FALSE(waiting.delaySeconds());

    // Once reset, it passes the sound through again until it has found the delay anew.
    EchoCanceller canceller(rate);
    ASSERT_NE(run(canceller, room.played, room.microphone), room.microphone);
    canceller.reset();
    EXPECT_FALSE(canceller.delaySeconds());
    const std::vector<float> half(room.microphone.begin(), room.microphone.begin() + size_t(0.5 * rate));
    const std::vector<float> playedHalf(room.played.begin(), room.played.begin() + size_t(0.5 * rate));
    EXPECT_EQ(run(canceller, playedHalf, half), half);
}

}

namespace {

// How much of the microphone can be cancelled whole: all of it until the delay is found; then the
// samples whose echo's played sound has come, no more (two blocks of the found delay are the
// filter's margin), and more as more is played.
TEST(EchoCanceller, SaysHowMuchOfTheMicrophoneItsPlayedSoundCovers)
{
    const Room room(8, 0.1, 0.06, 7);
    EchoCanceller canceller(rate);
    EXPECT_EQ(canceller.cancellable(), std::numeric_limits<qint64>::max());
    const auto half = size_t(6 * rate);
    run(canceller, std::vector<float>(room.played.begin(), room.played.begin() + qsizetype(half)),
        std::vector<float>(room.microphone.begin(), room.microphone.begin() + qsizetype(half)));
    ASSERT_TRUE(canceller.delaySeconds());
    // Played and heard in step so far: what is heard next is covered up to where the played sound
    // ends plus the delay, less the margin.
    const auto margin = double(2 * EchoCanceller::blockFrames);
    const auto covered = double(canceller.cancellable());
    EXPECT_NEAR(covered, *canceller.delaySeconds() * rate - margin, EchoCanceller::blockFrames);
    canceller.addPlayed(std::span(room.played).subspan(half, 1000));
    EXPECT_NEAR(double(canceller.cancellable()), covered + 1000, EchoCanceller::blockFrames);
}

} // namespace
