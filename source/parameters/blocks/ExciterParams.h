#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * The exciter's settings, for every voice but ride, crash and cowbell.
 *
 * Constructor: ExciterParams (idPrefix, displayPrefix, tone, drive, depth, mix)
 * - idPrefix: StringLiteral, the voice prefix joined with "exciter_" ("kick_a_exciter_");
 * - displayPrefix: StringLiteral, the voice's name ("kick a");
 * - then the float defaults of tone (Hz), drive, depth and mix, in that order.
 * Members (construction and registration order): mix, tone, drive, depth.
 *
 * The block makes no group and registers nothing; the voice's builder registers the members
 * into the voice's group (registerParameters does it in the right order). Until then each
 * member owns its parameter.
 */
struct ExciterParams
{
    /** 20 Hz to 20 kHz with 2 kHz at the middle of the control. */
    static constexpr float toneSkew = 0.2998515f;

    template <std::size_t N, std::size_t M>
    ExciterParams (const qlib::core::StringLiteral<N>& idPrefix,
                   const qlib::core::StringLiteral<M>& displayPrefix,
                   float toneDefault,
                   float driveDefault,
                   float depthDefault,
                   float mixDefault)
        : mix (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "mix"),
                                                   naming::makeName (displayPrefix, " exciter"),
                                                   mixDefault,
                                                   false)),
          tone (std::make_unique<TweakFreqParameter> (naming::makeID (idPrefix, "tone"),
                                                      naming::makeName (displayPrefix, " exciter tone"),
                                                      createSkewedRange (20.0f, 20000.0f, toneSkew),
                                                      toneDefault)),
          drive (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "drive"),
                                                     naming::makeName (displayPrefix, " exciter drive"),
                                                     driveDefault,
                                                     false)),
          depth (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "depth"),
                                                     naming::makeName (displayPrefix, " exciter depth"),
                                                     depthDefault,
                                                     false))
    {
    }

    /** Adds the members to the voice's group in the host's order: mix, tone, drive, depth. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (mix, tone, drive, depth); }

    qlib::core::OptionalPointer<PercentParameter> mix; // the amount the effect reports
    qlib::core::OptionalPointer<TweakFreqParameter> tone;
    qlib::core::OptionalPointer<PercentParameter> drive;
    qlib::core::OptionalPointer<PercentParameter> depth;
};
} // namespace quenz::dsp
