#include "ParamTextConversions.h"

#include <params/NumberText.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace quenz
{
namespace
{
    /** Decimal digits of an integral float, with "-" when negative; saturates far outside the 64-bit range. */
    juce::String integralText (float integral)
    {
        constexpr float limit = 9.2e18f; // below 2^63
        if (std::isnan (integral))
            return "0";
        if (integral >= limit)
            return juce::String (std::numeric_limits<juce::int64>::max());
        if (integral <= -limit)
            return juce::String (std::numeric_limits<juce::int64>::min());
        return juce::String (static_cast<juce::int64> (integral));
    }

    /** int(x) of a cleaned value: cut toward zero. */
    juce::String truncatedText (float x)
    {
        return integralText (qlib::params::cutTowardZero (x));
    }

    /** The value a text is made from: without the float error a host's normalised form adds. */
    float clean (float x, float fullScale = 0.0f) { return qlib::params::withoutFloatError (x, fullScale); }

    juce::String withDecimals (float x, int numDecimals)
    {
        return juce::String (static_cast<double> (x), numDecimals, false);
    }

    bool isBlank (juce::juce_wchar c) noexcept
    {
        // The C locale's isspace set.
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }
} // namespace

juce::String freqToText (float raw)
{
    const auto x = clean (raw);
    if (x <= 1000.0f)
        return truncatedText (x) + " Hz";
    return withDecimals (x / 1000.0f, 1) + " kHz";
}

juce::String tweakFreqToText (float raw)
{
    const auto x = clean (raw);
    if (x < 1000.0f)
        return truncatedText (x) + " Hz";
    return withDecimals (x / 1000.0f, 2) + "k";
}

juce::String gainToText (float raw)
{
    const auto x = clean (raw);
    if (std::abs (x) >= 10.0f)
        return truncatedText (x) + "dB";
    return withDecimals (x, 1) + "dB";
}

juce::String tweakGainToText (float x)
{
    return withDecimals (x, 1) + " dB";
}

juce::String mixerGainToText (float raw, float minusInfinityDb)
{
    const auto x = clean (raw);
    if (x <= minusInfinityDb)
        return "-inf";
    return gainToText (x);
}

juce::String timeMsToText (float raw)
{
    const auto x = clean (raw);
    if (x < 0.1f)
        return ".0" + truncatedText (x * 100.0f) + " ms";
    if (x <= 0.99f)
        return "." + truncatedText (x * 100.0f) + " ms";
    if (x < 10.0f)
        return withDecimals (x, 1) + " ms";
    if (x < 100.0f)
        return truncatedText (x) + " ms";
    return withDecimals (x / 1000.0f, 2) + " s";
}

juce::String tweakTimeMsToText (float x)
{
    if (x == 0.0f)
        return "0 ms";
    return timeMsToText (x);
}

juce::String ratioToText (float x)
{
    return withDecimals (x, 1) + " : 1";
}

juce::String percentToText (float raw)
{
    // Percentages live on a unit range: their float error is relative to it, not to the value
    // (a bipolar -1 % comes back from the host as -0.99998 %).
    const auto x = clean (raw, 1.0f);
    return truncatedText (x * 100.0f) + "%";
}

juce::String formatTwoDecimals (float x)
{
    return withDecimals (x, 2);
}

juce::String formatThreeDecimals (float x)
{
    return withDecimals (x, 3);
}

juce::String integerToText (float x)
{
    // nearbyint rounds halves to even under the default rounding mode.
    return integralText (std::nearbyint (x));
}

float parseNumber (const juce::String& text)
{
    return qlib::params::readLeadingNumber (text);
}

float parseFrequency (const juce::String& text)
{
    const auto number = qlib::params::readLeadingNumber (text);
    if (text.getLastCharacter() == 'k' || text.endsWith ("kHz") || text.endsWith ("khz"))
        return qlib::params::finiteOrZero (number * 1000.0f);
    return number;
}

float parseTimeMs (const juce::String& text)
{
    const auto number = qlib::params::readLeadingNumber (text);
    if (text.endsWith (" s") || text.endsWith (" S") || text.endsWith (" seconds") || text.endsWith (" Seconds"))
        return qlib::params::finiteOrZero (number * 1000.0f);
    return number;
}

float parsePercent (const juce::String& text)
{
    return qlib::params::readLeadingNumber (text) / 100.0f;
}

float parseInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (isBlank (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }

    // Accumulate as a negative number so that the 64-bit minimum is reachable.
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = static_cast<std::int64_t> (*p - '0');
        if (value < (lowest + digit) / 10)
        {
            value = lowest;
            while (*p >= '0' && *p <= '9')
                ++p;
            break;
        }
        value = value * 10 - digit;
    }

    if (negative)
        return static_cast<float> (value);
    return value == lowest ? static_cast<float> (std::numeric_limits<std::int64_t>::max())
                           : static_cast<float> (-value);
}
} // namespace quenz
