#pragma once

#include "HatVoiceA.h"
#include "VoiceModel.h"
#include "WakeAtPulse.h"
#include "circuits/HatResonatorWDF.h"
#include "envelopes/AttackRamp.h"
#include "envelopes/HatEnvelope.h"
#include "noise/NormalNoise.h"
#include "oscillators/MetalBanks.h"

#include <dsp/SecondOrderSection.h>
#include <dsp/StateVariableFilter.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/HatParams.h>

namespace quenz::dsp
{
namespace hatpair
{
    struct Lanes;
} // namespace hatpair

/** The voice slot of each hat b variant. */
template <int Variant>
inline constexpr Voice hatBSlot = Variant == 0 ? Voice::High_Hat_Closed_B : Voice::High_Hat_Open;

/**
 * Hat b (Variant 0) and hat op (Variant 1): the frequency-modulated metal bank drives the hat
 * resonator, whose rectified output is shaped by a level follower on the trigger pulses (to the
 * fourth power for hat b, the sixth for hat op); the lo-cut high-pass, a soft clip and a fixed
 * 550 Hz high-pass follow, then the hat chain.
 *
 * Hat op adds a cross-fade of the metal against Gaussian noise ("balance": sqrt (1 − b) and
 * sqrt (b), equal power), a restart of the follower and a linear attack ramp at the sample where a
 * new pulse starts, and a fourth-order Butterworth low-pass at
 * the balance cutoff with a gain of 0.65 before the clip. Its noise starts again from one seed at
 * every prepare, so a prepared voice always plays the same first hit.
 *
 * Hat b reads neither attack, balance noise nor balance cutoff: its group holds them unregistered.
 *
 * As in hat a, a voice that has been idle or reset starts rendering at its first pulse sample,
 * from its reset state.
 */
template <int Variant>
class HatVoiceB final : public VoiceModel<hatBSlot<Variant>, HatVoiceB<Variant>, HatBParams<Variant>, VoiceChainOfSlot<hatBSlot<Variant>>>
{
public:
    using Base = VoiceModel<hatBSlot<Variant>, HatVoiceB<Variant>, HatBParams<Variant>, VoiceChainOfSlot<hatBSlot<Variant>>>;
    using Base::Base;

    static constexpr bool isOpen = Variant == 1;
    static constexpr float fixedHighPassHz = 550.0f;
    static constexpr float openGain = 0.65f;
    static constexpr juce::int64 noiseSeed = 0x123456;

    static MainParameters mainParametersOf (const HatBParams<Variant>& params) noexcept;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void restartVoice() override;
    void softReset() override { reset(); }
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    /** The open hat's attack ramp runs on while idle. */
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return ! isOpen; }
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

private:
    friend struct hatpair::Lanes; // renders hat b and hat op side by side

    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    struct Controls
    {
        float brightness; // Hz
        float loCut; // Hz
        float depth; // 0..1 ("depth", "balance metal")
        float pitch; // 0..1
        float decay; // ms
        std::array<float, 4> metal; // Hz
        float pulseWidth; // ms
        float pulseAttack; // ms
        float feedback; // Rfb, ohms
        float scale; // Rg = 100 · 100^(scale^0.37)
        float attackMs; // hat op: the attack ramp
        float noise; // hat op: balance towards the noise, 0..1
        float balanceCutoff; // hat op: Hz
    };
    [[nodiscard]] Controls readControls() const noexcept;

    /** Every part as prepareVoice leaves it; the open hat's noise back at its seed. */
    void startAtRest() noexcept;

    /** One block's source: its rendered part, set up by beginSource and rendered by renderSource. */
    struct Source
    {
        float* out = nullptr; // the pulses of the rendered part, replaced by the source
        int n = 0; // the rendered part's length: 0 renders nothing
        std::array<std::int32_t, BaseTrigger::numSlots> restarts {}; // hat op: where new hits restart the follower, earliest first
        int restartCount = 0; // how many of restarts do
        const float* ramp = nullptr; // hat op: the attack ramp
        const float* noise = nullptr; // hat op: the balance noise
        float metalGain = 1.0f, noiseGain = 0.0f; // hat op: the balance
    };

    /** Reads the controls, sets every part for the block and, for hat op, makes the block's ramp
        and noise in the arena (which must stay until the source is rendered). */
    [[nodiscard]] Source beginSource (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept;

    /** Samples from... to of the source: the envelope of the pulses times the rectified
        resonator, rung by the metal (and noise), through the lo-cut (hat op: after the attack
        ramp, and the balance low-pass and its gain after it). Hat op's follower restarts at
        each restart sample. */
    void renderSource (const Source& source, int from, int to) noexcept;
    void renderRange (const Source& source, int from, int to) noexcept;

    /** The soft clip and the fixed high-pass over the rendered part. */
    void finishSource (const Source& source) noexcept;

    WakeAtPulse wake;
    HatEnvelope<isOpen ? 6 : 4> envelope;
    FmMetalBank metal;
    NormalNoise noise { noiseSeed };
    HatResonatorWDF resonator;
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> loCut;
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> fixedHighPass;
    std::array<qlib::dsp::SecondOrderSection<float>, 2> balanceLowPass; // hat op: Q 1.3066 then 0.5412
    AttackRamp attackRamp; // hat op
    float sampleRate = 48000.0f;
};

extern template class HatVoiceB<0>;
extern template class HatVoiceB<1>;

/**
 * Hat b's and hat op's blocks, each exactly as the voice renders it alone: where both parts run,
 * their metal banks, resonators, lo-cuts and fixed high-passes side by side in the lanes of
 * vectors.
 */
void renderModelPair (HatVoiceB<0>& closed, const qlib::dsp::BufferView<float>& closedBlock, HatVoiceB<1>& open, const qlib::dsp::BufferView<float>& openBlock, qlib::core::ArenaAllocatorView arena);
} // namespace quenz::dsp
