#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/MetricParameter.h>
#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * A conga group: ten synthesis parameters, the drive chain's blocks and the mixer channel,
 * 52 host parameters. CongaParams<0> is conga low ("cong_low_", "conga low"), CongaParams<2>
 * conga high ("cong_hi_", "conga high"); they differ only in their prefixes and the default
 * of `tone` (0.3 and 0.55).
 *
 * Members are declared (and created) in the order below. The host order differs in two places:
 * - attack, created seventh, is registered tenth, after resRfb;
 * - the compressor's three parameters come before the transient shaper's.
 *
 * The three fixed ranges are not parameters (never registered nor saved): the conga voice maps
 * parameter values through them into values of its circuit model. Each puts its centre at
 * mid-travel.
 */
template <int Index>
struct CongaParams : qlib::params::ParamHolder
{
    static_assert (Index == 0 || Index == 2, "CongaParams<0> is conga low, CongaParams<2> conga high");

    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit CongaParams (qlib::params::ParamHolder& parent);

    /** The decay parameter's value to the decay coefficient: 1.8e-5 to 3.16e-5, 3.05e-5 at the middle. */
    const juce::NormalisableRange<float> decayRange;
    /** The pulse cutoff parameter's value to a pulse-circuit capacitance: 1 nF to 10 nF, 3.3 nF at the middle. */
    const juce::NormalisableRange<float> pulseCutoffRange;
    /** One minus the tone parameter's value to a resonator capacitance: 5 nF to 50 nF, 16 nF at the middle. */
    const juce::NormalisableRange<float> toneRange;

    qlib::core::OptionalPointer<PercentParameter> pitch;
    qlib::core::OptionalPointer<PercentParameter> decay;
    qlib::core::OptionalPointer<PercentParameter> bite; // shown as "slap"
    qlib::core::OptionalPointer<PercentParameter> tone;
    qlib::core::OptionalPointer<PercentParameter> pulseCutoff;
    /** Ohms; a plain metric parameter, so it has neither frequency mapping nor humanize offset. */
    qlib::core::OptionalPointer<qlib::params::MetricParameter> pulseRp; // shown as "pulse res"
    qlib::core::OptionalPointer<TweakTimeMsParameter> attack; // shown as "pulse attack"
    qlib::core::OptionalPointer<TweakFreqParameter> pitchLow;
    qlib::core::OptionalPointer<TweakFreqParameter> pitchHigh;
    qlib::core::OptionalPointer<FloatParameterBase> resRfb; // ohms, shown as "resonator res fb"

    DriveChainParams chainParams;
    VoiceMixerParams mixerParams;
};

extern template struct CongaParams<0>;
extern template struct CongaParams<2>;

using CongaLowParams = CongaParams<0>;
using CongaHighParams = CongaParams<2>;
} // namespace quenz::dsp
