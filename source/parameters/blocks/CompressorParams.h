#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * The compressor's settings, for snare a, snare b, clap, tom low, tom high, conga low,
 * conga high, rim, block and tonal.
 *
 * Constructor: CompressorParams (idPrefix, displayPrefix, speed, amount)
 * - idPrefix: StringLiteral, the voice prefix joined with "compressor_";
 * - displayPrefix: StringLiteral, the voice's name;
 * - then the float defaults of speed (ms) and amount, in that order.
 * Members (construction and registration order): amount, speed, ratio. The ratio always
 * starts at 4.5 (TweakRatioParameter's own default), so it takes no argument.
 *
 * The block registers nothing; the voice's builder does (registerParameters).
 */
struct CompressorParams
{
    /** 1 to 100 ms with 25 ms at the middle of the control. */
    static constexpr float speedSkew = 0.4891425f;
    /** 1 to 20 with 4 at the middle of the control. */
    static constexpr float ratioSkew = 0.3755213f;

    template <std::size_t N, std::size_t M>
    CompressorParams (const qlib::core::StringLiteral<N>& idPrefix,
                      const qlib::core::StringLiteral<M>& displayPrefix,
                      float speedDefault,
                      float amountDefault)
        : amount (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "amount"),
                                                      naming::makeName (displayPrefix, " compression"),
                                                      amountDefault,
                                                      false)),
          speed (std::make_unique<TweakTimeMsParameter> (naming::makeID (idPrefix, "speed"),
                                                         naming::makeName (displayPrefix, " compression env"),
                                                         createSkewedRange (1.0f, 100.0f, speedSkew),
                                                         speedDefault)),
          ratio (std::make_unique<TweakRatioParameter> (naming::makeID (idPrefix, "ratio"),
                                                        naming::makeName (displayPrefix, " compression ratio"),
                                                        createSkewedRange (1.0f, 20.0f, ratioSkew)))
    {
    }

    /** Adds the members to the voice's group in the host's order: amount, speed, ratio. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (amount, speed, ratio); }

    qlib::core::OptionalPointer<PercentParameter> amount;
    qlib::core::OptionalPointer<TweakTimeMsParameter> speed;
    qlib::core::OptionalPointer<TweakRatioParameter> ratio;
};
} // namespace quenz::dsp
