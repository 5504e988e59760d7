/*
 * Guards parameter text against float artefacts: finiteOrZero and readLeadingNumber turn
 * non-finite or oversized numbers into 0, withoutFloatError snaps a value lying near a
 * six-significant-digit decimal onto it, and cutTowardZero truncates but keeps near-whole values
 * whole.
 */
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qlib::params
{
float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
}

float withoutFloatError (float value, float fullScale) noexcept
{
    if (value == 0.0f || ! std::isfinite (value))
        return value;

    const auto v = static_cast<double> (value);
    const auto magnitude = std::max (std::abs (v), static_cast<double> (fullScale));
    // For 60.999996, m is 60.999996 and the scale is 10^4; rounding gives 61, whose gap of 4e-6 is
    // within 6.1e-5, so 61 is returned.
    const auto scale = std::pow (10.0, 5.0 - std::floor (std::log10 (magnitude)));
    const auto decimal = std::round (v * scale) / scale;
    return std::abs (decimal - v) <= 1.0e-6 * magnitude ? static_cast<float> (decimal) : value;
}

float cutTowardZero (float value) noexcept
{
    const auto whole = std::round (value);
    // At 58.999996 the tolerance is about 1.4e-5, so the value rounds to 59 instead of truncating
    // to 58.
    const auto tolerance = 2.0f * std::numeric_limits<float>::epsilon() * std::abs (value);
    return std::abs (value - whole) <= tolerance ? whole : std::trunc (value);
}

float readLeadingNumber (const juce::String& text) noexcept
{
    const auto number = text.getDoubleValue();

    // Range-check in double first: converting a double beyond the float range to float is undefined.
    if (! std::isfinite (number) || std::abs (number) > static_cast<double> (std::numeric_limits<float>::max()))
        return 0.0f;

    return static_cast<float> (number);
}
} // namespace qlib::params
