/*
 * Gives FloatParameter its two text conversions for circuit values: metricToText at a fixed number
 * of decimals with the unit appended, and metricFromText for typed text.
 */
#include "MetricParameter.h"

#include "MetricText.h"

namespace qlib::params
{
// The lambda captures unit and decimals by value, because it outlives these constructor arguments.
MetricParameter::MetricParameter (const juce::ParameterID& parameterID,
                                  const juce::String& parameterName,
                                  const juce::NormalisableRange<float>& valueRange,
                                  float defaultValue,
                                  const juce::String& unit,
                                  int numDecimals)
    : FloatParameter (
        parameterID,
        parameterName,
        valueRange,
        defaultValue,
        [unit, numDecimals] (float value) { return metricToText (value, numDecimals) + unit; },
        [] (const juce::String& text) { return metricFromText (text); })
{
}
} // namespace qlib::params
