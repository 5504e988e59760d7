#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The cymbal equaliser's settings, for ride, crash and cowbell: "<voice>cymbal_eq_amount"
 * (shown as "<voice> shape"), "_body", "_hard" and "_bright", in that order (member and host
 * order). The voices register this block after their saturation block although the chain runs
 * it first.
 *
 * Built from the voice's unregistered parameter factory and the voice's defaults; the voice
 * registers the block (registerParameters).
 */
struct CymbalEQParams
{
    /** A voice's defaults; the three gains in dB. */
    struct Defaults
    {
        float amount;
        float body;
        float hard;
        float bright;
    };

    CymbalEQParams (const ParamFactory& voice, const Defaults& defaults)
        : amount (voice.percent ("cymbal_eq_amount", " shape", defaults.amount)),
          body (voice.tweakGain ("cymbal_eq_body", " shape body", createLinearRange (-9.0f, 9.0f), defaults.body)),
          hard (voice.tweakGain ("cymbal_eq_hard", " shape hard", createLinearRange (-9.0f, 9.0f), defaults.hard)),
          bright (voice.tweakGain ("cymbal_eq_bright", " shape bright", createLinearRange (-9.0f, 9.0f), defaults.bright))
    {
    }

    /** Adds the members to the voice's group in the host's order. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (amount, body, hard, bright); }

    Param<PercentParameter> amount;
    Param<TweakGainParameter> body;
    Param<TweakGainParameter> hard;
    Param<TweakGainParameter> bright;
};
} // namespace quenz::dsp
