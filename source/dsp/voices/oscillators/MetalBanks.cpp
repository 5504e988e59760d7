/*
 * Tunes both metal banks: frequenciesFor works out eight clamped frequencies, and setTone deals
 * them to two four-lane groups. setControls stores the FM carriers' centres and deviations, which
 * nextSample mixes with the modulator at every sample.
 */
#include "MetalBanks.h"

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
namespace
{
    constexpr float sqrtSix = 2.4494898f;
} // namespace

std::array<float, MetalSquareBank::numOscillators> MetalSquareBank::frequenciesFor (float tone, float pitch) noexcept
{
    const float transpose = std::pow (sqrtSix, pitch + 1.0f);
    // Negative tone is treated as 0. For example, tone 1 and pitch 0 give lane 3 (412.1 +
    // 110.2·8)·2.449 ≈ 3169 Hz.
    const float spread = 8.0f * std::pow (std::max (tone, 0.0f), 0.1f);
    std::array<float, numOscillators> f {};
    for (int k = 0; k < numOscillators; ++k)
        f[(std::size_t) k] = std::clamp ((base[(std::size_t) k] + slope[(std::size_t) k] * spread) * transpose, minFrequency, maxFrequency);
    return f;
}

void MetalSquareBank::setTone (float tone, float pitch) noexcept
{
    const auto f = frequenciesFor (tone, pitch);
    low.setFrequencies ({ f[0], f[1], f[2], f[3] });
    high.setFrequencies ({ f[4], f[5], f[6], f[7] });
}

void FmMetalBank::setControls (const std::array<float, 4>& baseFrequencies, float pitch, float depth) noexcept
{
    const float pf = std::pow (sqrtSix, 2.0f * pitch);
    // Depth 0 gives a half index of 0.25; depth 1 gives 0.875.
    const float halfIndex = 0.5f * (1.25f * depth + 0.5f);
    // Pitch 1 gives pf = 6, which puts the modulator at 15000 Hz.
    modulator.setFrequency (modulatorFrequency * pf);
    for (std::size_t k = 0; k < 4; ++k)
    {
        centre[k] = pf * baseFrequencies[k];
        deviation[k] = centre[k] * halfIndex;
    }
}
} // namespace quenz::dsp
