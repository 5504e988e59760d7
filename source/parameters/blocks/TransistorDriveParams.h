#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * The transistor drive's settings, for tom low, tom high, conga low, conga high and tonal.
 *
 * Constructor: TransistorDriveParams (voiceIdPrefix, displayPrefix, amount)
 * - voiceIdPrefix: StringLiteral, the voice's own prefix ("tom_low_"): this block has no block
 *   word, its one parameter is "<voice>sat_amount" ("tom_low_sat_amount", "tom low drive");
 * - displayPrefix: StringLiteral, the voice's name;
 * - amount: float default.
 * Members: amount (registered by the voice's builder right after the exciter's depth),
 * inputGain (a constant, never registered nor saved).
 */
struct TransistorDriveParams
{
    /** 0.4 to 2 with 1 at the middle; inputGain sits at 0.65 of it. */
    static constexpr float inputGainSkew = 0.7066951f;
    static constexpr float inputGainProportion = 0.65f;

    template <std::size_t N, std::size_t M>
    TransistorDriveParams (const qlib::core::StringLiteral<N>& voiceIdPrefix,
                           const qlib::core::StringLiteral<M>& displayPrefix,
                           float amountDefault)
        : amount (std::make_unique<PercentParameter> (naming::makeID (voiceIdPrefix, "sat_amount"),
                                                      naming::makeName (displayPrefix, " drive"),
                                                      amountDefault,
                                                      false)),
          inputGain (computeInputGain())
    {
    }

    /** Adds amount to the voice's group; inputGain is not a parameter. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (amount); }

    qlib::core::OptionalPointer<PercentParameter> amount; // the amount the effect reports

    /** The gain ahead of the clipper stages: 0.4 + 1.6 × 0.65^(1 / skew), about 1.2697319. */
    float inputGain;

private:
    static float computeInputGain()
    {
        return juce::NormalisableRange<float> { 0.4f, 2.0f, 0.0f, inputGainSkew, false }.convertFrom0to1 (inputGainProportion);
    }
};
} // namespace quenz::dsp
