#pragma once

#include "FloatParameterBase.h"

/**
 * The parameter kinds: each fixes how a value is shown and how typed text is read back.
 * Constructors take the identifier, the display name, the range and the plain default
 * (ranges have interval 0; a skewed range comes from createCentredRange). The two
 * frequency kinds also map their value to itself as a frequency.
 */
namespace quenz
{
/** Hz up to 1000 ("440 Hz"), then kHz with one decimal ("1.5 kHz"); frequency parse. */
struct FreqParameter : FloatParameterBase
{
    FreqParameter (const juce::ParameterID& parameterID,
                   const juce::String& parameterName,
                   const juce::NormalisableRange<float>& valueRange,
                   float defaultValue);
};

/** Hz below 1000 ("999 Hz"), then "k" with two decimals ("1.50k"); frequency parse. */
struct TweakFreqParameter : FloatParameterBase
{
    TweakFreqParameter (const juce::ParameterID& parameterID,
                        const juce::String& parameterName,
                        const juce::NormalisableRange<float>& valueRange,
                        float defaultValue);
};

/** "-9.5dB", whole dB from 10 dB in magnitude ("-35dB"); number parse. */
struct GainParameter : FloatParameterBase
{
    GainParameter (const juce::ParameterID& parameterID,
                   const juce::String& parameterName,
                   const juce::NormalisableRange<float>& valueRange,
                   float defaultValue);
};

/** "6.0 dB"; number parse. */
struct TweakGainParameter : FloatParameterBase
{
    TweakGainParameter (const juce::ParameterID& parameterID,
                        const juce::String& parameterName,
                        const juce::NormalisableRange<float>& valueRange,
                        float defaultValue);
};

/** As GainParameter, but "-inf" at or below minusInfinityDb, where the mixer treats the gain as silence. */
struct MixerGainParameter : FloatParameterBase
{
    MixerGainParameter (const juce::ParameterID& parameterID,
                        const juce::String& parameterName,
                        const juce::NormalisableRange<float>& valueRange,
                        float defaultValue,
                        float minusInfinityDbValue);

    const float minusInfinityDb;
};

/** Milliseconds (".50 ms", "1.5 ms", "45 ms") and seconds from 100 ms ("0.10 s"); time parse. */
struct TimeMsParameter : FloatParameterBase
{
    TimeMsParameter (const juce::ParameterID& parameterID,
                     const juce::String& parameterName,
                     const juce::NormalisableRange<float>& valueRange,
                     float defaultValue);
};

/** As TimeMsParameter, but exactly 0 shows "0 ms". */
struct TweakTimeMsParameter : FloatParameterBase
{
    TweakTimeMsParameter (const juce::ParameterID& parameterID,
                          const juce::String& parameterName,
                          const juce::NormalisableRange<float>& valueRange,
                          float defaultValue);
};

/** "4.0 : 1"; number parse. The default is always 4.5. */
struct TweakRatioParameter : FloatParameterBase
{
    static constexpr float defaultRatio = 4.5f;

    TweakRatioParameter (const juce::ParameterID& parameterID,
                         const juce::String& parameterName,
                         const juce::NormalisableRange<float>& valueRange);
};

/** 0 to 1 (-1 to 1 when bipolar), linear; "41%"; percent parse (typing 50 gives 0.5). */
struct PercentParameter : FloatParameterBase
{
    PercentParameter (const juce::ParameterID& parameterID,
                      const juce::String& parameterName,
                      float defaultValue,
                      bool bipolar = false);
};
} // namespace quenz
