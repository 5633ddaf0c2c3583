#include "EchoCanceller.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr int N = EchoCanceller::blockFrames;
constexpr int fftLength = 2 * N;
constexpr int bins = N + 1;
constexpr int partitions = EchoCanceller::filterBlocks;

// The filter starts this many blocks before the delay found: the search may be a block off, and the
// way's first sound (the loudspeaker's own ring) may come a little before the loudest match.
constexpr int leadBlocks = 2;

// The delay search's bands (Hz): the loudspeaker may lose the bass, so each band speaks for itself.
constexpr std::array<double, 5> bandEdges{250, 800, 2000, 4500, 8000};
constexpr int bands = int(bandEdges.size()) - 1;
// Seconds of evidence the search weighs: long enough for music's repeats not to fool it, short
// enough to follow an output whose delay changed within a few seconds.
constexpr double searchMemory = 2.5;
// Log energy steps from one block to the next count at most this much (about 13 dB): a start from
// silence would otherwise outweigh every note.
constexpr float largestStep = 3.0f;
// A lag is taken once its match is this good, this much better than any lag well away from it,
// and stays the best for `steadyBlocks` blocks.
constexpr double leastMatch = 0.15;
constexpr double clearLead = 1.4;
constexpr int steadyBlocks = 25;
// A found lag gives way only to one this much better.
constexpr double betterBy = 1.25;

// The adaptive filter's step, normalised by the played sound's power in each bin. The error fills
// half a frame and the gradient is cut to half a frame, so the step each weight takes is about a
// quarter of this: a plain normalised step of 0.25, quick yet steady on music.
constexpr float stepSize = 1.0f;
// Twice the step while the filter has taken less than 10 dB of the echo out (as when the music has
// just begun), so that it learns the way sooner while a clap would still be lost in the music;
// once the echo is down, the steadier step keeps a voice over the music from being learnt.
constexpr float firstStepSize = 2.0f;
constexpr double firstStepsUntil = 0.1;
// Each bin's power counts at least this share of its neighbourhood's (`envelopeBins` each side,
// 250 Hz): music leaves the bins between its notes nearly empty, and what leaks into them from
// the loud ones would otherwise take huge steps there.
constexpr float evenOut = 0.3f;
constexpr int envelopeBins = 4;
// The rise in the share of the microphone's power left after cancelling that marks a sound of the
// room (12 dB: a clap as loud as the music, once the echo is 20 dB down).
constexpr double roomSoundRise = 16.0;
// The error's share above which it is clipped for learning (the robust step).
constexpr double clipRise = 8.0;
// While the filter holds, the share it expects rises by this much a block (12 dB in two seconds):
// a sentence spoken over the music is not learnt, a way that has changed (or a note never heard
// before that looked like a sound of the room) is learnt again before long.
constexpr double riseWhileHeld = 1.01;
// The two filters' errors are weighed over about the last ten blocks; the cancelling one takes
// the learning one's weights when they leave 10 % less, and gives its own back when the learning
// one leaves twice as much.
constexpr double comparing = 0.9;
constexpr double better = 0.9;
constexpr double worse = 2.0;
// How the powers that tell a filter gone wrong fade, a block at a time: over about 32 blocks.
constexpr double recentMemory = 0.97;
// Blocks after a sound of the room during which the filter still does not learn: its tail.
constexpr int holdBlocks = 6;

float dot(const float *a, const float *b)
{
    float sum = 0;
    for (int band = 0; band < bands; ++band)
        sum += a[band] * b[band];
    return sum;
}

int64_t floorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}

struct EchoCanceller::State
{
    explicit State(double rate);
    ~State();

    double sampleRate;
    int longestLag;        // in blocks
    int64_t longestLead;   // in samples

    kiss_fftr_cfg forward = nullptr;
    kiss_fftr_cfg inverse = nullptr;
    std::array<float, fftLength> time{};
    std::array<kiss_fft_cpx, bins> spectrum{};
    std::array<float, fftLength> window{};
    std::array<int, bands + 1> bandBins{};

    // What was played, by its count since startPlayed(); played sample k lies at `playedStart + k`
    // on the microphone's count.
    std::vector<float> played;
    int64_t playedMask = 0;
    int64_t playedCount = 0;
    int64_t playedStart = 0;
    bool anchored = false;

    // The microphone's count since made, and its block being filled.
    int64_t micCount = 0;
    std::array<float, N> micBlock{};
    std::array<float, N> micBefore{};
    std::array<float, N> echo{};
    std::array<float, N> error{};
    bool cancelling = false; // this block subtracts `echo`

    // Delay search: per block, the steps of each band's log energy, for the microphone and the
    // played sound; their decayed cross products for every lag.
    int featureMask = 0;
    std::vector<float> playedSteps, micSteps;
    std::vector<int64_t> playedStepBlock, micStepBlock;
    std::array<float, bands> playedLast{}, micLast{};
    bool playedHasLast = false, micHasLast = false;
    int64_t nextPlayedBlock = 0;
    std::vector<double> match, playedPower, decayPowers;
    double micPower = 0;
    double decay = 1;
    int searchedBlocks = 0;
    int candidate = -1;
    int candidateBlocks = 0;
    int lag = -1;

    // The filter, partition p covering delays of (start + p) blocks: the weights that learn, the
    // weights that cancel (`kept`, the learnt ones once they have proved better), the played
    // sound's spectra (newest at `newest`) and their power.
    int start = 0;
    std::vector<kiss_fft_cpx> weights, kept, inputs;
    int newest = 0;
    bool inputsStale = true;
    std::array<int64_t, partitions> inputBlock{};
    std::array<bool, partitions> inputPartial{};
    int64_t checkedCount = -1;
    std::array<float, bins> inputPower{};
    std::array<kiss_fft_cpx, bins> echoSpectrum{}, trialSpectrum{};
    std::array<float, N> trial{};
    double keptLeft = 0, trialLeftLevel = 0; // both filters' errors over the last blocks
    double leftLevel = 1;     // the share of the microphone's power left, while learning
    int hold = 0;
    // The microphone's power and what cancelling left of it, over the last quarter second.
    double recentHeard = 0, recentLeft = 0;

    void clearPlayed();
    void clearSearch();
    void clearFilter();

    float playedAt(int64_t position) const;
    void readPlayed(int64_t from, float *out) const;
    void bandSteps(const float *frame, std::array<float, bands> &last, bool &hasLast, float *steps);

    void addPlayedSteps();
    void searchBlock(int64_t block);
    void decide();

    void beginBlock(int64_t block);
    void endBlock(int64_t block);
    void transform(int64_t c, int slot);
    void catchUp();
    void estimate();
    void learn();
};

EchoCanceller::State::State(double rate)
    : sampleRate(rate)
    , longestLag(int(std::ceil(longestDelay * rate / N)))
    , longestLead(int64_t(std::llround(longestDelay * rate)))
    , forward(kiss_fftr_alloc(fftLength, 0, nullptr, nullptr))
    , inverse(kiss_fftr_alloc(fftLength, 1, nullptr, nullptr))
{
    for (int n = 0; n < fftLength; ++n)
        window[size_t(n)] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / fftLength));
    for (int b = 0; b <= bands; ++b)
        bandBins[size_t(b)] = std::clamp(int(std::lround(bandEdges[size_t(b)] * fftLength / rate)), 1, bins);

    // The played sound is kept from the oldest block the filter may reach (the longest lag, the
    // filter's length and one block of overlap) up to the longest lead ahead of the microphone.
    const int64_t reach = int64_t(longestLag + partitions + leadBlocks + 2) * N + longestLead;
    int64_t size = 1;
    while (size < reach)
        size <<= 1;
    played.assign(size_t(size), 0.0f);
    playedMask = size - 1;

    int features = 1;
    while (features < 2 * longestLag + 4)
        features <<= 1;
    featureMask = features - 1;
    playedSteps.assign(size_t(features) * bands, 0.0f);
    micSteps.assign(size_t(features) * bands, 0.0f);
    playedStepBlock.assign(size_t(features), -1);
    micStepBlock.assign(size_t(features), -1);
    match.assign(size_t(longestLag + 1), 0.0);
    playedPower.assign(size_t(longestLag + 1), 0.0);
    decay = std::exp(-double(N) / rate / searchMemory);
    decayPowers.resize(size_t(longestLag + 1));
    for (int k = 0; k <= longestLag; ++k)
        decayPowers[size_t(k)] = std::pow(decay, k);

    weights.assign(size_t(partitions) * bins, kiss_fft_cpx{0, 0});
    kept = weights;
    inputs.assign(size_t(partitions) * bins, kiss_fft_cpx{0, 0});
}

EchoCanceller::State::~State()
{
    kiss_fftr_free(forward);
    kiss_fftr_free(inverse);
}

void EchoCanceller::State::clearPlayed()
{
    playedCount = 0;
    playedStart = 0;
    anchored = false;
    playedHasLast = false;
    std::fill(playedStepBlock.begin(), playedStepBlock.end(), -1);
}

void EchoCanceller::State::clearSearch()
{
    std::fill(match.begin(), match.end(), 0.0);
    std::fill(playedPower.begin(), playedPower.end(), 0.0);
    micPower = 0;
    searchedBlocks = 0;
    candidate = -1;
    candidateBlocks = 0;
    lag = -1;
}

void EchoCanceller::State::clearFilter()
{
    std::fill(weights.begin(), weights.end(), kiss_fft_cpx{0, 0});
    std::fill(kept.begin(), kept.end(), kiss_fft_cpx{0, 0});
    keptLeft = 0;
    trialLeftLevel = 0;
    inputsStale = true;
    inputPartial.fill(false);
    leftLevel = 1;
    hold = 0;
    recentHeard = recentLeft = 0;
    cancelling = false;
}

float EchoCanceller::State::playedAt(int64_t position) const
{
    const int64_t k = position - playedStart;
    if (k < 0 || k >= playedCount || k < playedCount - int64_t(played.size()))
        return 0.0f;
    return played[size_t(k & playedMask)];
}

void EchoCanceller::State::readPlayed(int64_t from, float *out) const
{
    const int64_t k = from - playedStart;
    if (k >= 0 && k + fftLength <= playedCount && k >= playedCount - int64_t(played.size())) {
        for (int n = 0; n < fftLength; ++n)
            out[n] = played[size_t((k + n) & playedMask)];
        return;
    }
    for (int n = 0; n < fftLength; ++n)
        out[n] = playedAt(from + n);
}

// The steps of each band's log energy from the frame before to this one (two blocks, windowed).
void EchoCanceller::State::bandSteps(const float *frame, std::array<float, bands> &last, bool &hasLast, float *steps)
{
    for (int n = 0; n < fftLength; ++n)
        time[size_t(n)] = frame[n] * window[size_t(n)];
    kiss_fftr(forward, time.data(), spectrum.data());
    // Quieter than about -80 dBFS is silence: its log energy would only be noise.
    const float floor = float(fftLength) * 1e-8f;
    for (int b = 0; b < bands; ++b) {
        float sum = 0;
        for (int bin = bandBins[size_t(b)]; bin < bandBins[size_t(b) + 1]; ++bin)
            sum += spectrum[size_t(bin)].r * spectrum[size_t(bin)].r + spectrum[size_t(bin)].i * spectrum[size_t(bin)].i;
        const float level = std::log(sum + floor * float(bandBins[size_t(b) + 1] - bandBins[size_t(b)] + 1));
        steps[b] = hasLast ? std::clamp(level - last[size_t(b)], -largestStep, largestStep) : 0.0f;
        last[size_t(b)] = level;
    }
    hasLast = true;
}

// Measures every played block now complete and matches it with the microphone's blocks already
// heard, so that played sound arriving late still counts once it comes.
void EchoCanceller::State::addPlayedSteps()
{
    const int64_t end = playedStart + playedCount;
    const int64_t micBlocks = micCount / N;
    // A block older than any the microphone may still match is of no use to the search.
    if (nextPlayedBlock < micBlocks - longestLag - 1) {
        nextPlayedBlock = micBlocks - longestLag - 1;
        playedHasLast = false;
    }
    std::array<float, fftLength> frame;
    while ((nextPlayedBlock + 1) * N <= end) {
        const int64_t c = nextPlayedBlock++;
        readPlayed((c - 1) * N, frame.data());
        float *steps = &playedSteps[size_t(c & featureMask) * bands];
        bandSteps(frame.data(), playedLast, playedHasLast, steps);
        playedStepBlock[size_t(c & featureMask)] = c;
        const float power = dot(steps, steps);
        const int64_t lastMic = micBlocks - 1;
        for (int64_t m = c; m <= std::min(c + longestLag, lastMic); ++m) {
            if (micStepBlock[size_t(m & featureMask)] != m)
                continue;
            const float product = dot(&micSteps[size_t(m & featureMask) * bands], steps);
            const double weight = decayPowers[size_t(lastMic - m)];
            match[size_t(m - c)] += weight * product;
            playedPower[size_t(m - c)] += weight * power;
        }
    }
}

void EchoCanceller::State::searchBlock(int64_t block)
{
    std::array<float, fftLength> frame;
    std::copy(micBefore.begin(), micBefore.end(), frame.begin());
    std::copy(micBlock.begin(), micBlock.end(), frame.begin() + N);
    float *steps = &micSteps[size_t(block & featureMask) * bands];
    bandSteps(frame.data(), micLast, micHasLast, steps);
    micStepBlock[size_t(block & featureMask)] = block;

    micPower = micPower * decay + dot(steps, steps);
    for (int l = 0; l <= longestLag; ++l) {
        match[size_t(l)] *= decay;
        playedPower[size_t(l)] *= decay;
        const int64_t c = block - l;
        if (playedStepBlock[size_t(c & featureMask)] != c)
            continue;
        const float *play = &playedSteps[size_t(c & featureMask) * bands];
        match[size_t(l)] += dot(steps, play);
        playedPower[size_t(l)] += dot(play, play);
    }
    ++searchedBlocks;
    decide();
}

void EchoCanceller::State::decide()
{
    // A second of evidence before anything is believed, counted from when the played sound's
    // loudness first moved (silence before the music starts says nothing).
    if (*std::max_element(playedPower.begin(), playedPower.end()) <= 0)
        searchedBlocks = 0;
    if (searchedBlocks * N < sampleRate)
        return;
    const auto score = [&](int l) {
        const double norm = std::sqrt(micPower * playedPower[size_t(l)]);
        return norm > 1e-9 ? match[size_t(l)] / norm : 0.0;
    };
    int best = 0;
    double bestScore = score(0);
    for (int l = 1; l <= longestLag; ++l) {
        const double s = score(l);
        if (s > bestScore) {
            best = l;
            bestScore = s;
        }
    }
    // The way's reflections spread the match over a few neighbouring lags: the rival is the best
    // lag well away from it.
    double rival = 0;
    for (int l = 0; l <= longestLag; ++l)
        if (std::abs(l - best) > 3)
            rival = std::max(rival, score(l));
    if (bestScore < leastMatch || bestScore < clearLead * rival) {
        candidateBlocks = 0;
        return;
    }
    if (std::abs(best - candidate) <= 1) {
        ++candidateBlocks;
    } else {
        candidate = best;
        candidateBlocks = 1;
    }
    if (candidateBlocks < steadyBlocks)
        return;
    // A lag a block off the one in use still lies inside the filter: only a clear move places it
    // anew (and forgets what it learnt).
    if (lag >= 0 && (std::abs(best - lag) < 2 || bestScore < betterBy * score(lag)))
        return;
    lag = best;
    start = std::max(0, lag - leadBlocks);
    clearFilter();
}

// Block `block` of the microphone begins: the echo of the played sound for it is known already,
// as far as the played sound has come.
void EchoCanceller::State::beginBlock(int64_t block)
{
    cancelling = lag >= 0 && anchored;
    if (!cancelling)
        return;
    const int64_t c = block - start;
    if (inputsStale) {
        for (int p = partitions - 1; p >= 0; --p) {
            newest = (newest + 1) % partitions;
            transform(c - p, newest);
        }
        inputsStale = false;
    } else {
        newest = (newest + 1) % partitions;
        transform(c, newest);
    }
    checkedCount = playedCount;
    estimate();
}

// The played sound may come in step with the microphone, so that the newest frames were not whole
// when their block began: they are made again once more of it has come.
void EchoCanceller::State::catchUp()
{
    if (!cancelling || playedCount == checkedCount)
        return;
    checkedCount = playedCount;
    bool changed = false;
    for (int slot = 0; slot < partitions; ++slot) {
        if (!inputPartial[size_t(slot)])
            continue;
        transform(inputBlock[size_t(slot)], slot);
        changed = true;
    }
    if (changed)
        estimate();
}

void EchoCanceller::State::estimate()
{
    inputPower.fill(0);
    echoSpectrum.fill(kiss_fft_cpx{0, 0});
    trialSpectrum.fill(kiss_fft_cpx{0, 0});
    for (int p = 0; p < partitions; ++p) {
        const kiss_fft_cpx *x = &inputs[size_t((newest - p + partitions) % partitions) * bins];
        const kiss_fft_cpx *w = &kept[size_t(p) * bins];
        const kiss_fft_cpx *v = &weights[size_t(p) * bins];
        for (int k = 0; k < bins; ++k) {
            echoSpectrum[size_t(k)].r += w[k].r * x[k].r - w[k].i * x[k].i;
            echoSpectrum[size_t(k)].i += w[k].r * x[k].i + w[k].i * x[k].r;
            trialSpectrum[size_t(k)].r += v[k].r * x[k].r - v[k].i * x[k].i;
            trialSpectrum[size_t(k)].i += v[k].r * x[k].i + v[k].i * x[k].r;
            inputPower[size_t(k)] += x[k].r * x[k].r + x[k].i * x[k].i;
        }
    }
    kiss_fftri(inverse, echoSpectrum.data(), time.data());
    for (int n = 0; n < N; ++n)
        echo[size_t(n)] = time[size_t(N + n)] / float(fftLength);
    kiss_fftri(inverse, trialSpectrum.data(), time.data());
    for (int n = 0; n < N; ++n)
        trial[size_t(n)] = time[size_t(N + n)] / float(fftLength);
}

// The spectrum of played blocks c-1 and c into `slot`: the frame whose second half the filter
// turns into the echo of microphone block c + start.
void EchoCanceller::State::transform(int64_t c, int slot)
{
    std::array<float, fftLength> frame;
    readPlayed((c - 1) * N, frame.data());
    kiss_fftr(forward, frame.data(), &inputs[size_t(slot) * bins]);
    inputBlock[size_t(slot)] = c;
    inputPartial[size_t(slot)] = (c + 1) * N > playedStart + playedCount;
}

void EchoCanceller::State::endBlock(int64_t block)
{
    searchBlock(block);
    if (cancelling)
        learn();
    micBefore = micBlock;
}

void EchoCanceller::State::learn()
{
    double heard = 0, left = 0, trialLeft = 0, estimated = 0, input = 0;
    for (int n = 0; n < N; ++n) {
        heard += double(micBlock[size_t(n)]) * micBlock[size_t(n)];
        left += double(error[size_t(n)]) * error[size_t(n)];
        // The learning filter's own error, the one it learns from.
        error[size_t(n)] = micBlock[size_t(n)] - trial[size_t(n)];
        trialLeft += double(error[size_t(n)]) * error[size_t(n)];
        estimated += double(trial[size_t(n)]) * trial[size_t(n)];
    }
    for (int k = 0; k < bins; ++k)
        input += inputPower[size_t(k)];

    // Cancelling that adds more than it takes over the last quarter second has gone wrong: start
    // over. (A block at a time, a filter that is right adds for a moment now and then: in a pause
    // between words, where the room still rings and the microphone hears little else. Starting
    // over there, as once, lost all it had learnt of a voice several times a sentence.)
    recentHeard = recentHeard * recentMemory + heard;
    recentLeft = recentLeft * recentMemory + left;
    if (recentLeft > 2 * recentHeard + 1e-9) {
        std::fill(weights.begin(), weights.end(), kiss_fft_cpx{0, 0});
        std::fill(kept.begin(), kept.end(), kiss_fft_cpx{0, 0});
        leftLevel = 1;
        recentHeard = recentLeft = 0;
        return;
    }
    if (left > 2 * heard + 1e-9)
        return;
    // Nothing played within the filter's reach: nothing to learn.
    if (input < double(partitions) * fftLength * bins * 1e-10)
        return;

    // A sound of the room (a clap, a voice) leaves far more of the microphone's power than the
    // echo alone does, and more than the filter makes of the echo: the filter holds still while
    // it lasts and a little after. (A note the filter has not heard yet can look the same; it is
    // learnt a moment later, as the level rises while held.)
    const double share = trialLeft / (heard + 1e-12);
    if (share > roomSoundRise * leftLevel && trialLeft > estimated)
        hold = holdBlocks + 1;
    if (hold > 0) {
        --hold;
        leftLevel = std::min(1.0, leftLevel * riseWhileHeld);
        // Learning from the room's sound would make the learning filter worse: back to the other.
        if (trialLeft > 2 * heard)
            std::copy(kept.begin(), kept.end(), weights.begin());
        return;
    }

    // The filter that cancels takes the learning one's weights once these have done better over
    // the last blocks without a sound of the room; the learning one goes back to the other's
    // once it has done far worse (it learnt from a sound of the room that slipped past the hold,
    // or ran off).
    keptLeft = keptLeft * comparing + left;
    trialLeftLevel = trialLeftLevel * comparing + trialLeft;
    if (trialLeftLevel < better * keptLeft) {
        std::copy(weights.begin(), weights.end(), kept.begin());
        keptLeft = trialLeftLevel;
    } else if (trialLeftLevel > worse * keptLeft) {
        std::copy(kept.begin(), kept.end(), weights.begin());
        trialLeftLevel = keptLeft;
        return;
    }

    // Robust step: an error far above its usual share moves the filter no more than one at the
    // edge of it, so that a room's sound that slips past the hold cannot throw the filter off.
    const float scale = share > clipRise * leftLevel ? float(std::sqrt(clipRise * leftLevel / share)) : 1.0f;
    leftLevel = std::exp(std::log(leftLevel) + 0.05 * (std::log(std::clamp(share, 1e-6, 1.0)) - std::log(leftLevel)));

    std::fill(time.begin(), time.begin() + N, 0.0f);
    for (int n = 0; n < N; ++n)
        time[size_t(N + n)] = error[size_t(n)] * scale;
    std::array<kiss_fft_cpx, bins> errorSpectrum;
    kiss_fftr(forward, time.data(), errorSpectrum.data());

    // Silence in the played sound never divides by zero (about -60 dBFS of it in every partition),
    // and a bin music leaves nearly empty does not take a huge step (see `evenOut`).
    const float floorPower = float(partitions) * fftLength * 1e-6f;
    std::array<kiss_fft_cpx, bins> gradient;
    std::array<kiss_fft_cpx, bins> update;
    std::array<float, bins> steps;
    for (int k = 0; k < bins; ++k) {
        const int from = std::max(0, k - envelopeBins), to = std::min(bins - 1, k + envelopeBins);
        float sum = 0;
        for (int j = from; j <= to; ++j)
            sum += inputPower[size_t(j)];
        const float size = leftLevel > firstStepsUntil ? firstStepSize : stepSize;
        steps[size_t(k)] = size / (inputPower[size_t(k)] + evenOut * sum / float(to - from + 1) + floorPower);
    }
    for (int p = 0; p < partitions; ++p) {
        const kiss_fft_cpx *x = &inputs[size_t((newest - p + partitions) % partitions) * bins];
        for (int k = 0; k < bins; ++k) {
            const float step = steps[size_t(k)];
            const kiss_fft_cpx &e = errorSpectrum[size_t(k)];
            gradient[size_t(k)].r = step * (x[k].r * e.r + x[k].i * e.i);
            gradient[size_t(k)].i = step * (x[k].r * e.i - x[k].i * e.r);
        }
        // Keep the weights a block long in time: the second half of the frame would wrap around.
        kiss_fftri(inverse, gradient.data(), time.data());
        for (int n = 0; n < N; ++n)
            time[size_t(n)] /= float(fftLength);
        std::fill(time.begin() + N, time.end(), 0.0f);
        kiss_fftr(forward, time.data(), update.data());
        kiss_fft_cpx *w = &weights[size_t(p) * bins];
        for (int k = 0; k < bins; ++k) {
            w[k].r += update[size_t(k)].r;
            w[k].i += update[size_t(k)].i;
        }
    }
}

EchoCanceller::EchoCanceller(double sampleRate) : m_state(std::make_unique<State>(sampleRate)) {}

EchoCanceller::~EchoCanceller() = default;

void EchoCanceller::startPlayed(double leadSeconds)
{
    State &s = *m_state;
    s.clearPlayed();
    s.clearSearch();
    s.clearFilter();
    const double lead = std::clamp(leadSeconds, 0.0, longestDelay);
    s.playedStart = s.micCount - int64_t(std::llround(lead * s.sampleRate));
    s.nextPlayedBlock = floorDiv(s.playedStart, N);
    s.anchored = true;
}

void EchoCanceller::addPlayed(std::span<const float> played)
{
    State &s = *m_state;
    if (played.empty())
        return;
    if (!s.anchored)
        startPlayed(0);
    // Played sound more than the longest lead ahead of the microphone cannot all be kept: the
    // oldest goes, and what follows moves up to take its place.
    const int64_t ahead = s.playedStart + s.playedCount + int64_t(played.size()) - (s.micCount + s.longestLead);
    if (ahead > 0)
        s.playedStart -= ahead;
    for (float sample : played)
        s.played[size_t(s.playedCount++ & s.playedMask)] = sample;
    s.addPlayedSteps();
}

void EchoCanceller::cancel(std::span<float> microphone)
{
    cancel(microphone, {});
}

void EchoCanceller::cancel(std::span<float> microphone, std::span<float> echo)
{
    State &s = *m_state;
    size_t at = 0;
    while (at < microphone.size()) {
        const int offset = int(s.micCount % N);
        const int64_t block = s.micCount / N;
        if (offset == 0)
            s.beginBlock(block);
        else
            s.catchUp();
        const int count = int(std::min<size_t>(microphone.size() - at, size_t(N - offset)));
        for (int n = 0; n < count; ++n) {
            const float heard = microphone[at + size_t(n)];
            s.micBlock[size_t(offset + n)] = heard;
            const float made = s.cancelling ? s.echo[size_t(offset + n)] : 0.0f;
            if (s.cancelling) {
                const float left = heard - made;
                s.error[size_t(offset + n)] = left;
                microphone[at + size_t(n)] = left;
            }
            if (!echo.empty())
                echo[at + size_t(n)] = made;
        }
        at += size_t(count);
        s.micCount += count;
        if (s.micCount % N == 0)
            s.endBlock(block);
    }
}

void EchoCanceller::reset()
{
    State &s = *m_state;
    s.clearPlayed();
    s.clearSearch();
    s.clearFilter();
}

qint64 EchoCanceller::cancellable() const
{
    const State &s = *m_state;
    if (s.lag < 0 || !s.anchored)
        return std::numeric_limits<qint64>::max();
    // Microphone block b is made from played blocks up to b - start (see transform()).
    const int64_t lastWhole = floorDiv(s.playedStart + s.playedCount, N) - 1 + s.start;
    return std::max<qint64>(0, (lastWhole + 1) * N - s.micCount);
}

std::optional<double> EchoCanceller::delaySeconds() const
{
    if (m_state->lag < 0)
        return std::nullopt;
    return double(m_state->lag) * N / m_state->sampleRate;
}
