#pragma once

#include "ChainParams.h"
#include "parameters/CircuitValueText.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamGroup.h"
#include "parameters/ParameterRanges.h"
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
 * of `tone` (0.3 and 0.55). Members are declared (and so registered) in the host's order; the
 * blocks follow with the compressor ahead of the transient shaper, unlike the chain. Skewed
 * ranges keep their stored skews; the comment gives the value each puts at mid-travel.
 *
 * The three fixed ranges are not parameters (never registered nor saved): the conga voice maps
 * parameter values through them into values of its circuit model. Each puts its centre at
 * mid-travel.
 */
template <int Index>
struct CongaParams : ParamGroup
{
    static_assert (Index == 0 || Index == 2, "CongaParams<0> is conga low, CongaParams<2> conga high");
    static constexpr Voice voice = Index == 0 ? Voice::Conga_Low : Voice::Conga_High;

    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit CongaParams (qlib::params::ParamHolder& parent);

    /** The decay parameter's value to the decay coefficient: 1.8e-5 to 3.16e-5, 3.05e-5 at the middle. */
    const juce::NormalisableRange<float> decayRange = createSkewedRange (1.8e-5f, 3.16e-5f, 8.21836662f);
    /** The pulse cutoff parameter's value to a pulse-circuit capacitance: 1 nF to 10 nF, 3.3 nF at the middle. */
    const juce::NormalisableRange<float> pulseCutoffRange = createSkewedRange (1.0e-9f, 1.0e-8f, 0.508054972f);
    /** One minus the tone parameter's value to a resonator capacitance: 5 nF to 50 nF, 16 nF at the middle. */
    const juce::NormalisableRange<float> toneRange = createSkewedRange (5.0e-9f, 5.0e-8f, 0.492023915f);

    Param<PercentParameter> pitch = make.percent ("pitch", " pitch", 0.15f);
    Param<PercentParameter> decay = make.percent ("decay", " decay", 0.7f);
    Param<PercentParameter> bite = make.percent ("bite", " slap", 0.0f);
    Param<PercentParameter> tone = make.percent ("tone", " tone", Index == 0 ? 0.3f : 0.55f);
    Param<PercentParameter> pulseCutoff = make.percent ("pulse_cutoff", " pulse cutoff", 0.0f);
    /** Ohms; a plain metric parameter, so it has neither frequency mapping nor humanize offset. */
    Param<qlib::params::MetricParameter> pulseRp = make.metric ("pulse_rp", " pulse res", createLinearRange (1000.0f, 3000.0f), 2000.0f, ohmSymbol(), 1);
    Param<TweakFreqParameter> pitchLow = make.tweakFreq ("pitch_low", " pitch low", createSkewedRange (220.0f, 1000.0f, 0.676568329f), 250.01f); // 500 Hz
    Param<TweakFreqParameter> pitchHigh = make.tweakFreq ("pitch_high", " pitch high", createSkewedRange (1000.0f, 4000.0f, 0.630929768f), 2000.0f); // 2000 Hz
    Param<FloatParameterBase> resRfb = make.plain ("res_rfb", " resonator res fb", createSkewedRange (100000.0f, 850000.0f, 0.756470799f), 850000.0f, &resistorToText, &parseMetric); // 400 kΩ
    Param<TweakTimeMsParameter> attack = make.tweakTime ("attack", " pulse attack", createSkewedRange (0.0f, 5.0f, 0.43067655f), 0.0f); // 1 ms

    DriveChainParams chainParams {
        .exciter = { unregistered, { .mix = 0.3f, .tone = 1100.0f, .drive = 0.5f, .depth = 0.3f } },
        .transistorDrive = { unregistered, { .amount = 0.05f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 0.0f, .bias = 0.01f } },
        .transientShaper = { unregistered, { .trans = 0.0f, .pump = 0.0f, .speed = 0.0f } },
        .compressor = { unregistered, { .amount = 0.4f, .speed = 18.0f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};

extern template struct CongaParams<0>;
extern template struct CongaParams<2>;

using CongaLowParams = CongaParams<0>;
using CongaHighParams = CongaParams<2>;
} // namespace quenz::dsp
