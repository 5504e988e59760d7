#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The tilt equaliser's settings, for kick a, kick b, the three hats, ride, crash and cowbell:
 * "<voice>tilt_tilt" (bipolar; the block word repeated), "_gain" (always 6 dB at first) and
 * "_tone" (shown as "tilt freq"), in that order (member and host order).
 *
 * Built from the voice's unregistered parameter factory and the voice's defaults; the voice
 * registers the block (registerParameters).
 */
struct TiltEQParams
{
    /** 100 Hz to 10 kHz with 1 kHz at the middle of the control. */
    static constexpr float toneSkew = 0.2890648f;
    static constexpr float gainDefault = 6.0f;

    /** A voice's defaults; the tone in Hz. */
    struct Defaults
    {
        float tilt;
        float tone;
    };

    TiltEQParams (const ParamFactory& voice, const Defaults& defaults)
        : tilt (voice.bipolarPercent ("tilt_tilt", " tilt", defaults.tilt)),
          gain (voice.tweakGain ("tilt_gain", " tilt gain", createLinearRange (0.0f, 16.0f), gainDefault)),
          tone (voice.tweakFreq ("tilt_tone", " tilt freq", createSkewedRange (100.0f, 10000.0f, toneSkew), defaults.tone))
    {
    }

    /** Adds the members to the voice's group in the host's order. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (tilt, gain, tone); }

    Param<PercentParameter> tilt;
    Param<TweakGainParameter> gain;
    Param<TweakFreqParameter> tone;
};
} // namespace quenz::dsp
