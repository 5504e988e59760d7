#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * The tilt equaliser's settings, for kick a, kick b, the three hats, ride, crash and cowbell.
 *
 * Constructor: TiltEQParams (idPrefix, displayPrefix, tone, tilt)
 * - idPrefix: StringLiteral, the voice prefix joined with "tilt_" (so the amount's identifier
 *   repeats the word: "kick_a_tilt_tilt");
 * - displayPrefix: StringLiteral, the voice's name;
 * - then the float defaults of tone (Hz) and tilt, in that order.
 * Members (construction and registration order): tilt (bipolar), gain (always 6 dB at
 * first), tone (shown as "tilt freq").
 *
 * The block registers nothing; the voice's builder does (registerParameters).
 */
struct TiltEQParams
{
    /** 100 Hz to 10 kHz with 1 kHz at the middle of the control. */
    static constexpr float toneSkew = 0.2890648f;
    static constexpr float gainDefault = 6.0f;

    template <std::size_t N, std::size_t M>
    TiltEQParams (const qlib::core::StringLiteral<N>& idPrefix,
                  const qlib::core::StringLiteral<M>& displayPrefix,
                  float toneDefault,
                  float tiltDefault)
        : tilt (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "tilt"),
                                                    naming::makeName (displayPrefix, " tilt"),
                                                    tiltDefault,
                                                    true)),
          gain (std::make_unique<TweakGainParameter> (naming::makeID (idPrefix, "gain"),
                                                      naming::makeName (displayPrefix, " tilt gain"),
                                                      createLinearRange (0.0f, 16.0f),
                                                      gainDefault)),
          tone (std::make_unique<TweakFreqParameter> (naming::makeID (idPrefix, "tone"),
                                                      naming::makeName (displayPrefix, " tilt freq"),
                                                      createSkewedRange (100.0f, 10000.0f, toneSkew),
                                                      toneDefault))
    {
    }

    /** Adds the members to the voice's group in the host's order: tilt, gain, tone. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (tilt, gain, tone); }

    qlib::core::OptionalPointer<PercentParameter> tilt;
    qlib::core::OptionalPointer<TweakGainParameter> gain;
    qlib::core::OptionalPointer<TweakFreqParameter> tone;
};
} // namespace quenz::dsp
