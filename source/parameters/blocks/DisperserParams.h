#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The disperser's settings, for snare a, snare b, clap, rim and block:
 * "<voice>disperser_dispersion" (always 0 at first), "_freq" and "_q", in that order (member and
 * host order). q is a plain FloatParameterBase shown with three decimals and read as a plain
 * number.
 *
 * Built from the voice's unregistered parameter factory and the voice's defaults; the voice
 * registers the block (registerParameters).
 */
struct DisperserParams
{
    /** 100 to 1000 Hz with 400 Hz at the middle of the control. */
    static constexpr float freqSkew = 0.6309298f;
    /** 0.1 to 2 with 0.2 at the middle of the control. */
    static constexpr float qSkew = 0.2354089f;

    /** A voice's defaults; the frequency in Hz. */
    struct Defaults
    {
        float freq;
        float q;
    };

    DisperserParams (const ParamFactory& voice, const Defaults& defaults)
        : dispersion (voice.percent ("disperser_dispersion", " dispersion", 0.0f)),
          freq (voice.tweakFreq ("disperser_freq", " dispersion freq", createSkewedRange (100.0f, 1000.0f, freqSkew), defaults.freq)),
          q (voice.plain ("disperser_q", " dispersion q", createSkewedRange (0.1f, 2.0f, qSkew), defaults.q, &formatThreeDecimals, &parseNumber))
    {
    }

    /** Adds the members to the voice's group in the host's order. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (dispersion, freq, q); }

    Param<PercentParameter> dispersion;
    Param<TweakFreqParameter> freq;
    Param<FloatParameterBase> q;
};
} // namespace quenz::dsp
