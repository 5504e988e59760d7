/*
 * Checks the parameter text conversions against fixed tables, where each row names a conversion,
 * the function, an input and the exact string or number expected. One parameterised suite formats
 * values to text and a second parses text to values. Separate tests cover percent arithmetic in
 * single precision, non-finite or overflowing input that must read as zero, and integer parsing
 * that saturates. The rows pin the boundaries where a format changes, such as the -inf floor, the
 * switch to kilohertz and the tenth of a millisecond.
 */
#include "parameters/ParamTextConversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
using namespace quenz;

// One formatting row. conversion is only a label printed when the row fails, since the function
// column cannot be printed.
struct TextCase
{
    const char* conversion;
    // Held as std::function so that free functions and lambdas that fix an extra argument, like
    // mixerGain36, fit in one column.
    std::function<juce::String (float)> toText;
    float value;
    const char* expected;
};

class ValueToTextTable : public ::testing::TestWithParam<TextCase>
{
};

TEST_P (ValueToTextTable, MatchesTheDocumentedText)
{
    const auto& c = GetParam();
    // Streaming the label and the input names the failing row in the message.
    EXPECT_EQ (c.toText (c.value), c.expected) << c.conversion << " of " << c.value;
}

// Fixes the floor at -36 dB. The rows expect -36 and anything below it to read "-inf", magnitudes
// under 10 to keep one decimal (-9.5 gives "-9.5dB"), and larger ones to drop the fraction toward
// zero (-35.9 gives "-35dB").
const auto mixerGain36 = [] (float x) { return mixerGainToText (x, -36.0f); };

// The rows also set where each format switches. Fine frequency turns to two-decimal kHz at exactly
// 1000, while plain frequency does so only above 1000 (1000.5 gives "1.0 kHz"). Fine time shows
// seconds from 100 ms, and zero reads "0 ms" there but ".00 ms" in plain time. Integers round
// halves to even, so 2.5 gives 2 and -2.5 gives -2.
INSTANTIATE_TEST_SUITE_P (
    Examples,
    ValueToTextTable,
    ::testing::Values (
        TextCase { "mixer gain", mixerGain36, -36.0f, "-inf" },
        TextCase { "mixer gain", mixerGain36, -48.0f, "-inf" },
        TextCase { "mixer gain", mixerGain36, -35.9f, "-35dB" },
        TextCase { "mixer gain", mixerGain36, -9.5f, "-9.5dB" },
        TextCase { "mixer gain", mixerGain36, 0.0f, "0.0dB" },
        TextCase { "mixer gain", mixerGain36, 12.0f, "12dB" },
        TextCase { "gain", gainToText, 10.0f, "10dB" },
        TextCase { "gain", gainToText, 9.96f, "10.0dB" }, // one decimal rounds, the whole-dB form cuts
        TextCase { "gain", gainToText, -10.7f, "-10dB" },
        TextCase { "fine gain", tweakGainToText, 6.0f, "6.0 dB" },
        TextCase { "fine gain", tweakGainToText, 12.0f, "12.0 dB" },
        TextCase { "fine frequency", tweakFreqToText, 999.9f, "999 Hz" },
        TextCase { "fine frequency", tweakFreqToText, 1000.0f, "1.00k" },
        TextCase { "fine frequency", tweakFreqToText, 1500.0f, "1.50k" },
        TextCase { "fine frequency", tweakFreqToText, 20000.0f, "20.00k" },
        TextCase { "frequency", freqToText, 1000.0f, "1000 Hz" },
        TextCase { "frequency", freqToText, 1000.5f, "1.0 kHz" },
        TextCase { "frequency", freqToText, 440.9f, "440 Hz" },
        TextCase { "frequency", freqToText, 12345.0f, "12.3 kHz" },
        TextCase { "fine time", tweakTimeMsToText, 0.0f, "0 ms" },
        TextCase { "time", timeMsToText, 0.0f, ".00 ms" },
        TextCase { "fine time", tweakTimeMsToText, 0.05f, ".05 ms" },
        TextCase { "fine time", tweakTimeMsToText, 0.099f, ".09 ms" },
        // up to 0.1 ms the hundredths get a leading 0: 0.0995 ms must not read ".9 ms"
        TextCase { "fine time", tweakTimeMsToText, 0.0995f, ".09 ms" },
        TextCase { "time", timeMsToText, 0.0999f, ".09 ms" },
        TextCase { "fine time", tweakTimeMsToText, 0.1f, ".10 ms" },
        TextCase { "fine time", tweakTimeMsToText, 0.5f, ".50 ms" },
        TextCase { "fine time", tweakTimeMsToText, 0.99f, ".99 ms" },
        TextCase { "fine time", tweakTimeMsToText, 1.5f, "1.5 ms" },
        TextCase { "fine time", tweakTimeMsToText, 45.7f, "45 ms" },
        TextCase { "fine time", tweakTimeMsToText, 100.0f, "0.10 s" },
        TextCase { "time", timeMsToText, 850.0f, "0.85 s" },
        TextCase { "percent", percentToText, 0.415f, "41%" },
        TextCase { "percent", percentToText, -1.0f, "-100%" },
        TextCase { "percent", percentToText, -0.004f, "0%" },
        TextCase { "ratio", ratioToText, 4.0f, "4.0 : 1" },
        TextCase { "two decimals", formatTwoDecimals, 0.25f, "0.25" },
        TextCase { "two decimals", formatTwoDecimals, 0.6f, "0.60" },
        TextCase { "three decimals", formatThreeDecimals, 0.2f, "0.200" },
        TextCase { "three decimals", formatThreeDecimals, 0.985f, "0.985" },
        TextCase { "three decimals", formatThreeDecimals, 1.1f, "1.100" },
        TextCase { "integer", integerToText, 5.0f, "5" },
        TextCase { "integer", integerToText, 4.6f, "5" },
        TextCase { "integer", integerToText, 2.5f, "2" }, // halves go to the even neighbour
        TextCase { "integer", integerToText, 3.5f, "4" },
        TextCase { "integer", integerToText, -2.5f, "-2" },
        TextCase { "integer", integerToText, -2.6f, "-3" }));

TEST (PercentText, IsComputedInSinglePrecision)
{
    // In double precision 0.41f × 100 is 40.99999964 and would show 40%.
    EXPECT_EQ (percentToText (0.41f), "41%");
    // The same single-precision step gives 65 for 0.65, and 1.2 gives 120, with no clamp at 100
    // per cent.
    EXPECT_EQ (percentToText (0.65f), "65%");
    EXPECT_EQ (percentToText (1.2f), "120%");
}

// One parsing row. The expected value is compared with EXPECT_FLOAT_EQ, so it must agree within a
// few float ulps rather than exactly.
struct ParseCase
{
    const char* conversion;
    std::function<float (const juce::String&)> parse;
    const char* text;
    float expected;
};

class TextToValueTable : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (TextToValueTable, ReadsTheDocumentedValue)
{
    const auto& c = GetParam();
    EXPECT_FLOAT_EQ (c.parse (c.text), c.expected) << c.conversion << " of \"" << c.text << "\"";
}

// Units are matched by spelling: "2 kHz", "2 khz" and "2k" scale by 1000 but "2KHZ" reads as 2.
// Likewise "1.5 S" is seconds while "1.5s" without a space stays 1.5 ms. Text that does not start
// with a number gives 0. parseInteger skips leading spaces, takes a sign, stops at the first
// non-digit and truncates "3.9" to 3, but a space after the sign ("- 3") gives 0.
INSTANTIATE_TEST_SUITE_P (
    Examples,
    TextToValueTable,
    ::testing::Values (
        ParseCase { "percent", parsePercent, "50", 0.5f },
        ParseCase { "percent", parsePercent, "-25%", -0.25f },
        ParseCase { "frequency", parseFrequency, "2k", 2000.0f },
        ParseCase { "frequency", parseFrequency, "2 kHz", 2000.0f },
        ParseCase { "frequency", parseFrequency, "2 khz", 2000.0f },
        ParseCase { "frequency", parseFrequency, "2KHZ", 2.0f },
        ParseCase { "frequency", parseFrequency, "1.5k", 1500.0f },
        ParseCase { "frequency", parseFrequency, "440 Hz", 440.0f },
        ParseCase { "time", parseTimeMs, "1.5 s", 1500.0f },
        ParseCase { "time", parseTimeMs, "1.5 S", 1500.0f },
        ParseCase { "time", parseTimeMs, "2 seconds", 2000.0f },
        ParseCase { "time", parseTimeMs, "2 Seconds", 2000.0f },
        ParseCase { "time", parseTimeMs, "1.5s", 1.5f },
        ParseCase { "time", parseTimeMs, "45 ms", 45.0f },
        ParseCase { "number", parseNumber, "-9.5dB", -9.5f },
        ParseCase { "number", parseNumber, "  3.25", 3.25f },
        ParseCase { "number", parseNumber, "abc", 0.0f },
        ParseCase { "number", parseNumber, "", 0.0f },
        ParseCase { "integer", parseInteger, "  -12abc", -12.0f },
        ParseCase { "integer", parseInteger, "+7", 7.0f },
        ParseCase { "integer", parseInteger, "3.9", 3.0f },
        ParseCase { "integer", parseInteger, "x3", 0.0f },
        ParseCase { "integer", parseInteger, "- 3", 0.0f }));

TEST (Parses, TextWithANonFiniteNumberCountsAsNoNumber)
{
    // juce::String reads "nan" and "inf", and 1e99 overflows a float; none may reach a parameter.
    for (const char* text : { "nan", "-nan", "inf", "-inf", "INF", "1e99", "-1e39" })
    {
        // Each parser is checked on its own, since percent, frequency and time each scale the
        // number they read, as the table rows show.
        EXPECT_EQ (parseNumber (text), 0.0f) << text;
        EXPECT_EQ (parsePercent (text), 0.0f) << text;
        EXPECT_EQ (parseFrequency (text), 0.0f) << text;
        EXPECT_EQ (parseTimeMs (text), 0.0f) << text;
    }
    // the unit's factor can overflow a number that was still finite
    EXPECT_EQ (parseFrequency ("3e38k"), 0.0f);
    // 3e38 is a finite float, but times 1000 it passes the float maximum of about 3.4e38. Both the
    // "k" and the " s" factor are 1000, as the 2k and 1.5 s rows show.
    EXPECT_EQ (parseTimeMs ("3e38 s"), 0.0f);
}

TEST (Parses, HugeIntegersSaturateInsteadOfOverflowing)
{
    // ±9.223372e18 is the 64-bit signed limit as a float. Longer digit strings clamp there instead
    // of wrapping, and the exact minimum -9223372036854775808 reads as itself.
    EXPECT_FLOAT_EQ (parseInteger ("99999999999999999999999"), 9.223372e18f);
    EXPECT_FLOAT_EQ (parseInteger ("-99999999999999999999999"), -9.223372e18f);
    EXPECT_FLOAT_EQ (parseInteger ("-9223372036854775808"), -9.223372e18f);
}
} // namespace
