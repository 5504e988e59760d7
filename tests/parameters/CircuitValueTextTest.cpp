/*
 * Tests the text forms of circuit values and the parser that reads them back. A parameterised
 * table pins the exact strings of three resistor formats, including where decimals appear and that
 * digits are cut rather than rounded. The ohm test fixes the one character ohmSymbol returns, and
 * the parse test checks metric prefixes, odd inputs and that shown texts read back to their
 * values.
 */
#include "parameters/CircuitValueText.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace quenz;

// One row of the table: a label printed on failure, the formatter under test, its input and the
// expected text as UTF-8 bytes.
struct ResistorCase
{
    const char* conversion;
    std::function<juce::String (float)> toText;
    float value;
    const char* expectedUtf8;
};

class ResistorTextTable : public ::testing::TestWithParam<ResistorCase>
{
};

TEST_P (ResistorTextTable, MatchesTheDocumentedText)
{
    const auto& c = GetParam();
    EXPECT_EQ (c.toText (c.value), juce::String::fromUTF8 (c.expectedUtf8)) << c.conversion << " of " << c.value;
}

// The same two bytes that the ohm test expects from ohmSymbol, appended to every expected text.
#define OHM "\xce\xa9"

// Digits are cut, not rounded: 99999 Ω gives "99 k", 9999 Ω gives "9 k" in single-kilo form, and
// 999999 Ω gives "999 k" without decimals.
INSTANTIATE_TEST_SUITE_P (
    Examples,
    ResistorTextTable,
    ::testing::Values (
        ResistorCase { "resistor", resistorToText, 99000.0f, "99.0 k" OHM },
        ResistorCase { "resistor", resistorToText, 100000.0f, "100 k" OHM },
        ResistorCase { "resistor", resistorToText, 82000.0f, "82.0 k" OHM },
        ResistorCase { "resistor", resistorToText, 53800.0f, "53.8 k" OHM },
        ResistorCase { "resistor", resistorToText, 99001.0f, "99 k" OHM },
        ResistorCase { "resistor", resistorToText, 99500.0f, "99 k" OHM },
        ResistorCase { "resistor", resistorToText, 99999.0f, "99 k" OHM },
        ResistorCase { "resistor", resistorToText, 500010.0f, "500 k" OHM },
        ResistorCase { "resistor", resistorToText, 1000000.0f, "1 M" OHM },
        ResistorCase { "resistor, single kilo", resistorToTextSingleKilo, 880.0f, "880 " OHM },
        ResistorCase { "resistor, single kilo", resistorToTextSingleKilo, 999.0f, "999 " OHM },
        ResistorCase { "resistor, single kilo", resistorToTextSingleKilo, 999.5f, "999.5 " OHM },
        ResistorCase { "resistor, single kilo", resistorToTextSingleKilo, 1000.0f, "1.0 k" OHM },
        ResistorCase { "resistor, single kilo", resistorToTextSingleKilo, 2200.0f, "2.2 k" OHM },
        ResistorCase { "resistor, single kilo", resistorToTextSingleKilo, 9900.0f, "9.9 k" OHM },
        ResistorCase { "resistor, single kilo", resistorToTextSingleKilo, 9950.0f, "9 k" OHM },
        ResistorCase { "resistor, single kilo", resistorToTextSingleKilo, 9999.0f, "9 k" OHM },
        ResistorCase { "resistor, single kilo", resistorToTextSingleKilo, 10000.0f, "10 k" OHM },
        ResistorCase { "resistor, no decimals", resistorToTextNoDecimals, 80000.0f, "80 k" OHM },
        ResistorCase { "resistor, no decimals", resistorToTextNoDecimals, 500000.0f, "500 k" OHM },
        ResistorCase { "resistor, no decimals", resistorToTextNoDecimals, 1000000.0f, "1 M" OHM },
        ResistorCase { "resistor, no decimals", resistorToTextNoDecimals, 999999.0f, "999 k" OHM }));

TEST (CircuitValueText, OhmIsGreekCapitalOmega)
{
    const auto ohm = ohmSymbol();
    ASSERT_EQ (ohm.length(), 1);
    EXPECT_EQ (ohm[0], static_cast<juce::juce_wchar> (0x03a9));
    // The ohm must be the Greek letter, not the separate ohm-sign code point, which looks the
    // same.
    EXPECT_NE (ohm[0], static_cast<juce::juce_wchar> (0x2126));
    EXPECT_STREQ (ohm.toRawUTF8(), "\xce\xa9");
}

TEST (CircuitValueText, MetricParseReadsWhatTheTextsShow)
{
    EXPECT_FLOAT_EQ (parseMetric ("4.7 k"), 4700.0f);
    EXPECT_FLOAT_EQ (parseMetric (juce::String::fromUTF8 ("4.7 k" OHM)), 4700.0f);
    // Reading stops after the prefix, so "4k7" is 4000 and not 4700.
    EXPECT_FLOAT_EQ (parseMetric ("4k7"), 4000.0f);
    EXPECT_FLOAT_EQ (parseMetric ("2.2n"), 2.2e-9f);
    EXPECT_FLOAT_EQ (parseMetric (juce::String::fromUTF8 ("1 M" OHM)), 1000000.0f);
    // Case picks the prefix: "M" is mega and "m" is milli.
    EXPECT_FLOAT_EQ (parseMetric (juce::String::fromUTF8 ("1 m" OHM)), 0.001f);
    // A negative input reads as 0.
    EXPECT_FLOAT_EQ (parseMetric ("-5"), 0.0f);
    EXPECT_FLOAT_EQ (parseMetric ("880"), 880.0f);

    // a shown text reads back to the value it shows
    for (float value : { 53800.0f, 82000.0f, 4700.0f, 880.0f })
        EXPECT_FLOAT_EQ (parseMetric (resistorToText (value)), value) << value;
}
} // namespace
