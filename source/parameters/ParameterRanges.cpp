/*
 * Builds the float ranges that parameter definitions use: linear, skewed by a stored factor, or
 * skewed so that a chosen centre sits at normalised 0.5. All have interval 0 and no symmetric
 * skew.
 */
#include "ParameterRanges.h"

#include <cmath>

namespace quenz
{
float skewForCentre (float start, float end, float centre) noexcept
{
    const float proportion = (centre - start) / (end - start);
    // Solves 0.5^(1/skew) = proportion for the skew. For example, 0 to 1 with centre 0.25 gives ln
    // 0.5 / ln 0.25 = 0.5.
    return std::log (0.5f) / std::log (proportion);
}

juce::NormalisableRange<float> createCentredRange (float start, float end, float centre)
{
    return createSkewedRange (start, end, skewForCentre (start, end, centre));
}

juce::NormalisableRange<float> createSkewedRange (float start, float end, float skew)
{
    return { start, end, 0.0f, skew, false };
}

juce::NormalisableRange<float> createLinearRange (float start, float end)
{
    return { start, end, 0.0f, 1.0f, false };
}
} // namespace quenz
