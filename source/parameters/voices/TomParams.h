#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * A tom group: fourteen synthesis parameters, the drive chain's blocks and the mixer channel,
 * 56 host parameters. TomParams<0> is tom low ("tom_low_", "tom low"), TomParams<2> tom high
 * ("tom_high_", "tom high"); the two differ only in their prefixes and a few defaults.
 *
 * Members are declared (and created) in the order below. The host order differs in two places:
 * - makeupCutoff and makeupGain come after pitchHigh;
 * - the compressor's three parameters come before the transient shaper's.
 * Host order: rumble, pitch, q, sustain, pulseCutoff, pulseWidth, pulseGain, rumbleLowCut,
 * rumbleHighCut, rumbleGain, pitchLow, pitchHigh, makeupCutoff, makeupGain, exciter (4),
 * transistor drive (1), saturation (3), compressor (3), transient shaper (3), filter (3),
 * then the mixer channel group (25).
 *
 * `pitch` is a 0..1 control whose frequency mapping (toFrequency, used by the editor to show a
 * note name) runs between the current values of pitchLow and pitchHigh. That mapping holds
 * this structure's address, so a TomParams never moves: it is neither copyable nor movable
 * (as every ParamHolder).
 */
template <int Index>
struct TomParams : qlib::params::ParamHolder
{
    static_assert (Index == 0 || Index == 2, "TomParams<0> is tom low, TomParams<2> tom high");

    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit TomParams (qlib::params::ParamHolder& parent);

    /**
     * The frequency of `pitch` at the 0..1 value x: pitchLow + x × (pitchHigh − pitchLow), from
     * the limits' current values (plain value plus host modulation and humanize offset, clamped
     * to the range). Neither orders nor clamps: with pitchLow above pitchHigh the frequency falls
     * as x rises. Reads two atomics; allocates nothing.
     */
    [[nodiscard]] double pitchMapping (double x) const noexcept;

    qlib::core::OptionalPointer<PercentParameter> rumble;
    qlib::core::OptionalPointer<PercentParameter> pitch; // shown as "frequency"
    qlib::core::OptionalPointer<FloatParameterBase> q; // shown as "length"
    qlib::core::OptionalPointer<PercentParameter> sustain;
    qlib::core::OptionalPointer<FreqParameter> pulseCutoff;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulseWidth;
    qlib::core::OptionalPointer<TweakGainParameter> pulseGain;
    qlib::core::OptionalPointer<TweakFreqParameter> makeupCutoff;
    qlib::core::OptionalPointer<TweakGainParameter> makeupGain;
    qlib::core::OptionalPointer<TweakFreqParameter> rumbleLowCut; // shown as "rumble cutoff 1"
    qlib::core::OptionalPointer<TweakFreqParameter> rumbleHighCut; // shown as "rumble cutoff 2"
    qlib::core::OptionalPointer<TweakGainParameter> rumbleGain;
    qlib::core::OptionalPointer<TweakFreqParameter> pitchLow;
    qlib::core::OptionalPointer<TweakFreqParameter> pitchHigh;

    DriveChainParams chainParams;
    VoiceMixerParams mixerParams;
};

extern template struct TomParams<0>;
extern template struct TomParams<2>;

using TomLowParams = TomParams<0>;
using TomHighParams = TomParams<2>;
} // namespace quenz::dsp
