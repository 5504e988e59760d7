#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

#include <array>

namespace quenz::dsp
{
/**
 * The kick a group: ten synthesis parameters, the kick effect chain's blocks and the mixer
 * channel, 58 host parameters.
 *
 * Members are declared (and created) in the order below; the group registers them in the
 * host's order, which is the same here: the synthesis parameters, the chain's blocks in chain
 * order, the mixer channel. The first five float parameters (frequency, length, q_val, tone,
 * cutoff) are the voice's main parameters.
 */
struct KickAParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit KickAParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<FreqParameter> frequency;
    qlib::core::OptionalPointer<PercentParameter> length;
    qlib::core::OptionalPointer<FloatParameterBase> q_val; // shown as "shape"
    qlib::core::OptionalPointer<FreqParameter> tone; // shown as "click"
    qlib::core::OptionalPointer<FreqParameter> cutoff; // shown as "tame"
    std::array<qlib::core::OptionalPointer<FloatParameterBase>, 3> drive; // the resonator drives, kick_a_drive0 to kick_a_drive2
    qlib::core::OptionalPointer<TweakTimeMsParameter> portamento;
    qlib::core::OptionalPointer<FloatParameterBase> damp_range;

    SubharmonicsChainParams chainParams;
    VoiceMixerParams mixerParams;
};

/**
 * The kick b group: eleven synthesis parameters, the kick effect chain's blocks and the mixer
 * channel, 59 host parameters, registered in member order. The first five float parameters
 * (frequency, decay, pitch_mod, tone, trig_amp) are the voice's main parameters.
 */
struct KickBParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit KickBParams (qlib::params::ParamHolder& parent);

    /**
     * Not a parameter: the voice maps the value of `decay` (0 to 1) through this range to its
     * decay constant, 0 to 0.0144 with 0.0135 at mid-travel.
     */
    const juce::NormalisableRange<float> decayRange;

    qlib::core::OptionalPointer<FreqParameter> frequency;
    qlib::core::OptionalPointer<PercentParameter> decay; // shown as "length"
    qlib::core::OptionalPointer<PercentParameter> pitch_mod; // shown as "body"
    qlib::core::OptionalPointer<FreqParameter> tone; // shown as "click"
    qlib::core::OptionalPointer<PercentParameter> trig_amp; // shown as "drive"
    qlib::core::OptionalPointer<TweakFreqParameter> pulse_cutoff;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_width;
    qlib::core::OptionalPointer<FloatParameterBase> pitch_mod_scale;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pitch_mod_decay;
    qlib::core::OptionalPointer<FloatParameterBase> resonatorRfb; // ohms
    qlib::core::OptionalPointer<FloatParameterBase> resonatorRg; // ohms

    SubharmonicsChainParams chainParams;
    VoiceMixerParams mixerParams;
};
} // namespace quenz::dsp
