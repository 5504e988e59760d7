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
 * The disperser's settings, for snare a, snare b, clap, rim and block.
 *
 * Constructor: DisperserParams (idPrefix, displayPrefix, freq, q)
 * - idPrefix: StringLiteral, the voice prefix joined with "disperser_";
 * - displayPrefix: StringLiteral, the voice's name;
 * - then the float defaults of freq (Hz) and q.
 * Members (construction and registration order): dispersion (always 0 at first), freq, q.
 * q is a plain FloatParameterBase shown with three decimals and read as a plain number.
 *
 * The block registers nothing; the voice's builder does (registerParameters).
 */
struct DisperserParams
{
    /** 100 to 1000 Hz with 400 Hz at the middle of the control. */
    static constexpr float freqSkew = 0.6309298f;
    /** 0.1 to 2 with 0.2 at the middle of the control. */
    static constexpr float qSkew = 0.2354089f;

    template <std::size_t N, std::size_t M>
    DisperserParams (const qlib::core::StringLiteral<N>& idPrefix,
                     const qlib::core::StringLiteral<M>& displayPrefix,
                     float freqDefault,
                     float qDefault)
        : dispersion (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "dispersion"),
                                                          naming::makeName (displayPrefix, " dispersion"),
                                                          0.0f,
                                                          false)),
          freq (std::make_unique<TweakFreqParameter> (naming::makeID (idPrefix, "freq"),
                                                      naming::makeName (displayPrefix, " dispersion freq"),
                                                      createSkewedRange (100.0f, 1000.0f, freqSkew),
                                                      freqDefault)),
          q (naming::makePlainParameter (naming::makeID (idPrefix, "q"),
                                         displayPrefix + " dispersion q",
                                         createSkewedRange (0.1f, 2.0f, qSkew),
                                         qDefault,
                                         &formatThreeDecimals,
                                         &parseNumber))
    {
    }

    /** Adds the members to the voice's group in the host's order: dispersion, freq, q. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (dispersion, freq, q); }

    qlib::core::OptionalPointer<PercentParameter> dispersion;
    qlib::core::OptionalPointer<TweakFreqParameter> freq;
    qlib::core::OptionalPointer<FloatParameterBase> q;
};
} // namespace quenz::dsp
