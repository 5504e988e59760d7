/*
 * Checks how a float parameter's humanized value is formed. The stored plain value is limited to
 * the range and moved to the normalised domain. There it is shifted by the modulation amount and
 * the humanize offset, clamped to 0..1, converted back to plain units and snapped to the interval.
 * getCurrentValue follows the same path with the modulation only. Further tests compare the result
 * with a smoother that reads the parameter through a handle, with a skewed range and with a NaN
 * stored value. A final test changes each input in turn, and each change must show in the very
 * next reading.
 */
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterFactories.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <dsp/SmoothedBufferValue.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>

namespace
{
using namespace quenz;

const juce::ParameterID humanizedId { "p", 10000 };

FloatParameterBase makeLinear (float start, float end, float value, float interval = 0.0f)
{
    // The range takes start, end, interval and a skew of 1, so the normalised value is simply
    // (value - start) / (end - start). Text uses two decimals and plain number parsing.
    return FloatParameterBase { humanizedId, "p", { start, end, interval, 1.0f }, value, &formatTwoDecimals, &parseNumber };
}

TEST (HumanizedValue, ModulationAndOffsetBeyondTheEndGiveTheRangesEnd)
{
    auto p = makeLinear (20.0f, 200.0f, 110.0f); // normalised 0.5
    // 0.5 + 0.3 + 0.9 = 1.7 is clamped to 1, the range end.
    p.applyMonophonicModulation (0.3);
    p.humanizeOffset = 0.9f;
    EXPECT_FLOAT_EQ (p.getHumanizedValue(), 200.0f);
    EXPECT_FLOAT_EQ (p.get(), 110.0f); // the stored value is untouched
}

TEST (HumanizedValue, AddsBothOffsetsInTheNormalisedDomain)
{
    auto p = makeLinear (0.0f, 10.0f, 5.0f);
    // 0.5 + 0.1 - 0.3 = 0.3 normalised gives 3. With an offset of -0.9 the sum is -0.3, which is
    // clamped to 0.
    p.applyMonophonicModulation (0.1);
    p.humanizeOffset = -0.3f;
    EXPECT_FLOAT_EQ (p.getHumanizedValue(), 3.0f);

    p.humanizeOffset = -0.9f;
    EXPECT_FLOAT_EQ (p.getHumanizedValue(), 0.0f); // clamped at the start

    // getCurrentValue adds the modulation only
    EXPECT_FLOAT_EQ (p.getCurrentValue(), 6.0f);
}

TEST (HumanizedValue, ASmootherOnTheParameterFollowsTheHumanizedValue)
{
    auto p = makeLinear (0.0f, 10.0f, 5.0f);
    p.applyMonophonicModulation (0.1);
    p.humanizeOffset = 0.1f;

    qlib::dsp::SmoothedBufferValue<float> smoother;
    smoother.setParameterHandle (&p);
    smoother.setRampLength (0.001); // 48 samples
    smoother.prepare (48000.0, 64);
    // Before any block the smoother already reads the humanized value: 0.5 + 0.1 + 0.1 = 0.7, that
    // is 7.
    EXPECT_FLOAT_EQ (smoother.getCurrentValue(), 7.0f);

    p.humanizeOffset = -0.3f; // a new hit's jitter
    smoother.process (64);
    EXPECT_TRUE (smoother.isSmoothing());
    EXPECT_FLOAT_EQ (smoother.getTargetValue(), 3.0f);
    // The 48-sample ramp fits inside the 64-sample block, so the block's last sample has reached
    // the new target. That target is 0.5 + 0.1 - 0.3 = 0.3, that is 3.
    EXPECT_FLOAT_EQ (smoother.getSmoothedBuffer()[63], 3.0f);
}

TEST (HumanizedValue, ActsOnTheSkewedControlNotOnPlainUnits)
{
    auto p = FloatParameterBase { humanizedId, "cutoff", createCentredRange (20.0f, 20000.0f, 1000.0f), 20.0f, &freqToText, &parseFrequency };
    const auto& range = p.range;

    // On a range skewed to put 1000 Hz in the middle, 0.2 is near the low end. The offset is added
    // to 0.2, giving 0.3, not to the hertz value.
    p.setValueNotifyingHost (0.2f);
    const float lowBefore = p.get();
    p.humanizeOffset = 0.1f;
    const float lowAfter = p.getHumanizedValue();
    EXPECT_NEAR (lowAfter, range.convertFrom0to1 (0.3f), 0.01f);

    p.humanizeOffset = 0.0f;
    p.setValueNotifyingHost (0.8f);
    const float highBefore = p.get();
    p.humanizeOffset = 0.1f;
    const float highAfter = p.getHumanizedValue();
    EXPECT_NEAR (highAfter, range.convertFrom0to1 (0.9f), 0.5f);

    // the same offset moves a value near the start by far fewer hertz than one near the end
    EXPECT_LT (lowAfter - lowBefore, (highAfter - highBefore) / 10.0f);
}

TEST (HumanizedValue, ResultIsSnappedToTheInterval)
{
    // Interval 1 snaps the result to whole numbers, so 4.4 snaps down and 4.6 snaps up.
    auto p = makeLinear (0.0f, 10.0f, 4.0f, 1.0f);
    p.humanizeOffset = 0.04f; // 4.4 before snapping
    EXPECT_FLOAT_EQ (p.getHumanizedValue(), 4.0f);
    p.humanizeOffset = 0.06f; // 4.6
    EXPECT_FLOAT_EQ (p.getHumanizedValue(), 5.0f);
}

TEST (HumanizedValue, StoredValueOutsideTheRangeIsLimitedFirst)
{
    // step 2 snaps (and so limits) the plain value before the offsets are added
    auto p = makeLinear (0.0f, 10.0f, 25.0f);
    p.humanizeOffset = -0.5f;
    // 25 is limited to 10, which is normalised 1. Then 1 - 0.5 = 0.5 gives 5.
    EXPECT_FLOAT_EQ (p.getHumanizedValue(), 5.0f);
}

TEST (HumanizedValue, NeverNonFinite)
{
    auto p = makeLinear (0.0f, 10.0f, 5.0f);
    // The base interface's setValue takes the NaN as the new normalised value.
    static_cast<juce::AudioProcessorParameter&> (p).setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE (std::isfinite (p.getHumanizedValue()));
    EXPECT_TRUE (std::isfinite (p.getCurrentValue()));
}

TEST (HumanizedValue, EveryChangeOfAnInputIsReadAtOnce)
{
    // Readings remember their last conversions; each change below must still show in the very
    // next reading, exactly as the conversions give it.
    auto p = FloatParameterBase { humanizedId, "cutoff", createCentredRange (20.0f, 20000.0f, 1000.0f), 440.0f, &freqToText, &parseFrequency };
    const auto expected = [&p] {
        // The reference formula: normalised stored value plus modulation plus offset, clamped to
        // 0..1 and converted back.
        const auto n = std::clamp (p.convertTo0to1 (p.get()) + p.getModulationAmount() + p.humanizeOffset.load(), 0.0f, 1.0f);
        return p.convertFrom0to1 (n);
    };

    struct Step
    {
        const char* what;
        std::function<void()> change;
    };
    const Step steps[] {
        { "unchanged", [] {} },
        { "host value", [&] { p.setValueNotifyingHost (0.7f); } },
        { "exact value", [&] { p.setPlainValueExact (1234.5f); } },
        { "humanize offset", [&] { p.humanizeOffset = -0.2f; } },
        { "modulation", [&] { p.applyMonophonicModulation (0.05); } },
        { "both offsets cancel", [&] { p.applyMonophonicModulation (0.2); } },
        { "offset beyond the start", [&] { p.humanizeOffset = -2.0f; } },
        { "back to the value itself", [&] { p.humanizeOffset = 0.0f; p.applyMonophonicModulation (0.0); } },
        { "value as before", [&] { p.setPlainValueExact (1234.5f); } },
        { "range start", [&] { p.setValueNotifyingHost (0.0f); } },
    };
    for (const auto& step : steps)
    {
        step.change();
        // Compared exactly, with no tolerance. A remembered result must equal a fresh conversion
        // bit for bit, and the second read shows the remembered result stays the same.
        EXPECT_EQ (p.getHumanizedValue(), expected()) << step.what;
        EXPECT_EQ (p.getHumanizedValue(), expected()) << step.what << ", read again";
        EXPECT_EQ (p.getCurrentValue(), p.convertFrom0to1 (std::clamp (p.convertTo0to1 (p.get()) + p.getModulationAmount(), 0.0f, 1.0f))) << step.what;
    }
}

TEST (HumanizedValue, OffsetIsALockFreeRelaxedValue)
{
    auto p = makeLinear (0.0f, 1.0f, 0.5f);
    // A compile-time check that std::atomic<float> needs no lock on this platform.
    static_assert (std::atomic<float>::is_always_lock_free);
    p.humanizeOffset = 0.25f;
    // Assignment and implicit conversion are atomic store and load, so both reads see 0.25.
    const float read = p.humanizeOffset;
    EXPECT_EQ (read, 0.25f);
    EXPECT_EQ (p.humanizeOffset.load(), 0.25f);
}
} // namespace
