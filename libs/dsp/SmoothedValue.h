#pragma once

#include "ApproximatelyEqual.h"

#include <cmath>
#include <type_traits>

namespace qlib::dsp
{
/** How a smoothed value moves towards a new target. */
namespace ValueSmoothingTypes
{
    /** Equal steps: current + step on every sample. */
    struct Linear
    {
    };

    /** Equal ratios: current × step on every sample (values must stay above zero). */
    struct Multiplicative
    {
    };
} // namespace ValueSmoothingTypes

/**
 * A value that ramps to a new target over a fixed number of steps.
 *
 * A new target starts a ramp of the set length from wherever the value is, unless it equals the
 * current target by approximatelyEqual (then nothing changes: re-sending the same target every
 * block never restarts a ramp). With a ramp length of 0 a new target is taken at once. The last
 * step of a ramp lands exactly on the target.
 *
 * A multiplicative ramp is only defined between two values above zero; a target or start at or
 * below zero (or not finite) is taken at once instead of producing a ramp of NaNs.
 */
template <typename FloatType, typename SmoothingType = ValueSmoothingTypes::Linear>
class SmoothedValue
{
public:
    SmoothedValue() noexcept = default;
    explicit SmoothedValue (FloatType initialValue) noexcept
        : currentValue (initialValue),
          target (initialValue)
    {
    }

    /** Sets the ramp length to floor (rampLengthSeconds × sampleRate) steps and stops any ramp at its target. */
    void reset (double sampleRate, double rampLengthSeconds) noexcept
    {
        reset ((int) std::floor (rampLengthSeconds * sampleRate));
    }

    /** Sets the ramp length in steps and stops any ramp at its target. */
    void reset (int numSteps) noexcept
    {
        stepsToTarget = numSteps;
        setCurrentAndTargetValue (target);
    }

    /** Sets the length of ramps started from now on; a ramp under way keeps its own. */
    void setRampLengthInSteps (int numSteps) noexcept { stepsToTarget = numSteps; }

    /** Jumps to value: no ramp. */
    void setCurrentAndTargetValue (FloatType value) noexcept
    {
        currentValue = target = value;
        countdown = 0;
    }

    /** Starts a ramp to newTarget, unless it equals the current target within float precision. */
    void setTargetValue (FloatType newTarget) noexcept
    {
        if (approximatelyEqual (newTarget, target))
            return;

        if (stepsToTarget <= 0)
        {
            setCurrentAndTargetValue (newTarget);
            return;
        }

        target = newTarget;
        countdown = stepsToTarget;
        setStepSize();
    }

    /** Advances one step and returns the new value. */
    FloatType getNextValue() noexcept
    {
        if (! isSmoothing())
            return target;

        --countdown;
        if (isSmoothing())
            applyStep();
        else
            currentValue = target;
        return currentValue;
    }

    /** Advances numSamples steps at once and returns the new value. */
    FloatType skip (int numSamples) noexcept
    {
        if (numSamples >= countdown)
        {
            setCurrentAndTargetValue (target);
            return target;
        }

        if constexpr (std::is_same_v<SmoothingType, ValueSmoothingTypes::Multiplicative>)
            currentValue *= (FloatType) std::pow (step, (FloatType) numSamples);
        else
            currentValue += step * (FloatType) numSamples;
        countdown -= numSamples;
        return currentValue;
    }

    [[nodiscard]] bool isSmoothing() const noexcept { return countdown > 0; }
    [[nodiscard]] FloatType getCurrentValue() const noexcept { return currentValue; }
    [[nodiscard]] FloatType getTargetValue() const noexcept { return target; }
    [[nodiscard]] FloatType getStep() const noexcept { return step; }
    [[nodiscard]] int getStepsRemaining() const noexcept { return countdown; }
    [[nodiscard]] int getRampLengthInSteps() const noexcept { return stepsToTarget; }

private:
    void setStepSize() noexcept
    {
        if constexpr (std::is_same_v<SmoothingType, ValueSmoothingTypes::Multiplicative>)
        {
            if (! (currentValue > 0 && target > 0 && std::isfinite (currentValue) && std::isfinite (target)))
            {
                setCurrentAndTargetValue (target);
                return;
            }
            step = std::exp ((std::log (target) - std::log (currentValue)) / (FloatType) countdown);
        }
        else
        {
            step = (target - currentValue) / (FloatType) countdown;
        }
    }

    void applyStep() noexcept
    {
        if constexpr (std::is_same_v<SmoothingType, ValueSmoothingTypes::Multiplicative>)
            currentValue *= step;
        else
            currentValue += step;
    }

    FloatType currentValue {};
    FloatType target {};
    int countdown = 0;
    FloatType step {};
    int stepsToTarget = 0;
};
} // namespace qlib::dsp
