#include "SnareNoise.h"

#include <dsp/common/FastMath.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace quenz::dsp
{
float SnareNoise::sigmoid (float x) noexcept
{
    // exp (-x) = 2^(-x log2 e). Both ends of the exponent are limited: a loud enough input
    // would otherwise carry the exponent out of its field and return garbage of either sign.
    const auto y = std::clamp (-1.442695f * x, -126.0f, 126.0f);
    // floor by truncation, exact in this range: std::floor is a library call on plain x86-64.
    const auto truncated = (float) (std::int32_t) y;
    const auto whole = truncated > y ? truncated - 1.0f : truncated;
    const auto f = y - whole;
    const auto fraction = 1.0f + f * (0.6931472f + f * (0.24106817f + f * (0.05212775f + 0.013656897f * f)));
    const auto power = std::bit_cast<float> ((std::uint32_t) ((std::int32_t) whole + 127) << 23);
    return 1.0f / (1.0f + fraction * power);
}

float SnareNoise::levelGain() const noexcept
{
    return dbGain (level - 12.0f);
}

std::size_t SnareNoise::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    filter.prepare (sampleRate);
    filter.setParameters (std::min (cutoff, 0.49f * sampleRate), q);
    envelope = 0.0f;

    levelSmoother.setRampLength (0.05);
    levelSmoother.prepare (newSampleRate, maxBlockSize, false);
    levelSmoother.reset (levelGain());

    driveSmoother.setRampLength (0.05);
    driveSmoother.prepare (newSampleRate, maxBlockSize, true);
    driveSmoother.reset (1.0f + 8.0f * drive);

    return 2 * qlib::core::scratchBytes<float> ((std::size_t) roundUpToFour (maxBlockSize));
}

void SnareNoise::reset() noexcept
{
    filter.reset();
    envelope = 0.0f;
    levelSmoother.reset (levelGain());
    driveSmoother.reset (1.0f + 8.0f * drive);
}

void SnareNoise::restart() noexcept
{
    filter.setParameters (std::min (cutoff, 0.49f * sampleRate), q);
    reset();
    noise.restart();
}

void SnareNoise::idleRefresh (int numSamples) noexcept
{
    driveSmoother.process (1.0f + 8.0f * drive, numSamples);
    levelSmoother.reset (levelGain());
}

float* SnareNoise::process (const float* trigger, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept
{
    auto* out = beginBlock (numSamples, arena);
    if (out == nullptr)
        return nullptr;
    auto run = beginRun();
    for (int i = 0; i < numSamples; ++i)
        out[i] = run.processSample (out[i], trigger[i]);
    endRun (run);
    finishBlock (out, numSamples, arena);
    return out;
}

float* SnareNoise::beginBlock (int numSamples, qlib::core::ArenaAllocatorView arena) noexcept
{
    filter.setParameters (std::min (cutoff, 0.49f * sampleRate), q);

    auto* out = arena.allocate<float> ((std::size_t) roundUpToFour (numSamples), qlib::core::scratchAlignment);
    if (out == nullptr)
        return nullptr;

    // An odd block's last pair puts its second value into the block's spare tail.
    noise.processPairs (out, (numSamples + 1) / 2);
    return out;
}

SnareNoise::Run SnareNoise::beginRun() const noexcept
{
    return { filter.beginRun(), EnvelopeFollower::of (attack, release, sampleRate), envelope };
}

void SnareNoise::endRun (const Run& run) noexcept
{
    filter.endRun (run.filter);
    envelope = run.envelope;
}

void SnareNoise::finishBlock (float* out, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept
{
    // Without a hit the sigmoid rests at sigmoid (-0.25 drive), a constant the voices' high-passes
    // take out only slowly: left in, it would step up at the start of the block a voice wakes in,
    // and that step sounds before the hit. Measured from its rest, the sizzle is silent until the
    // envelope opens.
    driveSmoother.process (1.0f + 8.0f * drive, numSamples);
    if (driveSmoother.isSmoothing())
    {
        const auto* d = driveSmoother.getSmoothedBuffer();
        for (int i = 0; i < numSamples; ++i)
            out[i] = sigmoid ((out[i] - 0.25f) * d[i]) - sigmoid (-0.25f * d[i]);
    }
    else
    {
        const auto d = driveSmoother.getCurrentValue();
        const auto rest = sigmoid (-0.25f * d);
        for (int i = 0; i < numSamples; ++i)
            out[i] = sigmoid ((out[i] - 0.25f) * d) - rest;
    }

    levelSmoother.process (levelGain(), numSamples, arena);
    if (const auto* gain = levelSmoother.getSmoothedBuffer(); gain != nullptr && levelSmoother.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
            out[i] *= gain[i];
    }
    else
    {
        const auto steady = levelSmoother.getCurrentValue();
        for (int i = 0; i < numSamples; ++i)
            out[i] *= steady;
    }
}
} // namespace quenz::dsp
