#pragma once

#include <juce_core/juce_core.h>

/**
 * The value-to-text and text-to-value conversions of the float parameter kinds, as plain
 * functions so that definitions can pass them as function pointers.
 *
 * Conventions: "int(x)" cuts toward zero; "n decimals" is fixed notation with trailing zeros
 * kept; arithmetic on the value (x × 100, x / 1000) is done in single precision, like the
 * value itself, so 0.41 shows "41%" and not "40%". Texts that cut digits or compare with
 * limits first take away the float error a host's normalised form adds (withoutFloatError in
 * params/NumberText.h), so that typing a shown text back shows it again: a value a float step
 * below 61 shows "61 Hz".
 *
 * The parses read the text's leading number the way juce::String reads a float (blanks and
 * a sign allowed; 0 when there is no number). Text whose number is not finite ("nan",
 * "inf", 1e99) counts as text without a number, so no parameter is ever set to NaN or
 * infinity by typing.
 */
namespace quenz
{
/** Frequency: x ≤ 1000: int(x) + " Hz"; above: x / 1000 with 1 decimal + " kHz". */
[[nodiscard]] juce::String freqToText (float x);

/** Fine frequency: x < 1000: int(x) + " Hz"; from 1000 up: x / 1000 with 2 decimals + "k". */
[[nodiscard]] juce::String tweakFreqToText (float x);

/** Gain: |x| ≥ 10: int(x) + "dB"; else x with 1 decimal + "dB". */
[[nodiscard]] juce::String gainToText (float x);

/** Fine gain: x with 1 decimal + " dB". */
[[nodiscard]] juce::String tweakGainToText (float x);

/** Mixer gain: x ≤ minusInfinityDb: "-inf"; else as gainToText. */
[[nodiscard]] juce::String mixerGainToText (float x, float minusInfinityDb);

/**
 * Time in ms, first match wins: x < 0.1: ".0" + int(x × 100) + " ms"; x ≤ 0.99:
 * "." + int(x × 100) + " ms"; x < 10: 1 decimal + " ms"; x < 100: int(x) + " ms";
 * otherwise x / 1000 with 2 decimals + " s".
 */
[[nodiscard]] juce::String timeMsToText (float x);

/** Fine time: exactly 0 gives "0 ms", anything else as timeMsToText. */
[[nodiscard]] juce::String tweakTimeMsToText (float x);

/** Ratio: x with 1 decimal + " : 1". */
[[nodiscard]] juce::String ratioToText (float x);

/** Percent: int(x × 100) + "%". */
[[nodiscard]] juce::String percentToText (float x);

/** x with exactly two decimals, no unit. */
[[nodiscard]] juce::String formatTwoDecimals (float x);

/** x with exactly three decimals, no unit. */
[[nodiscard]] juce::String formatThreeDecimals (float x);

/** The nearest integer to x, halves going to the even neighbour, as decimal digits. */
[[nodiscard]] juce::String integerToText (float x);

/** Number parse: the text's leading number. */
[[nodiscard]] float parseNumber (const juce::String& text);

/** Frequency parse: the number, × 1000 when the text's last character is 'k' or it ends in "kHz" or "khz". */
[[nodiscard]] float parseFrequency (const juce::String& text);

/** Time parse: the number, × 1000 when the text ends in " s", " S", " seconds" or " Seconds". */
[[nodiscard]] float parseTimeMs (const juce::String& text);

/** Percent parse: the number divided by 100. */
[[nodiscard]] float parsePercent (const juce::String& text);

/**
 * The text's leading decimal integer, as the C library's atol reads it (leading blanks,
 * an optional sign, digits up to the first other character; 0 without digits), as a float.
 * Unlike atol, a number beyond the 64-bit range saturates instead of being undefined.
 */
[[nodiscard]] float parseInteger (const juce::String& text);
} // namespace quenz
