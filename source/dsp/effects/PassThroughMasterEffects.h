#pragma once

#include "VoiceEffect.h"

#include <parameters/MixerParams.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

/**
 * Stand-ins for the master filter, limiter and clipper of the output buses, until those effects
 * are written. They have the real effects' construction (on their parameter blocks, placed in
 * the mixer's object arena), interface and scratch-memory claims, so the mixer sizes and drives
 * them exactly as it will the real ones; the audio passes through them unchanged.
 */
namespace quenz::dsp
{
/** The master filter's place in the main bus chain; audio passes unchanged. Claims four pieces of one float per sample. */
class PassThroughFilterEffect final : public VoiceEffect
{
public:
    explicit PassThroughFilterEffect (const FilterParams& filterParams) noexcept : params (filterParams) {}

    [[nodiscard]] std::string_view getName() const override { return "Pass-Through Filter"; }
    std::uint64_t prepare (double, int maxBlockSize) override { return 4 * qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0)); }
    void reset() override {}
    void process (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView) override {}

    const FilterParams& params;
};

/** The master limiter's place in the bus chains; audio passes unchanged. Claims two pieces of one float per sample. */
class PassThroughLimiterEffect final : public VoiceEffect
{
public:
    explicit PassThroughLimiterEffect (const MasterLimiterParams& limiterParams) noexcept : params (limiterParams) {}

    [[nodiscard]] std::string_view getName() const override { return "Pass-Through Limiter"; }
    std::uint64_t prepare (double, int maxBlockSize) override { return 2 * qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0)); }
    void reset() override {}
    void process (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView) override {}

    const MasterLimiterParams& params;
};

/** The master clipper's place in the bus chains; audio passes unchanged. Claims two pieces of one float per sample. */
class PassThroughClipper final : public VoiceEffect
{
public:
    explicit PassThroughClipper (const MasterClipperParams& clipperParams) noexcept : params (clipperParams) {}

    [[nodiscard]] std::string_view getName() const override { return "Pass-Through Clipper"; }
    std::uint64_t prepare (double, int maxBlockSize) override { return 2 * qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0)); }
    void reset() override {}
    void process (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView) override {}

    const MasterClipperParams& params;
};
} // namespace quenz::dsp
