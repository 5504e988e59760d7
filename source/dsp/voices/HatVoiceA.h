#pragma once

#include "VoiceModel.h"
#include "WakeAtPulse.h"
#include "circuits/HatResonatorWDF.h"
#include "envelopes/HatEnvelope.h"
#include "oscillators/MetalBanks.h"

#include <dsp/StateVariableFilter.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/HatParams.h>

namespace quenz::dsp
{
/** The resonator's ground resistor for a "resonator scale" r: 100 · 100^(r^0.37) ohms. */
[[nodiscard]] float hatGroundResistance (float scale) noexcept;

/** C1 = C2 that tunes the bridged-T of Rfb and Rg to the brightness: 1 / (2π b sqrt (Rfb Rg)). */
[[nodiscard]] float hatResonatorCapacitance (float brightness, float feedbackResistance, float groundResistance) noexcept;

/**
 * The swing the resonator's amplifier can deliver. With the largest feedback resistor over the
 * smallest ground resistor (resonator feedback 100 kOhm, scale 0.1) the bridged-T gains some
 * 40 dB at its centre, and the linear model would drive a hit to 100 and beyond, where the voice
 * frame clears it as a fault. A real amplifier stops at its supply: the resonator's output is
 * limited softly, x / sqrt (1 + (x / rail)²), which leaves the usual levels (below 1) within
 * 0.1 %.
 */
inline constexpr float hatResonatorRail = 20.0f;

/** The resonator's output through the amplifier's soft limit. */
[[nodiscard]] float hatRailLimit (float x) noexcept;

template <int Variant>
class HatVoiceA;

/**
 * Hat a, a closed hat built like an analogue metallic-noise hat: eight band-limited squares
 * (MetalSquareBank) drive the hat resonator, whose output is full-wave rectified and shaped by
 * the fourth power of a level follower on the trigger pulses; a high-pass at "cutoff" and a gain
 * of 1.75 follow, then the hat chain.
 *
 * The oscillators run freely: a hit does not restart them, only prepare and reset do, and the
 * voice's turning idle (a reset once it has been silent for the frame's hold time), so that a
 * hit from silence always starts from the same state. A voice asleep (idle or reset) renders
 * from its first pulse sample on: whatever the block size, a hit meets the same state. The
 * resonator's elements change at block edges, with one scattering recalculation when any of
 * them changed. The pulse width is handed to the trigger every block, which takes it for the
 * pulses of its next block.
 */
template <>
class HatVoiceA<0> final : public VoiceModel<Voice::High_Hat_Closed_A, HatVoiceA<0>, HatAParams<0>, VoiceChainOfSlot<Voice::High_Hat_Closed_A>>
{
public:
    using VoiceModel::VoiceModel;

    static constexpr float outputGain = 1.75f;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void softReset() override { reset(); }
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return true; }
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    /**
     * Everything before the output high-pass: replaces the trigger pulses of n samples by
     * envelope × |resonator|, never negative. processVoice runs it first; it is public so that
     * the stage can be looked at by itself.
     */
    void renderRectified (float* samples, int n, qlib::core::ArenaAllocatorView arena) noexcept;

private:
    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    struct Controls
    {
        float brightness; // Hz
        float loCut; // Hz
        float tone; // 0..1
        float pitch; // -1..1
        float decay; // ms
        float pulseWidth; // ms
        float pulseAttack; // ms
        float feedback; // Rfb, ohms
        float scale; // Rg = 100 · 100^(scale^0.37)
    };
    [[nodiscard]] Controls readControls() const noexcept;
    void rectify (const Controls& c, float* samples, int n, qlib::core::ArenaAllocatorView arena) noexcept;

    WakeAtPulse wake;
    HatEnvelope<4> envelope;
    MetalSquareBank metal;
    HatResonatorWDF resonator;
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::highpass> highPass; // "cutoff"
};

using HatVoiceAModel = HatVoiceA<0>;
} // namespace quenz::dsp
