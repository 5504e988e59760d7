#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * The saturation's settings, for all eighteen voices.
 *
 * Constructor: SaturationParams (idPrefix, displayPrefix, bassboost, bias, saturation)
 * - idPrefix: StringLiteral, the voice prefix joined with "sat_";
 * - displayPrefix: StringLiteral, the voice's name;
 * - then the float defaults of bassboost (dB), bias and saturation, in that order.
 * Members (construction and registration order): saturation, bassboost, bias.
 *
 * bias shows and reads its value as a percentage, but it is a plain FloatParameterBase whose
 * range starts at 0.01, not a PercentParameter: a bias of 0 would stop the stage.
 * The block registers nothing; the voice's builder does (registerParameters).
 */
struct SaturationParams
{
    template <std::size_t N, std::size_t M>
    SaturationParams (const qlib::core::StringLiteral<N>& idPrefix,
                      const qlib::core::StringLiteral<M>& displayPrefix,
                      float bassboostDefault,
                      float biasDefault,
                      float saturationDefault)
        : saturation (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "saturation"),
                                                          naming::makeName (displayPrefix, " saturation"),
                                                          saturationDefault,
                                                          false)),
          bassboost (std::make_unique<TweakGainParameter> (naming::makeID (idPrefix, "bassboost"),
                                                           naming::makeName (displayPrefix, " saturation bass"),
                                                           createLinearRange (0.0f, 12.0f),
                                                           bassboostDefault)),
          bias (naming::makePlainParameter (naming::makeID (idPrefix, "bias"),
                                            displayPrefix + " saturation bias",
                                            createLinearRange (0.01f, 1.0f),
                                            biasDefault,
                                            &percentToText,
                                            &parsePercent))
    {
    }

    /** Adds the members to the voice's group in the host's order: saturation, bassboost, bias. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (saturation, bassboost, bias); }

    qlib::core::OptionalPointer<PercentParameter> saturation; // the amount the effect reports
    qlib::core::OptionalPointer<TweakGainParameter> bassboost;
    qlib::core::OptionalPointer<FloatParameterBase> bias;
};
} // namespace quenz::dsp
