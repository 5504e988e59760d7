#pragma once

#include "VoiceEffect.h"

#include <dsp/SmoothedBufferValue.h>
#include <dsp/StateVariableFilter.h>
#include <parameters/blocks/FilterParams.h>

#include <array>
#include <cstdint>

namespace quenz::dsp
{
/**
 * A 24 dB per octave low-pass ("hi-cut") followed by a 24 dB per octave high-pass ("lo-cut"),
 * with one resonance for both: the last effect of every voice chain and the first of the main
 * bus chain.
 *
 * Each half is two state-variable sections: the first takes its Q from the resonance, the second
 * keeps the other Q of a fourth-order Butterworth filter, so the middle resonance (1/√2) gives a
 * maximally flat response. A half whose cutoff sits at its end of the range (low-pass 20 kHz,
 * high-pass 20 Hz) is off and costs nothing; switching on or off fades linearly over one block
 * between the dry and the filtered signal.
 *
 * Cutoffs and resonance glide (multiplicatively, 0.05 s): while none moves the coefficients are
 * computed once per block, while one moves once per sample.
 *
 * Scratch: the resonance and cutoff buffers and, in a block that switches a half, a dry copy of
 * each channel: four pieces of the block for a stereo bus. At most two channels are filtered.
 */
class FilterEffect final : public VoiceEffect
{
public:
    static constexpr int maxNumChannels = 2;

    explicit FilterEffect (const FilterParams& filterParams);

    [[nodiscard]] std::string_view getName() const override { return "Master Filter"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override { reset(); }
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

private:
    using Coefficients = qlib::dsp::StateVariableCoefficients<float>;
    using Smoother = qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative>;

    /** One state-variable section: its last coefficients and the integrator states of each channel. */
    struct Section
    {
        Coefficients coefficients;
        std::array<float, maxNumChannels> s1 {}; // first integrator (band-pass) per channel
        std::array<float, maxNumChannels> s2 {}; // second integrator (low-pass) per channel

        void clear() noexcept
        {
            s1.fill (0.0f);
            s2.fill (0.0f);
        }
    };

    /** One half of the filter: its two sections, its cutoff glide, and whether it was off in the last block. */
    struct Stage
    {
        Section first; // Q from the resonance
        Section second; // the fixed Butterworth Q
        Smoother cutoff;
        float offCutoff = 0.0f; // the end of the range where this half is off
        bool off = true;
    };

    void processPiece (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept;

    template <qlib::dsp::StateVariableFilterType type>
    void processStage (Stage& stage, float cutoffHz, const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept;

    template <qlib::dsp::StateVariableFilterType type, int numChannels>
    static void filterConstant (Stage& stage, const qlib::dsp::BufferView<float>& block) noexcept;

    template <qlib::dsp::StateVariableFilterType type, int numChannels>
    void filterGliding (Stage& stage, const qlib::dsp::BufferView<float>& block, const float* cutoffs, bool cutoffMoves) noexcept;

    /** The first section's Q for a mapped resonance r (0.5 to 2.5; 1/√2 is Butterworth). */
    [[nodiscard]] static float firstSectionQ (float r) noexcept;

    const FilterParams& params;
    Stage lowPass;
    Stage highPass;
    Smoother resonance; // the mapped resonance r
    float sampleRate = 44100.0f;
    int preparedBlockSize = 0;
};
} // namespace quenz::dsp
