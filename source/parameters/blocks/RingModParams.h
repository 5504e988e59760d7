#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The ring modulator's settings, for hat a, hat b, hat op, ride, crash and cowbell:
 * "<voice>ring_mod_ringmod" (always 0 at first), "_rate", "_delay" and "_lowcut", in that order
 * (member and host order).
 *
 * Built from the voice's unregistered parameter factory and the voice's defaults; the voice
 * registers the block (registerParameters).
 */
struct RingModParams
{
    /** 100 Hz to 10 kHz with 1 kHz at the middle of the control. */
    static constexpr float lowCutSkew = 0.2890648f;
    /** 0.1 to 10 ms with 1 ms at the middle of the control. */
    static constexpr float delaySkew = 0.2890648f;

    /** A voice's defaults; the rate and the low cut in Hz, the delay in ms. */
    struct Defaults
    {
        float rate;
        float delay;
        float lowCut;
    };

    RingModParams (const ParamFactory& voice, const Defaults& defaults)
        : ringMod (voice.percent ("ring_mod_ringmod", " ring mod", 0.0f)),
          rate (voice.tweakFreq ("ring_mod_rate", " ring mod rate", createLinearRange (1.0f, 150.0f), defaults.rate)),
          delay (voice.tweakTime ("ring_mod_delay", " ring mod delay", createSkewedRange (0.1f, 10.0f, delaySkew), defaults.delay)),
          lowCut (voice.tweakFreq ("ring_mod_lowcut", " ring mod low cut", createSkewedRange (100.0f, 10000.0f, lowCutSkew), defaults.lowCut))
    {
    }

    /** Adds the members to the voice's group in the host's order. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (ringMod, rate, delay, lowCut); }

    Param<PercentParameter> ringMod;
    Param<TweakFreqParameter> rate;
    Param<TweakTimeMsParameter> delay;
    Param<TweakFreqParameter> lowCut;
};
} // namespace quenz::dsp
