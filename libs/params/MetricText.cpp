#include "MetricText.h"

#include "NumberText.h"

#include <array>
#include <cmath>
#include <limits>

namespace qlib::params
{
namespace
{
    struct PrefixRow
    {
        float magnitudeBelow;
        float factor;
        const char* prefixUtf8;
    };

    // "μ" is U+03BC (UTF-8 CE BC), not the micro sign U+00B5.
    constexpr std::array<PrefixRow, 8> prefixRows { {
        { 1.0e-12f, 1.0e15f, " f" },
        { 1.0e-9f, 1.0e12f, " p" },
        { 1.0e-6f, 1.0e9f, " n" },
        { 1.0e-3f, 1.0e6f, " \xce\xbc" },
        { 1.0f, 1.0e3f, " m" },
        { 1.0e3f, 1.0f, " " },
        { 1.0e6f, 1.0e-3f, " k" },
        { 1.0e9f, 1.0e-6f, " M" },
    } };

    constexpr PrefixRow lastRow { std::numeric_limits<float>::infinity(), 1.0e-9f, " G" };

    juce::String integerPart (float value)
    {
        // Cut toward zero. Every float at or beyond 2^63 is already whole, and none of the
        // scaled values reach that for finite inputs, but keep the cast defined regardless.
        const auto truncated = cutTowardZero (value);
        constexpr auto limit = 9.2e18f;
        if (! (std::abs (truncated) < limit))
            return juce::String (truncated, 0, false);

        return juce::String (static_cast<juce::int64> (truncated));
    }

    bool isNumberCharacter (juce::juce_wchar c) noexcept
    {
        return (c >= '0' && c <= '9') || c == '.';
    }

    bool containsAny (const juce::String& text, std::initializer_list<juce::juce_wchar> characters)
    {
        for (auto c : characters)
            if (text.containsChar (c))
                return true;
        return false;
    }
} // namespace

juce::String metricToText (float raw, int numDecimals)
{
    // Float error must neither move a value across a prefix's limit nor cut a digit.
    const auto x = withoutFloatError (raw);
    const auto magnitude = std::abs (x);

    auto row = lastRow;
    for (const auto& candidate : prefixRows)
    {
        if (magnitude < candidate.magnitudeBelow)
        {
            row = candidate;
            break;
        }
    }

    const float scaled = x * row.factor;
    const auto number = numDecimals > 0 ? juce::String (static_cast<double> (scaled), numDecimals, false)
                                        : integerPart (scaled);

    return number + juce::String (juce::CharPointer_UTF8 (row.prefixUtf8));
}

float metricFromText (const juce::String& text)
{
    int runLength = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty() && isNumberCharacter (*p); ++p)
        ++runLength;

    const auto numberText = text.substring (0, runLength);
    const auto rest = text.substring (runLength);

    // The run has no sign, exponent or letters, so reading it never yields nan or inf text,
    // but a long run of digits can exceed the float range.
    const float number = readLeadingNumber (numberText);

    float factor = 1.0f;
    if (rest.containsChar ('G'))
        factor = 1.0e9f;
    else if (rest.containsChar ('M'))
        factor = 1.0e6f;
    else if (containsAny (rest, { 'k', 'K' }))
        factor = 1.0e3f;
    else if (rest.containsChar ('m'))
        factor = 1.0e-3f;
    else if (containsAny (rest, { 'u', static_cast<juce::juce_wchar> (0x03bc) }))
        factor = 1.0e-6f;
    else if (rest.containsChar ('n'))
        factor = 1.0e-9f;
    else if (rest.containsChar ('p'))
        factor = 1.0e-12f;
    else if (rest.containsChar ('f'))
        factor = 1.0e-15f;

    return finiteOrZero (number * factor);
}
} // namespace qlib::params
