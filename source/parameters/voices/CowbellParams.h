#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The cowbell group ("cowbell_", "cowbell"): eight synthesis parameters, the cymbal-style
 * ring-mod chain's blocks and the mixer channel, 53 host parameters.
 *
 * Members are declared (and created) in the order below. The host order differs in two places:
 * - the oscillator pitches come before the oscillator gains;
 * - the saturation block comes before the cymbal EQ, although the chain runs the cymbal EQ first.
 * Host order: snappy, pitch, cutoff, pitchOsc1, pitchOsc2, gainOsc1, gainOsc2, bpfQ, ring mod
 * (ringmod, rate, delay, lowcut), tilt (tilt, gain, tone), saturation (3), cymbal EQ (4),
 * transient shaper (3), filter (3), then the mixer channel group (25).
 */
struct CowbellParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit CowbellParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<PercentParameter> snappy;
    qlib::core::OptionalPointer<PercentParameter> pitch; // bipolar
    qlib::core::OptionalPointer<FreqParameter> cutoff;
    qlib::core::OptionalPointer<GainParameter> gainOsc1; // shown as "osc 1"
    qlib::core::OptionalPointer<GainParameter> gainOsc2; // shown as "osc 2"
    qlib::core::OptionalPointer<TweakFreqParameter> pitchOsc1;
    qlib::core::OptionalPointer<TweakFreqParameter> pitchOsc2;
    qlib::core::OptionalPointer<FloatParameterBase> bpfQ; // shown as "balance bpf q"

    RingModChainParams<RingModChainLayout::Cymbal> chainParams;
    VoiceMixerParams mixerParams;
};
} // namespace quenz::dsp
