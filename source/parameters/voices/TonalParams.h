#pragma once

#include "ChainParams.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/blocks/VoiceMixerParams.h"

#include <core/OptionalPointer.h>
#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The tonal group ("tonal_", "tonal"): nine synthesis parameters, the drive chain's blocks and
 * the mixer channel, 51 host parameters.
 *
 * Members are declared (and created) in the order below. Host order: the synthesis parameters
 * in member order, exciter (4), transistor drive (1), saturation (3), compressor (3) before
 * transient shaper (3), filter (3), mixer channel group (25).
 */
struct TonalParams : qlib::params::ParamHolder
{
    /** Builds and registers the whole group; parent (the voice holder) adds it afterwards. */
    explicit TonalParams (qlib::params::ParamHolder& parent);

    qlib::core::OptionalPointer<FreqParameter> frequency;
    qlib::core::OptionalPointer<TimeMsParameter> decay;
    /**
     * 1 to 16 and continuous, shown as the nearest whole number; how a fractional value
     * becomes a count is the voice's business.
     */
    qlib::core::OptionalPointer<FloatParameterBase> harmonics;
    qlib::core::OptionalPointer<FreqParameter> pulse_cutoff;
    qlib::core::OptionalPointer<PercentParameter> tonality; // bipolar, shown as "force"
    qlib::core::OptionalPointer<PercentParameter> decay_scale; // shown as "modes decay"
    qlib::core::OptionalPointer<PercentParameter> amp_scale; // shown as "modes amps"
    qlib::core::OptionalPointer<FloatParameterBase> phase_accum; // -π to π, shown as "modes phases"
    qlib::core::OptionalPointer<TweakFreqParameter> tone_cutoff;

    DriveChainParams chainParams;
    VoiceMixerParams mixerParams;
};
} // namespace quenz::dsp
