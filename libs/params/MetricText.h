#pragma once

#include <juce_core/juce_core.h>

namespace qlib::params
{
/**
 * A value written with a metric (SI) prefix, for circuit values in ohms and farads.
 *
 * The prefix is chosen by the magnitude of x, taking the first row whose bound it is
 * strictly below: 1e-12 " f", 1e-9 " p", 1e-6 " n", 1e-3 " μ", 1 " m", 1000 " ",
 * 1e6 " k", 1e9 " M", otherwise " G". The scaled number comes first, then the prefix
 * (which begins with a blank); the caller appends the unit.
 *
 * The scaling and the comparisons are done in single precision, like the value
 * itself: that is what makes 1000000 read "1 M" and not "0 M".
 * With numDecimals > 0 the number has exactly that many decimals (fixed notation);
 * with 0 it is cut toward zero to an integer. The float error of x is taken away first
 * (withoutFloatError): a value a float step below 47 nF shows "47 n".
 */
[[nodiscard]] juce::String metricToText (float x, int numDecimals);

/**
 * Reads text written with a metric prefix:
 * 1. the number is the longest leading run of "0123456789." (no sign, no blank);
 *    an empty run reads as 0;
 * 2. the rest of the text is searched for a prefix letter, tested in the order
 *    "G" 1e9, "M" 1e6, "k" or "K" 1e3, "m" 1e-3, "u" or "μ" 1e-6, "n" 1e-9,
 *    "p" 1e-12, "f" 1e-15; with none the factor is 1;
 * 3. the value is number × factor, in single precision.
 * So "4.7 kΩ" reads 4700, "4k7" reads 4000 and "-5" reads 0. A result that does
 * not fit a float reads as 0, like any text without a usable number.
 */
[[nodiscard]] float metricFromText (const juce::String& text);
} // namespace qlib::params
