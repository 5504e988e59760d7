#pragma once

#include <juce_core/juce_core.h>

/**
 * Texts of parameters that stand for circuit elements: resistances in ohms shown with a
 * metric prefix ("53.8 kΩ", "1 MΩ"), read back with the metric parse.
 */
namespace quenz
{
/** "Ω" (U+03A9, not the ohm sign U+2126), built from UTF-8. */
[[nodiscard]] juce::String ohmSymbol();

/** Metric text with 1 decimal up to 99000 Ω, 0 decimals above (and for NaN); then "Ω". */
[[nodiscard]] juce::String resistorToText (float x);

/** Metric text with 1 decimal when 999 < x ≤ 9900, else 0 decimals; then "Ω". */
[[nodiscard]] juce::String resistorToTextSingleKilo (float x);

/** Metric text with 0 decimals; then "Ω". */
[[nodiscard]] juce::String resistorToTextNoDecimals (float x);

/** The metric parse ("4.7 kΩ" reads 4700, "2.2n" reads 2.2e-9, "-5" reads 0). */
[[nodiscard]] float parseMetric (const juce::String& text);
} // namespace quenz
