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
} // namespace qlib::params
