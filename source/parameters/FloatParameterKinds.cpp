/*
 * Defines the constructors of the parameter kinds, each handing FloatParameterBase a fixed pair of
 * text functions: one shows a value, the other reads typed text back. The two frequency kinds then
 * install an identity frequency mapping, so the editor can show their values as note names without
 * converting them. The mixer gain kind captures its silence floor in both lambdas, so display and
 * parse agree on where "-inf" sits, and it also keeps that floor in minusInfinityDb. The other
 * kinds differ only in their functions, and the ratio kind also in its fixed default.
 */
#include "FloatParameterKinds.h"

#include "ParamTextConversions.h"

namespace quenz
{
namespace
{
    // The two frequency kinds' values already are frequencies.
    void mapToItself (FloatParameterBase& parameter)
    {
        // A captureless lambda fits the fixed-size FrequencyMapping, so installing it allocates
        // nothing.
        parameter.toFrequency = [] (float value) { return value; };
    }
} // namespace

FreqParameter::FreqParameter (const juce::ParameterID& parameterID,
                              const juce::String& parameterName,
                              const juce::NormalisableRange<float>& valueRange,
                              float defaultValue)
    : FloatParameterBase (parameterID, parameterName, valueRange, defaultValue, &freqToText, &parseFrequency)
{
    // This is set in the body, after the base is built, because toFrequency belongs to the base.
    mapToItself (*this);
}

TweakFreqParameter::TweakFreqParameter (const juce::ParameterID& parameterID,
                                        const juce::String& parameterName,
                                        const juce::NormalisableRange<float>& valueRange,
                                        float defaultValue)
    : FloatParameterBase (parameterID, parameterName, valueRange, defaultValue, &tweakFreqToText, &parseFrequency)
{
    // Tweak frequencies are already in Hz too; only their text differs from FreqParameter's.
    mapToItself (*this);
}

// The gain kinds leave toFrequency empty, so any caller must check it before calling, because an
// empty call throws.
GainParameter::GainParameter (const juce::ParameterID& parameterID,
                              const juce::String& parameterName,
                              const juce::NormalisableRange<float>& valueRange,
                              float defaultValue)
    : FloatParameterBase (parameterID, parameterName, valueRange, defaultValue, &gainToText, &parseNumber)
{
}

TweakGainParameter::TweakGainParameter (const juce::ParameterID& parameterID,
                                        const juce::String& parameterName,
                                        const juce::NormalisableRange<float>& valueRange,
                                        float defaultValue)
    : FloatParameterBase (parameterID, parameterName, valueRange, defaultValue, &tweakGainToText, &parseNumber)
{
}

// Both lambdas copy minusInfinityDbValue, so they stay valid after construction, and the member
// keeps the same floor for readers.
MixerGainParameter::MixerGainParameter (const juce::ParameterID& parameterID,
                                        const juce::String& parameterName,
                                        const juce::NormalisableRange<float>& valueRange,
                                        float defaultValue,
                                        float minusInfinityDbValue)
    : FloatParameterBase (
        parameterID,
        parameterName,
        valueRange,
        defaultValue,
        [minusInfinityDbValue] (float x) { return mixerGainToText (x, minusInfinityDbValue); },
        [minusInfinityDbValue] (const juce::String& text) {
            // The control shows "-inf" at its floor: typing that text back must
            // select the floor, not read as no number (0 dB, full level).
            if (text.trim().startsWithIgnoreCase ("-inf"))
                return minusInfinityDbValue;
            // For example, " -INF" and "-inf dB" both start with "-inf" after trimming and return
            // the floor, while "-12" falls through to the plain number parse.
            return parseNumber (text);
        }),
      minusInfinityDb (minusInfinityDbValue)
{
}

TimeMsParameter::TimeMsParameter (const juce::ParameterID& parameterID,
                                  const juce::String& parameterName,
                                  const juce::NormalisableRange<float>& valueRange,
                                  float defaultValue)
    : FloatParameterBase (parameterID, parameterName, valueRange, defaultValue, &timeMsToText, &parseTimeMs)
{
}

// This differs from TimeMsParameter only in its display function; both read text with parseTimeMs.
TweakTimeMsParameter::TweakTimeMsParameter (const juce::ParameterID& parameterID,
                                            const juce::String& parameterName,
                                            const juce::NormalisableRange<float>& valueRange,
                                            float defaultValue)
    : FloatParameterBase (parameterID, parameterName, valueRange, defaultValue, &tweakTimeMsToText, &parseTimeMs)
{
}

// There is no default argument: every ratio parameter starts at defaultRatio, whatever range it is
// given.
TweakRatioParameter::TweakRatioParameter (const juce::ParameterID& parameterID,
                                          const juce::String& parameterName,
                                          const juce::NormalisableRange<float>& valueRange)
    : FloatParameterBase (parameterID, parameterName, valueRange, defaultRatio, &ratioToText, &parseNumber)
{
}

// The range is built here, linear: bipolar gives -1 to 1, otherwise 0 to 1, so the caller chooses
// only the default.
PercentParameter::PercentParameter (const juce::ParameterID& parameterID,
                                    const juce::String& parameterName,
                                    float defaultValue,
                                    bool bipolar)
    : FloatParameterBase (parameterID,
                          parameterName,
                          juce::NormalisableRange<float> { bipolar ? -1.0f : 0.0f, 1.0f },
                          defaultValue,
                          &percentToText,
                          &parsePercent)
{
}
} // namespace quenz
