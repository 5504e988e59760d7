#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The exciter's settings, for every voice but ride, crash and cowbell: "<voice>exciter_mix",
 * "_tone", "_drive" and "_depth", in that order (member and host order).
 *
 * Built from the voice's parameter factory (an unregistered one: the voice registers the block
 * later, with registerParameters, where its host order puts it) and the voice's defaults; until
 * then each member owns its parameter.
 */
struct ExciterParams
{
    /** 20 Hz to 20 kHz with 2 kHz at the middle of the control. */
    static constexpr float toneSkew = 0.2998515f;

    /** A voice's defaults; the tone in Hz. */
    struct Defaults
    {
        float mix;
        float tone;
        float drive;
        float depth;
    };

    ExciterParams (const ParamFactory& voice, const Defaults& defaults)
        : mix (voice.percent ("exciter_mix", " exciter", defaults.mix)),
          tone (voice.tweakFreq ("exciter_tone", " exciter tone", createSkewedRange (20.0f, 20000.0f, toneSkew), defaults.tone)),
          drive (voice.percent ("exciter_drive", " exciter drive", defaults.drive)),
          depth (voice.percent ("exciter_depth", " exciter depth", defaults.depth))
    {
    }

    /** Adds the members to the voice's group in the host's order. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (mix, tone, drive, depth); }

    Param<PercentParameter> mix; // the amount the effect reports
    Param<TweakFreqParameter> tone;
    Param<PercentParameter> drive;
    Param<PercentParameter> depth;
};
} // namespace quenz::dsp
