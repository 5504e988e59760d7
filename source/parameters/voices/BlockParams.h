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
 * The block group ("block_", "block"): six synthesis parameters, the disperser chain's blocks
 * and the mixer channel, 50 host parameters, declared (and so registered) in the host's order;
 * the blocks follow with the compressor ahead of the transient shaper, unlike the chain.
 */
struct BlockParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit BlockParams (qlib::params::ParamHolder& parent);

    // Not parameters: fixed mappings the voice reads.
    /** 0.01 to 1, 0.25 at mid-travel: the value of `decay` (0 to 1) to the decay. */
    const juce::NormalisableRange<float> decayRange = createCentredRange (0.01f, 1.0f, 0.25f);
    /** 0.05 to 10, 1 at mid-travel: one minus the value of `tone` to the tone. */
    const juce::NormalisableRange<float> toneRange = createCentredRange (0.05f, 10.0f, 1.0f);

    Param<FreqParameter> freq = make.freq ("freq", " frequency", createCentredRange (100.0f, 2000.0f, 500.0f), 1500.01f);
    Param<PercentParameter> fb = make.percent ("fb", " resonance", 0.7f);
    Param<PercentParameter> decay = make.percent ("decay", " decay", 0.72f);
    Param<FreqParameter> cutoff = make.freq ("cutoff", " cutoff", createCentredRange (200.0f, 2000.0f, 600.0f), 450.0f);
    Param<PercentParameter> tone = make.percent ("tone", " tone", 0.7f);
    Param<TweakTimeMsParameter> pulse_width = make.tweakTime ("pulse_width", " pulse width", createCentredRange (0.1f, 10.0f, 1.0f), 2.0f);

    DisperserChainParams chainParams {
        .disperser = { unregistered, { .freq = 500.01f, .q = 0.50001f } },
        .exciter = { unregistered, { .mix = 0.25f, .tone = 800.0f, .drive = 0.5f, .depth = 0.3f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 0.0f, .bias = 0.01f } },
        .transientShaper = { unregistered, { .trans = 1.0f, .pump = 0.5f, .speed = 0.5f } },
        .compressor = { unregistered, { .amount = 0.25f, .speed = 12.01f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };
};
} // namespace quenz::dsp
