#pragma once

#include <juce_core/juce_core.h>

namespace quenz
{
/**
 * The skew that puts centre at the middle of the control:
 * ln(0.5) / ln((centre - start) / (end - start)), in single precision. Definitions that
 * store a skew as a constant store this value; ranges that compute it at construction
 * (the effect filters' cutoffs) call this.
 */
[[nodiscard]] float skewForCentre (float start, float end, float centre) noexcept;

/** start to end, interval 0, skewed so that normalised 0.5 maps to centre; no symmetric skew. */
[[nodiscard]] juce::NormalisableRange<float> createCentredRange (float start, float end, float centre);

/** start to end, interval 0, with the given stored skew; no symmetric skew. */
[[nodiscard]] juce::NormalisableRange<float> createSkewedRange (float start, float end, float skew);

/** start to end, interval 0, skew 1. */
[[nodiscard]] juce::NormalisableRange<float> createLinearRange (float start, float end);
} // namespace quenz
