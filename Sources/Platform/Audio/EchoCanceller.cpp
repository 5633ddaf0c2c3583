#include "EchoCanceller.h"

struct EchoCanceller::State
{
    double sampleRate = 0;
};

EchoCanceller::EchoCanceller(double sampleRate) : m_state(std::make_unique<State>())
{
    m_state->sampleRate = sampleRate;
}

EchoCanceller::~EchoCanceller() = default;

void EchoCanceller::startPlayed(double leadSeconds)
{
    Q_UNUSED(leadSeconds);
}

void EchoCanceller::addPlayed(std::span<const float> played)
{
    Q_UNUSED(played);
}

void EchoCanceller::cancel(std::span<float> microphone)
{
    Q_UNUSED(microphone);
}

void EchoCanceller::reset() {}

std::optional<double> EchoCanceller::delaySeconds() const
{
    return std::nullopt;
}
