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
 * The ride group ("ride_", "ride"): nine synthesis parameters, the cymbal-style ring-mod
 * chain's blocks, the repitch group and the mixer channel, 55 host parameters.
 *
 * Members are declared (and created) in the order below. The host order differs:
 * decay, ring, cutoff, the repitch group, noise_cutoff, noise_q, noise_level, ring_osc,
 * ring_cutoff, attack (declared fifth), ring mod (ringmod, rate, delay, lowcut), tilt (3),
 * saturation (3) before cymbal EQ (4), transient shaper (3), filter (3), mixer channel (25).
 */
struct RideParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit RideParams (qlib::params::ParamHolder& parent);

    /**
     * Not a parameter: the voice de-normalises the value of `ring` (0 to 1) through it to the
     * bell level in dB, -100 to -24 with -36 at mid-travel.
     */
    const juce::NormalisableRange<float> bellLevelRange;

    qlib::core::OptionalPointer<TimeMsParameter> decay; // shown as "length"
    qlib::core::OptionalPointer<FloatParameterBase> ring; // shown as "bell", a percentage on a skewed range
    qlib::core::OptionalPointer<FreqParameter> cutoff;
    qlib::core::OptionalPointer<TweakFreqParameter> noise_cutoff; // shown as "noise"
    qlib::core::OptionalPointer<TweakTimeMsParameter> attack; // shown as "noise attack"
    qlib::core::OptionalPointer<FloatParameterBase> noise_q;
    qlib::core::OptionalPointer<TweakGainParameter> noise_level;
    qlib::core::OptionalPointer<TweakFreqParameter> ring_osc; // shown as "bell oscillate"
    qlib::core::OptionalPointer<TweakFreqParameter> ring_cutoff; // shown as "bell cutoff"

    RingModChainParams<RingModChainLayout::Cymbal> chainParams;
    RepitchParams repitchParams;
    VoiceMixerParams mixerParams;
};

/**
 * The crash group ("crash_", "crash"): nine synthesis parameters, the cymbal-style ring-mod
 * chain's blocks and the mixer channel, 54 host parameters.
 *
 * Members are declared (and created) in the order below. Host order: low_cut, decay, pitch,
 * noise_q, warp, pulse_width, pulse_attack, noise_scale, resonance, ring mod (ringmod, rate,
 * delay, lowcut), tilt (3), saturation (3) before cymbal EQ (4), transient shaper (3),
 * filter (3), mixer channel (25).
 */
struct CrashParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit CrashParams (qlib::params::ParamHolder& parent);

    // Not parameters: fixed mappings the voice reads.
    /** 5 to 20 kHz, 12 kHz at mid-travel: a control value to a filter cutoff in Hz. */
    const juce::NormalisableRange<float> cutoffRange;
    /** 0.7071 to 5, 2 at mid-travel: the value of `warp` (0 to 1) to the warp factor. */
    const juce::NormalisableRange<float> warpRange;
    /** 300 Hz to 10 kHz, 1700 Hz at mid-travel: the value of `pitch` (0 to 1) to Hz. */
    const juce::NormalisableRange<float> pitchRange;

    qlib::core::OptionalPointer<PercentParameter> pitch;
    qlib::core::OptionalPointer<TimeMsParameter> decay; // shown as "length"
    qlib::core::OptionalPointer<FreqParameter> low_cut; // shown as "frequency"
    qlib::core::OptionalPointer<PercentParameter> resonance; // shown as "noise comb reso"
    qlib::core::OptionalPointer<PercentParameter> warp;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_width;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_attack;
    qlib::core::OptionalPointer<FloatParameterBase> noise_scale;
    qlib::core::OptionalPointer<FloatParameterBase> noise_q; // shown as "resonance"

    RingModChainParams<RingModChainLayout::Cymbal> chainParams;
    VoiceMixerParams mixerParams;
};
} // namespace quenz::dsp
