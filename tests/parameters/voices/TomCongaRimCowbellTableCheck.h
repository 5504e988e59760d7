#pragma once

// Table checks for a voice group: every parameter the group registers, in registration (host)
// order, with its identifier, display name, class, range, default and the text a fresh
// instance shows. Used by the tom, conga, rim and cowbell group tests; kept in a namespace of
// its own so that it never meets the other groups' test helpers in one program.

#include "parameters/FloatParameterKinds.h"

#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/MetricParameter.h>
#include <params/ParamHolder.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

namespace quenz::test::table
{
enum class Kind
{
    percent,
    freq,
    tweakFreq,
    gain,
    tweakGain,
    mixerGain,
    tweakTimeMs,
    tweakRatio,
    plain, // a FloatParameterBase made directly, with text functions of its own
    metric,
    boolean,
    choice
};

inline const char* kindName (Kind kind)
{
    switch (kind)
    {
        case Kind::percent: return "PercentParameter";
        case Kind::freq: return "FreqParameter";
        case Kind::tweakFreq: return "TweakFreqParameter";
        case Kind::gain: return "GainParameter";
        case Kind::tweakGain: return "TweakGainParameter";
        case Kind::mixerGain: return "MixerGainParameter";
        case Kind::tweakTimeMs: return "TweakTimeMsParameter";
        case Kind::tweakRatio: return "TweakRatioParameter";
        case Kind::plain: return "FloatParameterBase";
        case Kind::metric: return "MetricParameter";
        case Kind::boolean: return "BoolParameter";
        case Kind::choice: return "ChoiceParameter";
    }
    return "?";
}

inline bool isOfKind (const juce::RangedAudioParameter& parameter, Kind kind)
{
    const auto& type = typeid (parameter);
    switch (kind)
    {
        case Kind::percent: return type == typeid (PercentParameter);
        case Kind::freq: return type == typeid (FreqParameter);
        case Kind::tweakFreq: return type == typeid (TweakFreqParameter);
        case Kind::gain: return type == typeid (GainParameter);
        case Kind::tweakGain: return type == typeid (TweakGainParameter);
        case Kind::mixerGain: return type == typeid (MixerGainParameter);
        case Kind::tweakTimeMs: return type == typeid (TweakTimeMsParameter);
        case Kind::tweakRatio: return type == typeid (TweakRatioParameter);
        case Kind::plain: return type == typeid (FloatParameterBase);
        case Kind::metric: return type == typeid (qlib::params::MetricParameter);
        case Kind::boolean: return type == typeid (qlib::params::BoolParameter);
        case Kind::choice: return type == typeid (qlib::params::ChoiceParameter);
    }
    return false;
}

inline constexpr float linear = std::numeric_limits<float>::quiet_NaN();

/** One row: for switches and choices start, end and centre are unused and def is 0 (off, index 0). */
struct Row
{
    std::string suffix; // the identifier after the voice prefix
    std::string text;   // the display name after the voice name, with its leading blank
    Kind kind;
    float start;
    float end;
    float centre; // `linear` for skew 1
    float def;
    std::string defaultText; // UTF-8
};

inline Row percentRow (std::string suffix, std::string text, float def, std::string defaultText)
{
    return { std::move (suffix), std::move (text), Kind::percent, 0.0f, 1.0f, linear, def, std::move (defaultText) };
}

/** The 25 rows of a voice's mixer channel: the channel, its send group, its duck group. */
inline void appendMixerRows (std::vector<Row>& rows)
{
    rows.push_back ({ "mixer_gain", " gain", Kind::mixerGain, -36.0f, 12.0f, linear, 0.0f, "0.0dB" });
    rows.push_back ({ "mixer_pan", " pan", Kind::percent, -1.0f, 1.0f, linear, 0.0f, "0%" });
    rows.push_back ({ "mixer_bus", " bus", Kind::choice, 0.0f, 0.0f, linear, 0.0f, "main" });
    rows.push_back ({ "mixer_mute", " mute", Kind::boolean, 0.0f, 0.0f, linear, 0.0f, "Off" });
    rows.push_back ({ "mixer_solo", " solo", Kind::boolean, 0.0f, 0.0f, linear, 0.0f, "Off" });
    rows.push_back ({ "mixer_sends_level_1", " reverb level", Kind::gain, -45.0f, 0.0f, linear, -45.0f, "-45dB" });
    rows.push_back ({ "mixer_duck_gain", " duck gain", Kind::percent, 0.0f, 1.0f, linear, 0.0f, "0%" });

    static constexpr std::array<std::array<const char*, 2>, 18> sources { {
        { "KickA", "kick a" },
        { "KickB", "kick b" },
        { "SnareA", "snare a" },
        { "SnareB", "snare b" },
        { "HighHatClosedA", "hat a" },
        { "HighHatClosedB", "hat b" },
        { "HighHatOpen", "hat op" },
        { "TomLow", "tom l" },
        { "TomHigh", "tom h" },
        { "Clap", "clap" },
        { "Rimshot", "rimshot" },
        { "CongaLow", "conga l" },
        { "CongaHigh", "conga h" },
        { "Ride", "ride" },
        { "Tonal", "tonal" },
        { "Cowbell", "cowbell" },
        { "Block", "block" },
        { "Crash", "crash" },
    } };
    for (const auto& [idSuffix, shortName] : sources)
        rows.push_back ({ std::string ("mixer_dk") + idSuffix, std::string (" duck ") + shortName, Kind::boolean, 0.0f, 0.0f, linear, 0.0f, "Off" });
}

/** The registered parameters of a group, in host order. */
inline std::vector<juce::RangedAudioParameter*> registeredParameters (const qlib::params::ParamHolder& group)
{
    std::vector<juce::RangedAudioParameter*> parameters;
    group.doForAllParameters ([&parameters] (juce::RangedAudioParameter& parameter, std::size_t) { parameters.push_back (&parameter); });
    return parameters;
}

/** Checks the group's registered parameters row by row against the table. */
inline void expectGroupMatches (const qlib::params::ParamHolder& group,
                                const std::string& idPrefix,
                                const std::string& displayName,
                                int firstHostIndex,
                                const std::vector<Row>& rows)
{
    const auto parameters = registeredParameters (group);
    ASSERT_EQ (parameters.size(), rows.size());
    EXPECT_EQ (group.count(), static_cast<int> (rows.size()));

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        const auto& parameter = *parameters[i];
        SCOPED_TRACE ("host index " + std::to_string (firstHostIndex + static_cast<int> (i)) + ": " + idPrefix + row.suffix);

        EXPECT_EQ (parameter.paramID, juce::String (idPrefix + row.suffix));
        EXPECT_EQ (parameter.getName (1024), juce::String::fromUTF8 ((displayName + row.text).c_str()));
        EXPECT_EQ (parameter.getVersionHint(), 10000);
        EXPECT_TRUE (isOfKind (parameter, row.kind)) << "expected " << kindName (row.kind) << ", got " << typeid (parameter).name();
        EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String::fromUTF8 (row.defaultText.c_str()));

        if (const auto* floatParameter = dynamic_cast<const qlib::params::FloatParameter*> (&parameter))
        {
            const auto& range = floatParameter->normalisableRange;
            EXPECT_EQ (range.start, row.start);
            EXPECT_EQ (range.end, row.end);
            EXPECT_EQ (range.interval, 0.0f);
            EXPECT_FALSE (range.symmetricSkew);
            if (std::isnan (row.centre))
                EXPECT_EQ (range.skew, 1.0f);
            else
                EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.centre, std::abs (row.centre) * 1.0e-5f);
            EXPECT_EQ (floatParameter->getDefaultPlainValue(), row.def);
            EXPECT_EQ (floatParameter->get(), row.def);
        }
        else
        {
            EXPECT_EQ (parameter.getDefaultValue(), 0.0f);
            EXPECT_EQ (parameter.getValue(), 0.0f);
        }
    }
}

/** The group's parameter with this identifier, or nullptr. */
inline juce::RangedAudioParameter* findParameter (const qlib::params::ParamHolder& group, const juce::String& id)
{
    for (auto* parameter : registeredParameters (group))
        if (parameter->paramID == id)
            return parameter;
    return nullptr;
}

/** The host index a parameter of the group gets when the group starts at firstHostIndex, or -1. */
inline int hostIndexOf (const qlib::params::ParamHolder& group, int firstHostIndex, const juce::String& id)
{
    const auto parameters = registeredParameters (group);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i]->paramID == id)
            return firstHostIndex + static_cast<int> (i);
    return -1;
}
} // namespace quenz::test::table
