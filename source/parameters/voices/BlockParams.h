#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The block group ("block_", "block"): six synthesis parameters, the disperser chain's blocks
 * and the mixer channel, 50 host parameters.
 *
 * Members are declared (and created) in the order below. The host order differs in two places:
 * - decay comes before cutoff;
 * - the compressor's three parameters come before the transient shaper's.
 * Host order: freq, fb, decay, cutoff, tone, pulse_width, disperser (3), exciter (4),
 * saturation (3), compressor (3), transient shaper (3), filter (3), mixer channel group (25).
 */
struct BlockParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit BlockParams (qlib::params::ParamHolder& parent);

    // Not parameters: fixed mappings the voice reads.
    /** 0.01 to 1, 0.25 at mid-travel: the value of `decay` (0 to 1) to the decay. */
    const juce::NormalisableRange<float> decayRange;
    /** 0.05 to 10, 1 at mid-travel: one minus the value of `tone` to the tone. */
    const juce::NormalisableRange<float> toneRange;

    qlib::core::OptionalPointer<FreqParameter> freq; // shown as "frequency"
    qlib::core::OptionalPointer<PercentParameter> fb; // shown as "resonance"
    qlib::core::OptionalPointer<FreqParameter> cutoff;
    qlib::core::OptionalPointer<PercentParameter> decay;
    qlib::core::OptionalPointer<PercentParameter> tone;
    qlib::core::OptionalPointer<TweakTimeMsParameter> pulse_width;

    DisperserChainParams chainParams;
    VoiceMixerParams mixerParams;
};
} // namespace quenz::dsp
