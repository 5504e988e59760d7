#pragma once

#include "VoiceEffect.h"

#include <dsp/BypassProcessor.h>
#include <dsp/SecondOrderSection.h>
#include <dsp/SmoothedBufferValue.h>
#include <parameters/blocks/CymbalEQParams.h>

#include <array>

namespace quenz::dsp
{
/**
 * Shapes the metallic voices with three fixed peaking bands: body (2250 Hz, Q 1.6), hard
 * (9000 Hz, Q 1.6) and bright (18000 Hz, Q 0.9). Each band's gain is its control (±9 dB) times
 * 2.5 times the shape amount, so the amount scales the whole shape together, up to ±22.5 dB.
 *
 * Each band follows the analogue peak (s² + G s / Q + 1) / (s² + s / Q + 1) for a boost and its
 * mirror (s² + s / Q + 1) / (s² + s / (G Q) + 1) for a cut, through a magnitude-matched design
 * rather than the bilinear transform, so even the bright band keeps its shape close to Nyquist:
 * the poles are the analogue ones sampled (impulse invariance), and the numerator is fitted so
 * that the magnitude is 1 at DC and G at the centre, with zero slope there (the peak stays on
 * the centre).
 * A cut is the boost's design with numerator and denominator exchanged. Below 36 kHz the bright
 * band would lie above Nyquist, where the fit takes square roots of negative numbers; like every
 * design here it is held at 0.49 fs, which changes nothing at 44.1 kHz and above.
 *
 * The gains glide over 50 ms (multiplicatively, even in dB) and the bands are redesigned sample
 * by sample while they move, once per block otherwise. An amount of 0 switches the bands off
 * through a one-block crossfade; while they stay off the voice passes untouched. Preparing and
 * resetting set the on state from the current amount, so a shape that is on is on from the
 * first block.
 *
 * Works on channel 0 (voice chains are mono). Scratch, per band in turn: its gain glide and, in
 * the block where it switches, a copy of the block.
 */
class CymbalEQEffect final : public VoiceEffect
{
public:
    explicit CymbalEQEffect (const CymbalEQParams& cymbalEQParams);

    [[nodiscard]] std::string_view getName() const override { return "Cymbal EQ"; }
    std::uint64_t prepare (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh() override;
    [[nodiscard]] AmountParameters getAmountParameters() const override;
    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override;

private:
    using Coefficients = qlib::dsp::SecondOrderCoefficients<float>;
    using GainSmoother = qlib::dsp::SmoothedBufferValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative>;

    /**
     * What the matched design of a peak at one frequency and Q keeps between gains: the sampled
     * poles and the magnitude terms of the denominator at DC and at the centre. Only the gain
     * varies after prepare, and the coefficients for a gain need just these.
     */
    struct MatchedPeak
    {
        float a1 = 0.0f, a2 = 0.0f; // the poles: 1 + a1 z⁻¹ + a2 z⁻²
        float phi0 = 1.0f, phi1 = 0.0f; // cos² and sin² of half the centre's angle
        float b0 = 1.0f; // B0 = A0 = (1 + a1 + a2)², the denominator's squared magnitude at DC
        float r1 = 1.0f; // A0 φ0 + A1 φ1 + 4 A2 φ0 φ1: the squared magnitude at the centre
        float r2 = 0.0f; // A1 − A0 + 4 (φ0 − φ1) A2: the slope of that over φ1

        static MatchedPeak design (float frequency, float q, float sampleRate) noexcept;

        /** The band for linear gain G (a cut for G < 1). */
        [[nodiscard]] Coefficients coefficientsFor (float gain) const noexcept;
    };

    struct PeakingBand
    {
        float frequency; // Hz, before the limit to 0.49 fs
        float q;
        MatchedPeak shape;
        qlib::dsp::SecondOrderSection<float> filter;
        GainSmoother gain;
        float designedGain = 1.0f; // the gain the filter's coefficients were last made for
        qlib::dsp::BypassProcessor<float> bypass;
    };

    void processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept;
    [[nodiscard]] bool processSteadyBands (const std::array<float, 3>& targets, const qlib::dsp::BufferView<float>& voice, qlib::core::ArenaAllocatorView arena) noexcept;
    void processBand (PeakingBand& band, float targetGain, bool on, const qlib::dsp::BufferView<float>& voice, qlib::core::ArenaAllocatorView arena) noexcept;
    void restartBands() noexcept;
    void setCoefficients (PeakingBand& band, float gain) noexcept;
    [[nodiscard]] float amountScale() const noexcept;
    [[nodiscard]] std::array<float, 3> targetGains() const noexcept;

    const CymbalEQParams& params;
    int maxBlockSize = 0; // longer blocks run in pieces of this size
    float sampleRate = 44100.0f;

    // body, hard, bright
    std::array<PeakingBand, 3> bands { { { 2250.0f, 1.6f, {}, {}, {}, 1.0f, {} },
                                         { 9000.0f, 1.6f, {}, {}, {}, 1.0f, {} },
                                         { 18000.0f, 0.9f, {}, {}, {}, 1.0f, {} } } };
};
} // namespace quenz::dsp
