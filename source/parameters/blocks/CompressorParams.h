#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The compressor's settings, for snare a, snare b, clap, tom low, tom high, conga low,
 * conga high, rim, block and tonal: "<voice>compressor_amount", "_speed" and "_ratio", in that
 * order (member and host order). The ratio always starts at 4.5 (TweakRatioParameter's own
 * default), so a voice gives no default for it.
 *
 * Built from the voice's unregistered parameter factory and the voice's defaults; the voice
 * registers the block (registerParameters).
 */
struct CompressorParams
{
    /** 1 to 100 ms with 25 ms at the middle of the control. */
    static constexpr float speedSkew = 0.4891425f;
    /** 1 to 20 with 4 at the middle of the control. */
    static constexpr float ratioSkew = 0.3755213f;

    /** A voice's defaults; the speed in ms. */
    struct Defaults
    {
        float amount;
        float speed;
    };

    CompressorParams (const ParamFactory& voice, const Defaults& defaults)
        : amount (voice.percent ("compressor_amount", " compression", defaults.amount)),
          speed (voice.tweakTime ("compressor_speed", " compression env", createSkewedRange (1.0f, 100.0f, speedSkew), defaults.speed)),
          ratio (voice.ratio ("compressor_ratio", " compression ratio", createSkewedRange (1.0f, 20.0f, ratioSkew)))
    {
    }

    /** Adds the members to the voice's group in the host's order. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (amount, speed, ratio); }

    Param<PercentParameter> amount;
    Param<TweakTimeMsParameter> speed;
    Param<TweakRatioParameter> ratio;
};
} // namespace quenz::dsp
