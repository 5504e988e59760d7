#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * The cymbal equaliser's settings, for ride, crash and cowbell.
 *
 * Constructor: CymbalEQParams (idPrefix, displayPrefix, amount, body, hard, bright)
 * - idPrefix: StringLiteral, the voice prefix joined with "cymbal_eq_";
 * - displayPrefix: StringLiteral, the voice's name;
 * - then the float defaults in member order (the three gains in dB).
 * Members (construction order and order within the block's registration): amount (shown as
 * "<voice> shape"), body, hard, bright. The voices register this block after their
 * saturation block although it is built before it.
 *
 * The block registers nothing; the voice's builder does (registerParameters).
 */
struct CymbalEQParams
{
    template <std::size_t N, std::size_t M>
    CymbalEQParams (const qlib::core::StringLiteral<N>& idPrefix,
                    const qlib::core::StringLiteral<M>& displayPrefix,
                    float amountDefault,
                    float bodyDefault,
                    float hardDefault,
                    float brightDefault)
        : amount (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "amount"),
                                                      naming::makeName (displayPrefix, " shape"),
                                                      amountDefault,
                                                      false)),
          body (std::make_unique<TweakGainParameter> (naming::makeID (idPrefix, "body"),
                                                      naming::makeName (displayPrefix, " shape body"),
                                                      createLinearRange (-9.0f, 9.0f),
                                                      bodyDefault)),
          hard (std::make_unique<TweakGainParameter> (naming::makeID (idPrefix, "hard"),
                                                      naming::makeName (displayPrefix, " shape hard"),
                                                      createLinearRange (-9.0f, 9.0f),
                                                      hardDefault)),
          bright (std::make_unique<TweakGainParameter> (naming::makeID (idPrefix, "bright"),
                                                        naming::makeName (displayPrefix, " shape bright"),
                                                        createLinearRange (-9.0f, 9.0f),
                                                        brightDefault))
    {
    }

    /** Adds the members to the voice's group in member order: amount, body, hard, bright. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (amount, body, hard, bright); }

    qlib::core::OptionalPointer<PercentParameter> amount;
    qlib::core::OptionalPointer<TweakGainParameter> body;
    qlib::core::OptionalPointer<TweakGainParameter> hard;
    qlib::core::OptionalPointer<TweakGainParameter> bright;
};
} // namespace quenz::dsp
