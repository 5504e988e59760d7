#pragma once

#include "FloatParameter.h"

namespace qlib::params
{
/**
 * A circuit value (ohms, farads...) shown with a metric prefix and a unit:
 * metricToText with the given number of decimals, then the unit ("4.70 nF",
 * "2.0 kΩ"); typed text is read with metricFromText. Build the unit text from
 * UTF-8 explicitly, e.g. juce::String (juce::CharPointer_UTF8 ("\xce\xa9")) for "Ω".
 */
class MetricParameter : public FloatParameter
{
public:
    MetricParameter (const juce::ParameterID& parameterID,
                     const juce::String& parameterName,
                     const juce::NormalisableRange<float>& valueRange,
                     float defaultValue,
                     const juce::String& unit,
                     int numDecimals);
};
} // namespace qlib::params
