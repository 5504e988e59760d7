#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamGroup.h"
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The cowbell group ("cowbell_", "cowbell"): eight synthesis parameters, the cymbal-style
 * ring-mod chain's blocks and the mixer channel, 53 host parameters, declared (and so
 * registered) in the host's order; the blocks follow with the saturation ahead of the cymbal
 * EQ, although the chain runs the cymbal EQ first. Skewed ranges keep their stored skews; the
 * comment gives the value each puts at mid-travel.
 */
struct CowbellParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit CowbellParams (qlib::params::ParamHolder& parent);

    Param<PercentParameter> snappy = make.percent ("snappy", " snappy", 0.18f);
    Param<PercentParameter> pitch = make.bipolarPercent ("pitch", " pitch", 0.0f);
    Param<FreqParameter> cutoff = make.freq ("cutoff", " cutoff", createSkewedRange (650.0f, 2000.0f, 0.8547557f), 1250.0f); // 1250 Hz
    Param<TweakFreqParameter> pitchOsc1 = make.tweakFreq ("pitch_osc1", " pitch osc 1", createSkewedRange (100.0f, 4000.0f, 0.347293407f), 800.0f); // 630 Hz
    Param<TweakFreqParameter> pitchOsc2 = make.tweakFreq ("pitch_osc2", " pitch osc 2", createSkewedRange (100.0f, 4000.0f, 0.347293407f), 540.0f);
    Param<GainParameter> gainOsc1 = make.gain ("gain_osc1", " osc 1", createLinearRange (-12.0f, 12.0f), 0.0f);
    Param<GainParameter> gainOsc2 = make.gain ("gain_osc2", " osc 2", createLinearRange (-12.0f, 12.0f), 0.0f);
    // 0.7071 as written, not 1/√2: saved states hold this value.
    Param<FloatParameterBase> bpfQ = make.twoDecimals ("bpf_q", " balance bpf q", createSkewedRange (0.5f, 5.0f, 0.315464884f), 0.7071f); // 1

    RingModChainParams<RingModChainLayout::Cymbal> chainParams {
        .ringMod = { unregistered, { .rate = 25.0f, .delay = 1.0f, .lowCut = 1000.01f } },
        .tilt = { unregistered, { .tilt = 0.2f, .tone = 4000.0f } },
        .cymbalEQ = { unregistered, { .amount = 0.0f, .body = 5.5f, .hard = -7.0f, .bright = 1.5f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 0.0f, .bias = 0.5f } },
        .transientShaper = { unregistered, { .trans = 0.0f, .pump = 0.5f, .speed = 0.5f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};
} // namespace quenz::dsp
