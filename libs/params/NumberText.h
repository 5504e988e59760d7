#pragma once

#include <juce_core/juce_core.h>

namespace qlib::params
{
/**
 * The leading decimal number of a text, read the way juce::String reads a float
 * (leading blanks and a sign allowed, 0 when the text starts with no number).
 *
 * JUCE also reads "nan" and "inf", and a long enough run of digits overflows a
 * float; both would put a non-finite value into a parameter, which every
 * consumer (smoothing, filters, the state file) is unprepared for. Such text
 * counts as text without a number, so it reads as 0.
 */
[[nodiscard]] float readLeadingNumber (const juce::String& text) noexcept;

/** value, or 0 when value is NaN or infinite. */
[[nodiscard]] float finiteOrZero (float value) noexcept;

/**
 * value with its float error taken away, for texts that compare it with limits and cut its
 * digits. Typed as "61 Hz", a value comes back from a host's normalised form a float step
 * below 61 and, cut toward zero, would read "60 Hz".
 *
 * With m = max(|value|, fullScale), a value within 1e-6 × m of a multiple of 10^(k - 5), the
 * sixth significant digit of m, is taken as that multiple; any other value, and a non-finite
 * one, stays as it is. fullScale is for values whose error is relative to a fixed scale
 * rather than to themselves (a bipolar percentage near 0: 1).
 */
[[nodiscard]] float withoutFloatError (float value, float fullScale = 0.0f) noexcept;

/**
 * int(value), cut toward zero, for a value that withoutFloatError has cleaned and one float
 * product has scaled: a value within two float steps of a whole number is that number (0.59f ×
 * 100 is 58.999996 in single precision).
 */
[[nodiscard]] float cutTowardZero (float value) noexcept;
} // namespace qlib::params
