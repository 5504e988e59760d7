#pragma once

#include "parameters/ParamFactory.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The playback-rate setting of the re-pitched voices (snare a, snare b, ride): an unnamed,
 * owning group of one parameter, "<voice>repitch_repitch" (the block word repeated), -1 to 1
 * with two decimals.
 *
 * Constructor: RepitchParams (parentGroup, voice, repitch)
 * - parentGroup: the voice's ParamHolder; this group draws on its arena;
 * - voice: the voice's parameter factory. When it registers in a group, this group joins that
 *   group at once, so a voice declares it where the host should see it; otherwise the voice
 *   adds the group itself;
 * - repitch: the default, -1 to 1.
 * Unlike the effect blocks it is a group, and it registers its one parameter itself.
 */
struct RepitchParams : qlib::params::ParamHolder
{
    RepitchParams (qlib::params::ParamHolder& parentGroup, const ParamFactory& voice, float repitchDefault)
        : qlib::params::ParamHolder (&parentGroup, {}, true),
          repitch (voice.registeringIn (*this).twoDecimals ("repitch_repitch", " repitch", createLinearRange (-1.0f, 1.0f), repitchDefault))
    {
        voice.join (*this);
    }

    Param<FloatParameterBase> repitch;
};
} // namespace quenz::dsp
