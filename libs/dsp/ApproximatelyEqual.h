#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace qlib::dsp
{
/**
 * Whether two values are equal within the type's own precision: both finite and their difference
 * at most the smallest normal value (so tiny values around zero compare equal) or at most one
 * epsilon times the larger magnitude. A non-finite operand is equal only to an identical value
 * (NaN therefore never is).
 *
 * This is the rule smoothers use to decide whether a new target starts a new ramp. JUCE 7's own
 * approximatelyEqual compares against an absolute epsilon only, which treats every small gain as
 * equal to zero and every large frequency as different from itself plus one ulp.
 */
template <typename FloatType>
[[nodiscard]] bool approximatelyEqual (FloatType a, FloatType b) noexcept
{
    if (! (std::isfinite (a) && std::isfinite (b)))
        return a == b;

    const auto difference = std::abs (a - b);
    return difference <= std::numeric_limits<FloatType>::min()
           || difference <= std::numeric_limits<FloatType>::epsilon() * std::max (std::abs (a), std::abs (b));
}
} // namespace qlib::dsp
