#pragma once

#include "VoiceModel.h"
#include "WakeAtPulse.h"
#include "circuits/DiodeEnvelope.h"
#include "oscillators/SquareLanes.h"

#include <dsp/StateVariableFilter.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/CowbellParams.h>

namespace quenz::dsp
{
/**
 * The cowbell, as the analogue ones: the trigger pulse charges the diode pulse shaper's capacitor,
 * whose voltage is the envelope; two band-limited squares, each bent by exp (so a ±1 square swings
 * between e and 1/e), are multiplied by it, weighted by their gains and summed; a resonant
 * band-pass at "cutoff" (which also removes the offset the bending leaves) and a gain of 2.5
 * follow, then the cymbal chain.
 *
 * "pitch" transposes both squares by 2^pitch, an octave down to an octave up; with pitch snap
 * each oscillator's own frequency moves to the nearest semitone first. "snappy" sets the shaping
 * capacitor, 2.5 µF down to 0.5 µF: the envelope rises and falls over R_d C_s, 50 ms to 10 ms.
 *
 * The oscillators run freely between hits. A voice that has been idle or reset starts rendering
 * at its first pulse sample from its reset state, so a hit sounds the same whatever the block size.
 */
class CowbellVoice final : public VoiceModel<Voice::Cowbell, CowbellVoice, CowbellParams, VoiceChainOfSlot<Voice::Cowbell>>
{
public:
    using VoiceModel::VoiceModel;

    static constexpr float outputGain = 2.5f;
    static constexpr float initialQ = 3.5f;

    static MainParameters mainParametersOf (const CowbellParams& params) noexcept;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void softReset() override { reset(); }
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return true; }
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    /** The shaping capacitor for a "snappy" value: ((1 − snappy) · 2000 + 500) nF. */
    [[nodiscard]] static float shapingCapacitance (float snappy) noexcept;

private:
    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    struct Controls
    {
        float snappy; // 0..1
        float pitch; // -1..1
        float cutoff; // Hz
        float gain1; // dB
        float gain2; // dB
        float frequency1; // Hz, before the pitch factor
        float frequency2; // Hz
        float q;
    };
    [[nodiscard]] Controls readControls() const noexcept;

    WakeAtPulse wake;
    CowbellPulseShaper pulseShaper;
    SquareLanes<4> oscillators; // lane 0 the first oscillator, lane 1 the second; lanes 2 and 3 rest at 0 Hz
    qlib::dsp::StateVariableFilter<float, qlib::dsp::StateVariableFilterType::bandpass> bandPass;
};
} // namespace quenz::dsp
