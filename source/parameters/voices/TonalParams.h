#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamGroup.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The tonal group ("tonal_", "tonal"): nine synthesis parameters, the drive chain's blocks and
 * the mixer channel, 51 host parameters, declared (and so registered) in the host's order; the
 * blocks follow with the compressor ahead of the transient shaper, unlike the chain.
 */
struct TonalParams : ParamGroup
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit TonalParams (qlib::params::ParamHolder& parent);

    Param<FreqParameter> frequency = make.freq ("frequency", " frequency", createCentredRange (60.0f, 999.0f, 330.0f), 150.01f);
    Param<TimeMsParameter> decay = make.time ("decay", " decay", createCentredRange (200.0f, 10000.0f, 750.0f), 750.0f);
    /**
     * 1 to 16 and continuous, so a stored value may be fractional; the text shows the count it
     * rounds to, and how a fractional value becomes a count is the voice's business.
     */
    Param<FloatParameterBase> harmonics = make.plain ("harmonics", " harmonics", createLinearRange (1.0f, 16.0f), 6.0f, &integerToText, &parseInteger);
    Param<FreqParameter> pulse_cutoff = make.freq ("pulse_cutoff", " pulse cutoff", createCentredRange (50.0f, 10000.0f, 500.0f), 500.01f);
    Param<PercentParameter> tonality = make.bipolarPercent ("tonality", " force", 0.0f);
    Param<PercentParameter> decay_scale = make.percent ("decay_scale", " modes decay", 0.5f);
    Param<PercentParameter> amp_scale = make.percent ("amp_scale", " modes amps", 0.5f);
    /** -π to π, symmetric around 0 but linear: 0 sits in the middle of the control. */
    Param<FloatParameterBase> phase_accum = make.twoDecimals ("phase_accum", " modes phases", createLinearRange (-pi, pi), pi / 2.0f);
    Param<TweakFreqParameter> tone_cutoff = make.tweakFreq ("tone_cutoff", " tone cutoff", createCentredRange (100.0f, 10000.0f, 1000.0f), 2700.0f);

    DriveChainParams chainParams {
        .exciter = { unregistered, { .mix = 0.1f, .tone = 1100.0f, .drive = 0.5f, .depth = 0.5f } },
        .transistorDrive = { unregistered, { .amount = 0.0f } },
        .saturation = { unregistered, { .saturation = 0.0f, .bassboost = 0.0f, .bias = 1.0f } },
        .transientShaper = { unregistered, { .trans = 0.0f, .pump = 0.5f, .speed = 0.5f } },
        .compressor = { unregistered, { .amount = 0.3f, .speed = 10.0f } },
        .filter = { unregistered },
    };
    VoiceMixerParams mixerParams { *this, unregistered };

private:
    static constexpr float pi = 3.14159265358979f;
};
} // namespace quenz::dsp
