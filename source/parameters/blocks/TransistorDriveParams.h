#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"

#include <params/ParamHolder.h>

namespace quenz::dsp
{
/**
 * The transistor drive's settings, for tom low, tom high, conga low, conga high and tonal.
 * The block has no block word: its one parameter is "<voice>sat_amount" ("tom_low_sat_amount",
 * "tom low drive"), registered by the voice right after the exciter's depth. inputGain is a
 * constant, never registered nor saved.
 *
 * Built from the voice's unregistered parameter factory and the voice's default.
 */
struct TransistorDriveParams
{
    /** 0.4 to 2 with 1 at the middle; inputGain sits at 0.65 of it. */
    static constexpr float inputGainSkew = 0.7066951f;
    static constexpr float inputGainProportion = 0.65f;

    /** A voice's default. */
    struct Defaults
    {
        float amount;
    };

    TransistorDriveParams (const ParamFactory& voice, const Defaults& defaults)
        : amount (voice.percent ("sat_amount", " drive", defaults.amount)),
          inputGain (computeInputGain())
    {
    }

    /** Adds amount to the voice's group; inputGain is not a parameter. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (amount); }

    Param<PercentParameter> amount; // the amount the effect reports

    /** The gain ahead of the clipper stages: 0.4 + 1.6 × 0.65^(1 / skew), about 1.2697319. */
    float inputGain;

private:
    static float computeInputGain()
    {
        return juce::NormalisableRange<float> { 0.4f, 2.0f, 0.0f, inputGainSkew, false }.convertFrom0to1 (inputGainProportion);
    }
};
} // namespace quenz::dsp
