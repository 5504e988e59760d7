/*
 * Turns resistances into metric text ending in the ohm symbol, with the decimal count chosen from
 * the value, and reads typed text back through the shared metric parse.
 */
#include "CircuitValueText.h"

#include <params/MetricText.h>

namespace quenz
{
juce::String ohmSymbol()
{
    return juce::String::fromUTF8 ("\xce\xa9");
}

juce::String resistorToText (float x)
{
    const int decimals = x <= 99000.0f ? 1 : 0;
    return qlib::params::metricToText (x, decimals) + ohmSymbol();
}

juce::String resistorToTextSingleKilo (float x)
{
    // A worked case: 4700 lies inside (999, 9900] and keeps one decimal, while 470 and 47000 get
    // none.
    const int decimals = (x > 999.0f && x <= 9900.0f) ? 1 : 0;
    return qlib::params::metricToText (x, decimals) + ohmSymbol();
}

juce::String resistorToTextNoDecimals (float x)
{
    return qlib::params::metricToText (x, 0) + ohmSymbol();
}

float parseMetric (const juce::String& text)
{
    return qlib::params::metricFromText (text);
}
} // namespace quenz
