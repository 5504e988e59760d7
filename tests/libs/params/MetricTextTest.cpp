/*
 * Tests the metric prefix text functions. metricToText picks the prefix row whose lower bound the
 * magnitude reaches. It scales in float, cuts the number to the given decimals toward zero and
 * writes the number, a space, then the prefix. metricFromText reads a leading run of digits and
 * dots and ignores the rest. It multiplies by the factor of the first prefix letter found in its
 * own test order, and reads bad or out-of-range input as 0.
 */
#include <params/MetricText.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using qlib::params::metricFromText;
using qlib::params::metricToText;

// The expected strings are written as UTF-8 bytes and decoded here, so the comparison is between
// two juce::String values.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

struct MetricTextCase
{
    float value;
    int decimals;
    const char* expectedUtf8;
};

class MetricTextTable : public ::testing::TestWithParam<MetricTextCase>
{
};

TEST_P (MetricTextTable, WritesScaledNumberThenPrefix)
{
    const auto& c = GetParam();
    // The stream output names the value and decimals of a failing row.
    EXPECT_EQ (metricToText (c.value, c.decimals), utf8 (c.expectedUtf8)) << "value " << c.value << ", " << c.decimals << " decimals";
}

// The zero row shows that a magnitude below every bound takes the smallest prefix.
INSTANTIATE_TEST_SUITE_P (
    Rows,
    MetricTextTable,
    ::testing::Values (
        // one value in each row of the prefix table
        MetricTextCase { 5.0e-13f, 1, "500.0 f" },
        MetricTextCase { 5.0e-10f, 1, "500.0 p" },
        MetricTextCase { 4.7e-8f, 0, "47 n" },
        MetricTextCase { 2.2e-6f, 1, "2.2 \xce\xbc" },
        MetricTextCase { 0.0033f, 1, "3.3 m" },
        MetricTextCase { 880.0f, 0, "880 " },
        MetricTextCase { 53800.0f, 1, "53.8 k" },
        MetricTextCase { 1000000.0f, 0, "1 M" },
        MetricTextCase { 2.0e9f, 1, "2.0 G" },
        // bounds are exclusive: a magnitude equal to a bound takes the next row
        MetricTextCase { 1000.0f, 1, "1.0 k" },
        MetricTextCase { 1.0f, 0, "1 " },
        // 0 decimals cut toward zero, never round
        MetricTextCase { 99999.0f, 0, "99 k" },
        MetricTextCase { 1999.0f, 0, "1 k" },
        MetricTextCase { -1500.0f, 0, "-1 k" },
        // decimals keep trailing zeros
        MetricTextCase { 4.7e-9f, 2, "4.70 n" },
        MetricTextCase { 9.0e-9f, 2, "9.00 n" },
        MetricTextCase { 0.0f, 0, "0 f" }));

TEST (MetricText, ScalesInSinglePrecision)
{
    // 1e6 × 1e-6 is a hair below 1 in double precision (1e-6f is below 1e-6), exactly 1 in float.
    EXPECT_EQ (metricToText (1000000.0f, 0), utf8 ("1 M"));
    // 0.000000047f scaled in float gives exactly 47, not 46 after truncation.
    EXPECT_EQ (metricToText (0.000000047f, 0), utf8 ("47 n"));
}

TEST (MetricText, MicroIsGreekMu)
{
    const auto text = metricToText (5.0e-6f, 0);
    // The micro row must use code point 0x03bc and must not use 0x00b5.
    EXPECT_TRUE (text.containsChar (static_cast<juce::juce_wchar> (0x03bc)));
    EXPECT_FALSE (text.containsChar (static_cast<juce::juce_wchar> (0x00b5)));
}

struct MetricParseCase
{
    const char* textUtf8;
    float expected;
};

class MetricParseTable : public ::testing::TestWithParam<MetricParseCase>
{
};

TEST_P (MetricParseTable, ReadsLeadingRunTimesPrefixFactor)
{
    const auto& c = GetParam();
    // FLOAT_EQ allows a few units in the last place, because the parsed number is scaled by a
    // power of ten.
    EXPECT_FLOAT_EQ (metricFromText (utf8 (c.textUtf8)), c.expected) << "text \"" << c.textUtf8 << "\"";
}

// "4k7" reads 4 and then the k, so the digits after the letter are lost. "12 F" matches no prefix
// letter and keeps 12, while "K" counts as kilo.
INSTANTIATE_TEST_SUITE_P (
    Examples,
    MetricParseTable,
    ::testing::Values (
        MetricParseCase { "53.8k", 53800.0f },
        MetricParseCase { "53.8 k\xce\xa9", 53800.0f },
        MetricParseCase { "4.7 k", 4700.0f },
        MetricParseCase { "4.7 k\xce\xa9", 4700.0f },
        MetricParseCase { "4.7 K", 4700.0f },
        MetricParseCase { "4k7", 4000.0f },
        MetricParseCase { "47n", 0.000000047f },
        MetricParseCase { "2.2n", 2.2e-9f },
        MetricParseCase { "2.2nF", 2.2e-9f },
        MetricParseCase { "1 M\xce\xa9", 1000000.0f },
        MetricParseCase { "1 m\xce\xa9", 0.001f },
        MetricParseCase { "3 G", 3.0e9f },
        MetricParseCase { "5u", 5.0e-6f },
        MetricParseCase { "5 \xce\xbc", 5.0e-6f },
        MetricParseCase { "7p", 7.0e-12f },
        MetricParseCase { "7 fF", 7.0e-15f },
        MetricParseCase { "880", 880.0f },
        MetricParseCase { "880 \xce\xa9", 880.0f },
        MetricParseCase { "12 F", 12.0f },
        // no sign and no leading blank: the number ends at once
        MetricParseCase { "-5", 0.0f },
        MetricParseCase { "+5", 0.0f },
        MetricParseCase { " 53.8k", 0.0f },
        MetricParseCase { "", 0.0f },
        MetricParseCase { ".", 0.0f },
        MetricParseCase { "k", 0.0f },
        // "G" is tested before "m": the first matching letter in test order wins, not the first in the text
        MetricParseCase { "2 mG", 2.0e9f }));

TEST (MetricParse, ResultsBeyondFloatRangeReadAsNoNumber)
{
    // Sixty nines lie beyond float range, so the result is 0.
    const juce::String hugeDigits = juce::String::repeatedString ("9", 60);
    EXPECT_EQ (metricFromText (hugeDigits), 0.0f);
    // 3.4e38 is within range, but times 1e9 it overflows and reads as 0.
    EXPECT_EQ (metricFromText ("340000000000000000000000000000000000000 G"), 0.0f);
    // Neither text begins with a digit, so neither parses as NaN or infinity.
    EXPECT_TRUE (std::isfinite (metricFromText ("nan")));
    EXPECT_TRUE (std::isfinite (metricFromText ("inf")));
}
} // namespace
