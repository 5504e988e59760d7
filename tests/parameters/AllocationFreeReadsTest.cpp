// The audio thread reads every parameter through getHumanizedValue (and the smoothed values
// through getCurrentValue) hundreds of times per block: neither may allocate.
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParameterRanges.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (AllocationFreeReads, HumanizedAndCurrentValuesAllocateNothing)
{
    // Without allocation counting the guard would always report zero, so the test is skipped
    // rather than passing for nothing.
    if (! quenz::test::AllocationGuard::isCounting())
        GTEST_SKIP() << "allocations are not counted in this build";

    quenz::TweakFreqParameter cutoff { { "cutoff", 10000 }, "cutoff", quenz::createCentredRange (20.0f, 20000.0f, 1000.0f), 500.0f };
    quenz::PercentParameter amount { { "amount", 10000 }, "amount", 0.5f, true };
    cutoff.applyMonophonicModulation (0.1);

    float sum = 0.0f;
    {
        // Only allocations made while the guard is in scope are counted.
        const quenz::test::AllocationGuard guard;
        for (int i = 0; i < 1000; ++i)
        {
            // The offsets sweep -1.0 to 1.0 for cutoff and -0.6 to 0.6 for amount, so the reads
            // run over many humanized values.
            cutoff.humanizeOffset = static_cast<float> (i % 21 - 10) * 0.1f;
            amount.humanizeOffset = static_cast<float> (i % 7 - 3) * 0.2f;
            sum += cutoff.getHumanizedValue() + amount.getHumanizedValue();
            sum += cutoff.getCurrentValue() + amount.getCurrentValue();
        }
        EXPECT_EQ (guard.getNumAllocations(), 0u);
    }
    // The sum gives the reads an observable result, and it must stay finite.
    EXPECT_TRUE (std::isfinite (sum));
}

// Proves the guard sees a real allocation, so the zero count in the test above is meaningful.
TEST (AllocationFreeReads, TheGuardWouldSeeAnAllocation)
{
    if (! quenz::test::AllocationGuard::isCounting())
        GTEST_SKIP() << "allocations are not counted in this build";

    const quenz::test::AllocationGuard guard { false };
    quenz::PercentParameter amount { { "amount", 10000 }, "amount", 0.5f };
    EXPECT_GT (guard.getNumAllocations(), 0u); // constructing a parameter does allocate
}
} // namespace
