#include "NumberText.h"

#include <cmath>
#include <limits>

namespace qlib::params
{
float finiteOrZero (float value) noexcept
{
    return std::isfinite (value) ? value : 0.0f;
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
