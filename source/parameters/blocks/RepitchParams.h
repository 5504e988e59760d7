#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The playback-rate setting of the re-pitched voices (snare a, snare b, ride).
 *
 * Constructor: RepitchParams (parentGroup, idPrefix, displayPrefix, repitch)
 * - parentGroup: the voice's ParamHolder; this block's own (unnamed, owning) group draws on
 *   its arena;
 * - idPrefix: StringLiteral, the voice prefix joined with "repitch_" (so the identifier
 *   repeats the word: "snare_a_repitch_repitch");
 * - displayPrefix: StringLiteral, the voice's name;
 * - repitch: float default, -1 to 1.
 * Unlike the other blocks it is a group, and it registers its one parameter itself; the
 * voice's builder adds the whole group where the host should see it.
 */
struct RepitchParams : qlib::params::ParamHolder
{
    template <std::size_t N, std::size_t M>
    RepitchParams (qlib::params::ParamHolder& parentGroup,
                   const qlib::core::StringLiteral<N>& idPrefix,
                   const qlib::core::StringLiteral<M>& displayPrefix,
                   float repitchDefault)
        : qlib::params::ParamHolder (&parentGroup, {}, true),
          repitch (naming::makePlainParameter (naming::makeID (idPrefix, "repitch"),
                                               displayPrefix + " repitch",
                                               createLinearRange (-1.0f, 1.0f),
                                               repitchDefault,
                                               &formatTwoDecimals,
                                               &parseNumber))
    {
        add (repitch);
    }

    qlib::core::OptionalPointer<FloatParameterBase> repitch;
};
} // namespace quenz::dsp
