#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quenz
{
struct FloatParameterBase;

/**
 * Randomness and timing shared by the eighteen voices of one processor; every voice holds a
 * pointer to it. The processor reseeds the generator with 9001 and stores the sample rate at
 * every preparation, and keeps the tempo up to date from the host.
 */
struct HumanizeContext
{
    /** The "Humanizer" group's parameters; a missing one reads as 0. */
    struct Parameters
    {
        const FloatParameterBase* humanize = nullptr; // master amount
        const FloatParameterBase* timeScale = nullptr; // humanize_time_x
        const FloatParameterBase* accentScale = nullptr; // humanize_accent_x
        const FloatParameterBase* paramsScale = nullptr; // humanize_params_x
    };

    static constexpr juce::int64 preparationSeed = 9001;
    static constexpr double defaultTempo = 120.0;

    juce::Random random;
    Parameters params;
    float sampleRate = 0.0f;
    /** Beats per minute. Timing treats a tempo that is not a positive finite number as 120. */
    double tempo = defaultTempo;

    /** A uniform draw in [0, 1 - 2^-23]: the random sequence the humanizer follows from its seed. */
    [[nodiscard]] float nextUnitFloat() noexcept
    {
        return std::min (random.nextFloat(), 1.0f - std::numeric_limits<float>::epsilon());
    }

    /** The tempo timing derives from: tempo, or 120 when it is 0, negative or not finite. */
    [[nodiscard]] double getUsableTempo() const noexcept
    {
        return (tempo > 0.0 && std::isfinite (tempo)) ? tempo : defaultTempo;
    }
};
} // namespace quenz
