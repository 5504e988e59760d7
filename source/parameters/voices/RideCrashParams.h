#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamGroup.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/RepitchParams.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The ride group ("ride_", "ride"): nine synthesis parameters with the repitch group after the
 * third, the cymbal-style ring-mod chain's blocks and the mixer channel, 55 host parameters,
 * declared (and so registered) in the host's order; the blocks follow with saturation ahead of
 * the cymbal EQ, unlike the chain.
 */
struct RideParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit RideParams (qlib::params::ParamHolder& parent);

    /**
     * Not a parameter: the voice de-normalises the value of `ring` (0 to 1) through it to the
     * bell level in dB, -100 to -24 with -36 at mid-travel.
     */
    const juce::NormalisableRange<float> bellLevelRange = createCentredRange (-100.0f, -24.0f, -36.0f);

    Param<TimeMsParameter> decay = make.time ("decay", " length", createCentredRange (100.0f, 1500.0f, 600.0f), 580.0f);
    // A percentage on a skewed range: the text shows the plain value, the control sits at its normalised position.
    Param<FloatParameterBase> ring = make.plain ("ring", " bell", createCentredRange (0.0f, 1.0f, 0.65f), 0.5f, &percentToText, &parsePercent);
    Param<FreqParameter> cutoff = make.freq ("cutoff", " cutoff", createCentredRange (1000.0f, 12000.0f, 5500.0f), 5500.0f);
    RepitchParams repitchParams { *this, make, 0.0f };
    Param<TweakFreqParameter> noise_cutoff = make.tweakFreq ("noise_cutoff", " noise", createCentredRange (600.0f, 20000.0f, 4000.0f), 20000.0f);
    Param<FloatParameterBase> noise_q = make.twoDecimals ("noise_q", " noise q", createCentredRange (0.5f, 5.0f, 1.0f), 1.0f);
    Param<TweakGainParameter> noise_level = make.tweakGain ("noise_level", " noise level", createLinearRange (-24.0f, 6.0f), 0.0f);
    Param<TweakFreqParameter> ring_osc = make.tweakFreq ("ring_osc", " bell oscillate", createCentredRange (1000.0f, 5000.0f, 2000.0f), 4600.0f);
    Param<TweakFreqParameter> ring_cutoff = make.tweakFreq ("ring_cutoff", " bell cutoff", createCentredRange (200.0f, 20000.0f, 2000.0f), 2000.0f);
    Param<TweakTimeMsParameter> attack = make.tweakTime ("attack", " noise attack", createCentredRange (0.0f, 50.0f, 5.0f), 4.0001f);

    RingModChainParams<RingModChainLayout::Cymbal> chainParams {
        .ringMod = { unregistered, { .rate = 24.0f, .delay = 1.0f, .lowCut = 1000.01f } },
        .tilt = { unregistered, { .tilt = 0.0f, .tone = 8000.0f } },
        .cymbalEQ = { unregistered, { .amount = 0.0f, .body = 3.5f, .hard = -7.0f, .bright = 5.5f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 0.0f, .bias = 0.01f } },
        .transientShaper = { unregistered, { .trans = 0.0f, .pump = 0.5f, .speed = 0.5f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};

/**
 * The crash group ("crash_", "crash"): nine synthesis parameters, the cymbal-style ring-mod
 * chain's blocks (saturation ahead of the cymbal EQ) and the mixer channel, 54 host
 * parameters, declared (and so registered) in the host's order.
 */
struct CrashParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit CrashParams (qlib::params::ParamHolder& parent);

    // Not parameters: fixed mappings the voice reads.
    /** 5 to 20 kHz, 12 kHz at mid-travel: a control value to a filter cutoff in Hz. */
    const juce::NormalisableRange<float> cutoffRange = createCentredRange (5000.0f, 20000.0f, 12000.0f);
    /** 0.7071 to 5, 2 at mid-travel: the value of `warp` (0 to 1) to the warp factor. */
    const juce::NormalisableRange<float> warpRange = createCentredRange (0.7071f, 5.0f, 2.0f);
    /** 300 Hz to 10 kHz, 1700 Hz at mid-travel: the value of `pitch` (0 to 1) to Hz. */
    const juce::NormalisableRange<float> pitchRange = createCentredRange (300.0f, 10000.0f, 1700.0f);

    Param<FreqParameter> low_cut = make.freq ("low_cut", " frequency", createCentredRange (1000.0f, 8000.0f, 3000.0f), 4200.0f);
    Param<TimeMsParameter> decay = make.time ("decay", " length", createCentredRange (300.0f, 3000.0f, 500.0f), 870.0f);
    Param<PercentParameter> pitch = make.percent ("pitch", " pitch", 0.65f);
    Param<FloatParameterBase> noise_q = make.twoDecimals ("noise_q", " resonance", createCentredRange (0.5f, 5.0f, 1.0f), 1.0f);
    Param<PercentParameter> warp = make.percent ("warp", " warp", 0.33f);
    Param<TweakTimeMsParameter> pulse_width = make.tweakTime ("pulse_width", " pulse width", createLinearRange (0.5f, 2.0f), 1.8f);
    Param<TweakTimeMsParameter> pulse_attack = make.tweakTime ("pulse_attack", " pulse attack", createCentredRange (0.4f, 1.5f, 0.5f), 0.800001f);
    Param<FloatParameterBase> noise_scale = make.twoDecimals ("noise_scale", " noise scale", createCentredRange (0.1f, 10.0f, 1.0f), 1.0f);
    Param<PercentParameter> resonance = make.percent ("resonance", " noise comb reso", 0.36f);

    RingModChainParams<RingModChainLayout::Cymbal> chainParams {
        .ringMod = { unregistered, { .rate = 25.01f, .delay = 0.42001f, .lowCut = 1000.01f } },
        .tilt = { unregistered, { .tilt = 0.2f, .tone = 7000.0f } },
        .cymbalEQ = { unregistered, { .amount = 0.1f, .body = -4.0f, .hard = 3.5f, .bright = 1.5f } },
        .saturation = { unregistered, { .saturation = 0.4f, .bassboost = 0.0f, .bias = 0.01f } },
        .transientShaper = { unregistered, { .trans = 0.62f, .pump = 0.89f, .speed = 0.93f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};
} // namespace quenz::dsp
