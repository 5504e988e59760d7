#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * The ring modulator's settings, for hat a, hat b, hat op, ride, crash and cowbell.
 *
 * Constructor: RingModParams (idPrefix, displayPrefix, rate, delay, lowCut)
 * - idPrefix: StringLiteral, the voice prefix joined with "ring_mod_";
 * - displayPrefix: StringLiteral, the voice's name;
 * - then the float defaults of rate (Hz), delay (ms) and lowCut (Hz), in that order.
 * Members (construction order): ringMod (always 0 at first), rate, lowCut, delay.
 * Registration order differs: ringMod, rate, delay, lowCut (registerParameters keeps it).
 *
 * The block registers nothing itself.
 */
struct RingModParams
{
    /** 100 Hz to 10 kHz with 1 kHz at the middle of the control. */
    static constexpr float lowCutSkew = 0.2890648f;
    /** 0.1 to 10 ms with 1 ms at the middle of the control. */
    static constexpr float delaySkew = 0.2890648f;

    template <std::size_t N, std::size_t M>
    RingModParams (const qlib::core::StringLiteral<N>& idPrefix,
                   const qlib::core::StringLiteral<M>& displayPrefix,
                   float rateDefault,
                   float delayDefault,
                   float lowCutDefault)
        : ringMod (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "ringmod"),
                                                       naming::makeName (displayPrefix, " ring mod"),
                                                       0.0f,
                                                       false)),
          rate (std::make_unique<TweakFreqParameter> (naming::makeID (idPrefix, "rate"),
                                                      naming::makeName (displayPrefix, " ring mod rate"),
                                                      createLinearRange (1.0f, 150.0f),
                                                      rateDefault)),
          lowCut (std::make_unique<TweakFreqParameter> (naming::makeID (idPrefix, "lowcut"),
                                                        naming::makeName (displayPrefix, " ring mod low cut"),
                                                        createSkewedRange (100.0f, 10000.0f, lowCutSkew),
                                                        lowCutDefault)),
          delay (std::make_unique<TweakTimeMsParameter> (naming::makeID (idPrefix, "delay"),
                                                         naming::makeName (displayPrefix, " ring mod delay"),
                                                         createSkewedRange (0.1f, 10.0f, delaySkew),
                                                         delayDefault))
    {
    }

    /** Adds the members to the voice's group in the host's order: ringMod, rate, delay, lowCut. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (ringMod, rate, delay, lowCut); }

    qlib::core::OptionalPointer<PercentParameter> ringMod;
    qlib::core::OptionalPointer<TweakFreqParameter> rate;
    qlib::core::OptionalPointer<TweakFreqParameter> lowCut;
    qlib::core::OptionalPointer<TweakTimeMsParameter> delay;
};
} // namespace quenz::dsp
