#pragma once

#include "VoiceEffect.h"

#include <dsp/SmoothedBufferValue.h>
#include <parameters/blocks/DisperserParams.h>

#include <array>

namespace quenz::dsp
{
/**
 * Smears a transient in time: the voice passes a cascade of 88 identical second-order all-pass
 * sections (topology-preserving state-variable form), all at one frequency and Q, and the output
 * is read from a tap part-way along it. The amount picks the tap: 88 v^0.75 sections, read
 * between the two nearest taps by linear interpolation, so the smear grows smoothly with the
 * amount. The amount glides over 50 ms; frequency and Q change at block edges.
 *
 * The sections run side by side on vector lanes, in groups of W consecutive sections. A group
 * reads the inputs of all its sections before it writes any output, so the first section of a
 * group takes what the previous group's last section made of this same sample, and every other
 * section what its predecessor made one sample earlier. The path to tap t therefore holds
 * (t − 1) − floor ((t − 1) / W) one-sample delays: the whole cascade delays by 66 samples with
 * W = 4 and by 77 with W = 8. The grouping is part of the sound; each instance keeps the one it
 * was built with. W = 8 is used where the CPU record allows the eight-lane AVX kernel; the same
 * grouping also runs on four-lane registers with identical output, so either sound can be had
 * on any machine.
 *
 * An amount of 0 (once its glide is over) passes the voice untouched and clears the cascade
 * once, so the next sound starts from silence in it.
 *
 * Works on channel 0 (voice chains are mono). Scratch: the glide of the amount.
 */
class DisperserEffect final : public VoiceEffect
{
public:
    static constexpr int numSections = 88;

    /** How the cascade is computed: the grouping W and the registers it runs on. */
    enum class Kernel
    {
        fourLanes, // W = 4 on four-lane registers
        eightLanes, // W = 8 on four-lane registers
        eightLanesAvx, // W = 8 on eight-lane AVX registers: the same output as eightLanes
    };

    /** Takes its kernel from the process-wide CPU record: eight lanes with AVX, else four. */
    explicit DisperserEffect (const DisperserParams& disperserParams);

    /** A chosen kernel; eightLanesAvx becomes eightLanes (the same sound) where AVX is not usable. */
    DisperserEffect (const DisperserParams& disperserParams, Kernel kernel);

    [[nodiscard]] std::string_view getName() const override { return "Disperser"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

    [[nodiscard]] Kernel getKernel() const noexcept { return kernel; }

    /** The coefficients shared by every section (g = tan (π f / fs), k = 1 / Q). */
    struct SectionCoefficients
    {
        float k = 1.0f;
        float a1 = 1.0f;
        float a2 = 0.0f;
        float a3 = 0.0f;
        float ka = 1.0f; // (k + g) a1
    };

    /**
     * The cascade's memory, laid out for the vector kernels: taps[tapOffset] holds the input
     * sample, taps[tapOffset + 1 + i] the output of section i, so every group's outputs start on
     * a 32-byte boundary.
     */
    struct Cascade
    {
        static constexpr int tapOffset = 7;

        alignas (32) std::array<float, numSections> s1 {}; // first integrator state of each section
        alignas (32) std::array<float, numSections> s2 {}; // second integrator state of each section
        alignas (32) std::array<float, tapOffset + 1 + numSections> taps {};
    };

private:
    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    void updateCoefficients() noexcept;
    void makeCoefficients (float frequency, float q) noexcept;

    const DisperserParams& params;
    Kernel kernel;
    int maxBlockSize = 0; // longer blocks run in pieces of this size

    qlib::dsp::SmoothedBufferValue<float> sectionCount; // the tap to read, 88 v^0.75 sections
    Cascade cascade;
    SectionCoefficients coefficients;

    float sampleRate = 0.0f; // 0 until prepared
    float designFrequency = 0.0f; // the frequency and Q the coefficients were made from
    float designQ = 0.0f;
    bool stateDirty = false; // the cascade has run since it was last cleared
};
} // namespace quenz::dsp
