#pragma once

#include "VoiceModel.h"
#include "circuits/BridgedTResonator.h"
#include "envelopes/AttackRamp.h"
#include "noise/GaussianNoise.h"

#include <dsp/SmoothedBufferValue.h>
#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/CongaParams.h>
#include <wdf/Wdf.h>

#include <cmath>

namespace quenz::dsp
{
/**
 * The congas' pulse circuit: a diode across two series branches, the pulse source (4.7 kΩ) behind
 * the capacitor Cpulse, and 22 kΩ in series with Rrp, across which the output is read.
 *
 * A rising pulse charges Cpulse through the forward-biased diode, which holds the node near zero;
 * when the pulse falls, the charged capacitor drives the node negative, the diode blocks and the
 * discharge appears across the resistor branch. Cpulse sets how long that takes, Rrp how much of it
 * is read. The diode evaluates the refined Wright omega (its library default).
 */
class CongaPulseCircuit
{
public:
    /** Cpulse takes the sample rate: impedances are recomputed, its state cleared. */
    void prepare (float sampleRate) noexcept
    {
        Cpulse.prepare (sampleRate);
        atRest = false;
    }

    /** Each value is set (and propagated) only when it differs from the present one. */
    void setValues (float capacitance, float readResistance) noexcept
    {
        if (capacitance == Cpulse.getCapacitanceValue() && readResistance == Rrp.getResistanceValue())
            return;
        Cpulse.setCapacitanceValue (capacitance);
        Rrp.setResistanceValue (readResistance);
        atRest = false;
    }

    /**
     * One sample with source voltage v; returns the voltage across Rrp less the circuit's rest
     * reading, and exactly 0 once a pulse has passed.
     *
     * With the source at 0 the circuit does not settle at 0 V (the diode's omega is not exact
     * there) but a few nanovolts off, where depends on Cpulse, Rrp and the rate (about 1.3e-9 V
     * to 1.3e-8 V), and with small capacitors at low rates it never settles to the last bit at
     * all: its state cycles between neighbouring floats. The slap multiplies what is read here by
     * endless noise, so any remainder would ring the resonator for ever. So once the source is
     * silent and the reading has come within restWindow of the rest, the pulse has passed: from
     * there on every silent sample reads exactly 0, and the circuit, whose state then stays as it
     * is until the next pulse, costs next to nothing while a conga rings out.
     */
    float processSample (float v) noexcept
    {
        if (atRest && v == 0.0f)
            return 0.0f;

        source.setVoltage (v);
        diode.compute();
        const float output = Rrp.voltage() - restReading;
        atRest = v == 0.0f && std::abs (output) <= restWindow;
        return atRest ? 0.0f : output;
    }

    using Capacitor = qlib::wdf::CapacitorT<float>;
    using Resistor = qlib::wdf::ResistorT<float>;
    using Source = qlib::wdf::ResistiveVoltageSourceT<float>;
    using SourceBranch = qlib::wdf::WDFSeriesT<float, Capacitor, Source>;
    using ReadBranch = qlib::wdf::WDFSeriesT<float, Resistor, Resistor>;
    using Branches = qlib::wdf::WDFParallelT<float, SourceBranch, ReadBranch>;
    using Diode = qlib::wdf::DiodeT<float, Branches>;

    Capacitor Cpulse { 6.8e-9f };
    Source source { 4700.0f };
    SourceBranch sourceBranch { Cpulse, source };
    Resistor R22k { 22000.0f };
    Resistor Rrp { 1100.0f };
    ReadBranch readBranch { R22k, Rrp };
    Branches branches { sourceBranch, readBranch };
    Diode diode { branches, 4.352e-9f, 0.049270101f };

private:
    /** What the circuit reads at rest with the values it is built with: taken off every sample. */
    static constexpr float restReading = 1.2954988e-9f;
    /** How near that a silent circuit's reading must come for the pulse to have passed: a tenth of
        a microvolt, far below the pulse's volts yet beyond every rest the values give. */
    static constexpr float restWindow = 1.0e-7f;

    bool atRest = false; // the source is silent and the last pulse has passed
};

template <int Index>
inline constexpr Voice congaSlot = Index == 0 ? Voice::Conga_Low : Voice::Conga_High;

/**
 * A conga ("conga low" is CongaVoice<0>, "conga high" CongaVoice<2>; only their parameters differ):
 * the trigger pulse, shaped by the diode pulse circuit, faded in by the attack ramp and roughened
 * by Gaussian noise (the slap), rings the bridged-T resonator, whose soft-clipped output is fed
 * back, weakly and negatively, into its input.
 *
 * The resonator is tuned once per block: pitch through its ground resistor Rg (pitch 1 gives pitch
 * low in ohms, pitch 0 pitch low plus pitch high), tone through its two capacitors (5 nF at tone 1,
 * 50 nF at tone 0). The attack ramp starts at the sample where a hit's pulse starts, and the
 * slap's noise comes in pairs per block: the block size decides which noise a slapped hit gets.
 */
template <int Index>
class CongaVoice final : public VoiceModel<congaSlot<Index>, CongaVoice<Index>, CongaParams<Index>, VoiceChainOfSlot<congaSlot<Index>>>
{
    using Base = VoiceModel<congaSlot<Index>, CongaVoice<Index>, CongaParams<Index>, VoiceChainOfSlot<congaSlot<Index>>>;

public:
    static constexpr std::uint32_t noiseSeed = 1164203639u;

    CongaVoice (CongaParams<Index>& voiceParams, qlib::core::ArenaAllocator& chainArena);

    static MainParameters mainParametersOf (const CongaParams<Index>& params) noexcept;
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void restartVoice() override;
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) override;
    /** A ramp under way runs on while idle. */
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return ! attack.isRamping(); }

    /** The output fed back per sample: 0 at decay 0 (below 1e-4), else 0.001^(√(48000 / 44100) / (44100 P))
        at every rate. */
    [[nodiscard]] float feedbackCoefficient() const noexcept;

private:
    friend void renderModelPair (CongaVoice<0>&, const qlib::dsp::BufferView<float>&, CongaVoice<2>&, const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView);

    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);
    /** The pulse, its ramp and its slap: the resonator's excitation. Whether there was room for it. */
    bool excite (float* x, int n, qlib::core::ArenaAllocatorView arena) noexcept;

    void shapePulse (float* x, int n) noexcept;
    void ramp (float* x, int n, qlib::core::ArenaAllocatorView arena) noexcept;
    void slap (float* x, int n, qlib::core::ArenaAllocatorView arena) noexcept;
    void ring (float* x, int n) noexcept;

    /** The ring's block: the tuned loop's coefficients, the feedback and the states, in locals. */
    struct Ring
    {
        BridgedTLoopCoefficients coefficients;
        float feedback;
        BridgedTLoop loop;
        float previous; // the output fed back
    };

    [[nodiscard]] Ring beginRing() noexcept;
    void endRing (const Ring& run) noexcept;
    [[nodiscard]] float slapTarget() const noexcept;

    CongaPulseCircuit pulseCircuit;
    AttackRamp attack;
    qlib::dsp::SmoothedBufferValue<float> slapDepth; // 20 × slap, ramped over 25 ms
    GaussianNoise noise { noiseSeed }; // runs on, so every hit's slap is new; back to its seed only on a host's reset
    KickResonatorWDF resonator;
    float lastOutput = 0.0f; // the previous output sample, fed back
    float sampleRate = 48000.0f;
};

extern template class CongaVoice<0>;
extern template class CongaVoice<2>;

/** The two congas' blocks side by side, their rings in the lanes of one vector: each sample as each conga renders it alone (DrumVoice::ModelPair). */
void renderModelPair (CongaVoice<0>& low, const qlib::dsp::BufferView<float>& lowBlock, CongaVoice<2>& high, const qlib::dsp::BufferView<float>& highBlock, qlib::core::ArenaAllocatorView arena);

using CongaLowVoice = CongaVoice<0>;
using CongaHighVoice = CongaVoice<2>;
} // namespace quenz::dsp
