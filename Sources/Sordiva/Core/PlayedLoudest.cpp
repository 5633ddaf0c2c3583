/*
 * Sums the energy of what was left and what was taken out over moments of about 10 ms, keeps the
 * last two seconds or so, and compares the two sums at the loudest moment. A stretch must be asked
 * for while its moments are still kept.
 */
#include "PlayedLoudest.h"

#include <algorithm>
#include <cmath>

namespace {
// A classifier's window and a little more.
constexpr double keptSeconds = 2.0;
}

PlayedLoudest::PlayedLoudest(double sampleRate)
    : m_sampleRate(sampleRate), m_momentLength(std::max(1, int(std::lround(sampleRate * 0.01))))
{
}

void PlayedLoudest::add(std::span<const float> heard, std::span<const float> echo)
{
    // At 16000 Hz a moment is 160 samples, so 2 * 16000 / 160 = 200 moments are kept.
    const auto kept = size_t(keptSeconds * m_sampleRate / m_momentLength);
    for (size_t i = 0; i < heard.size(); ++i) {
        m_filling.left += double(heard[i]) * heard[i];
        if (!echo.empty())
            m_filling.echo += double(echo[i]) * echo[i];
        if (++m_filled < m_momentLength)
            continue;
        m_moments.push_back(m_filling);
        m_filling = {};
        m_filled = 0;
        if (m_moments.size() > kept) {
            m_moments.pop_front();
            ++m_first;
        }
    }
}

bool PlayedLoudest::at(double start, double end) const
{
    const auto moment = [&](double seconds) { return std::llround(seconds * m_sampleRate / m_momentLength); };
    const long long from = std::max(m_first, moment(start));
    const long long to = std::min(m_first + static_cast<long long>(m_moments.size()), moment(end));
    const Moment *loudest = nullptr;
    for (long long m = from; m < to; ++m) {
        const Moment &moment = m_moments[size_t(m - m_first)];
        if (!loudest || moment.left > loudest->left)
            loudest = &moment;
    }
    // False when no kept moment lies in the stretch; the last test also makes pure silence false,
    // where 0 >= 0 would hold.
    return loudest && loudest->echo >= echoOverLeft * loudest->left && loudest->echo > 0;
}
