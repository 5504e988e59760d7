#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/RepitchParams.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The snare a group: sixteen synthesis parameters, the disperser chain's blocks, the repitch
 * group and the mixer channel, 61 host parameters.
 *
 * The host order is not the member order: noise_level, noise_decay, snare_size,
 * snare_decay01, the repitch parameter, the other twelve synthesis parameters in member
 * order, then disperser, exciter, saturation, compressor, transient shaper (the compressor
 * ahead of the transient shaper, unlike the chain), filter, and the mixer channel.
 */
struct SnareAParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit SnareAParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<TimeMsParameter> noise_decay; // shown as "sizzle"
    qlib::core::OptionalPointer<GainParameter> noise_level; // shown as "spark"
    qlib::core::OptionalPointer<PercentParameter> snare_size;
    qlib::core::OptionalPointer<TimeMsParameter> snare_decay01; // shown as "ring"
    qlib::core::OptionalPointer<TweakFreqParameter> noise_cutoff;
    qlib::core::OptionalPointer<PercentParameter> noise_sizzle; // shown as "noise scale"
    qlib::core::OptionalPointer<TweakTimeMsParameter> noise_attack;
    qlib::core::OptionalPointer<FloatParameterBase> noise_q;
    qlib::core::OptionalPointer<TweakFreqParameter> modes01_range;
    qlib::core::OptionalPointer<FloatParameterBase> modes01_m1mult; // shown as "low modes offset"
    qlib::core::OptionalPointer<FloatParameterBase> modes01_pitch; // shown as "low modes mod"
    qlib::core::OptionalPointer<TweakTimeMsParameter> modes01_pitchspeed; // shown as "low modes env"
    qlib::core::OptionalPointer<TweakFreqParameter> exmodes_f0;
    qlib::core::OptionalPointer<TweakFreqParameter> exmodes_f1;
    qlib::core::OptionalPointer<TweakTimeMsParameter> exmodes_decay;
    qlib::core::OptionalPointer<TweakGainParameter> exmodes_level;

    DisperserChainParams chainParams;
    RepitchParams repitchParams;
    VoiceMixerParams mixerParams;
};

/**
 * The snare b group: fifteen synthesis parameters, the disperser chain's blocks, the repitch
 * group and the mixer channel, 60 host parameters, in the same pattern as snare a:
 * noise_level, noise_decay, snare_freq, snare_decay, the repitch parameter, the other eleven
 * synthesis parameters, the blocks (compressor ahead of transient shaper), the mixer channel.
 */
struct SnareBParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit SnareBParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<TimeMsParameter> noise_decay; // shown as "sizzle"
    qlib::core::OptionalPointer<GainParameter> noise_level; // shown as "spark"
    qlib::core::OptionalPointer<FreqParameter> snare_freq;
    qlib::core::OptionalPointer<PercentParameter> snare_decay; // shown as "body"
    qlib::core::OptionalPointer<TweakFreqParameter> noise_cutoff;
    qlib::core::OptionalPointer<PercentParameter> noise_sizzle; // shown as "noise scale"
    qlib::core::OptionalPointer<TweakTimeMsParameter> noise_attack;
    qlib::core::OptionalPointer<TweakFreqParameter> noise_low_cut;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_width;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_attack;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_decay;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pitchmod_decay;
    qlib::core::OptionalPointer<FloatParameterBase> pitchmod_scale;
    qlib::core::OptionalPointer<TweakFreqParameter> tone_damp;
    qlib::core::OptionalPointer<TweakFreqParameter> tone_low_cut;

    DisperserChainParams chainParams;
    RepitchParams repitchParams;
    VoiceMixerParams mixerParams;
};
} // namespace quenz::dsp
