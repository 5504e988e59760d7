#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The saturation's settings, for all eighteen voices: "<voice>sat_saturation", "_bassboost" and
 * "_bias", in that order (member and host order).
 *
 * bias shows and reads its value as a percentage, but it is a plain FloatParameterBase whose
 * range starts at 0.01, not a PercentParameter: a bias of 0 would stop the stage.
 * Built from the voice's unregistered parameter factory and the voice's defaults; the voice
 * registers the block (registerParameters).
 */
struct SaturationParams
{
    /** A voice's defaults; the bass boost in dB. */
    struct Defaults
    {
        float saturation;
        float bassboost;
        float bias;
    };

    SaturationParams (const ParamFactory& voice, const Defaults& defaults)
        : saturation (voice.percent ("sat_saturation", " saturation", defaults.saturation)),
          bassboost (voice.tweakGain ("sat_bassboost", " saturation bass", createLinearRange (0.0f, 12.0f), defaults.bassboost)),
          bias (voice.plain ("sat_bias", " saturation bias", createLinearRange (0.01f, 1.0f), defaults.bias, &percentToText, &parsePercent))
    {
    }

    /** Adds the members to the voice's group in the host's order. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (saturation, bassboost, bias); }

    Param<PercentParameter> saturation; // the amount the effect reports
    Param<TweakGainParameter> bassboost;
    Param<FloatParameterBase> bias;
};
} // namespace quenz::dsp
