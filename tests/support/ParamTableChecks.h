#pragma once

// Checks of parameter groups against tables: a group's host order, and each parameter's class,
// identifier, name, range, default and texts. Every parameter test states its expectations as
// rows of this one kind.

#include "parameters/FloatParameterKinds.h"

#include <core/StringLiteral.h>
#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/MetricParameter.h>
#include <params/ParamHolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quenz::test
{
/** The class a parameter must have, exactly: Plain is FloatParameterBase itself, not one of its kinds. */
enum class Kind
{
    Plain,
    Percent,
    Freq,
    TweakFreq,
    Gain,
    TweakGain,
    MixerGain,
    TimeMs,
    TweakTimeMs,
    TweakRatio,
    Metric,
    Bool,
    Choice,
    EnumChoice, // an EnumChoiceParameter over some enumeration
};

inline const char* kindName (Kind kind)
{
    switch (kind)
    {
        case Kind::Plain: return "FloatParameterBase";
        case Kind::Percent: return "PercentParameter";
        case Kind::Freq: return "FreqParameter";
        case Kind::TweakFreq: return "TweakFreqParameter";
        case Kind::Gain: return "GainParameter";
        case Kind::TweakGain: return "TweakGainParameter";
        case Kind::MixerGain: return "MixerGainParameter";
        case Kind::TimeMs: return "TimeMsParameter";
        case Kind::TweakTimeMs: return "TweakTimeMsParameter";
        case Kind::TweakRatio: return "TweakRatioParameter";
        case Kind::Metric: return "MetricParameter";
        case Kind::Bool: return "BoolParameter";
        case Kind::Choice: return "ChoiceParameter";
        case Kind::EnumChoice: return "EnumChoiceParameter";
    }
    return "?";
}

inline bool hasKind (const juce::RangedAudioParameter& parameter, Kind kind)
{
    const auto& type = typeid (parameter);
    switch (kind)
    {
        case Kind::Plain: return type == typeid (FloatParameterBase);
        case Kind::Percent: return type == typeid (PercentParameter);
        case Kind::Freq: return type == typeid (FreqParameter);
        case Kind::TweakFreq: return type == typeid (TweakFreqParameter);
        case Kind::Gain: return type == typeid (GainParameter);
        case Kind::TweakGain: return type == typeid (TweakGainParameter);
        case Kind::MixerGain: return type == typeid (MixerGainParameter);
        case Kind::TimeMs: return type == typeid (TimeMsParameter);
        case Kind::TweakTimeMs: return type == typeid (TweakTimeMsParameter);
        case Kind::TweakRatio: return type == typeid (TweakRatioParameter);
        case Kind::Metric: return type == typeid (qlib::params::MetricParameter);
        case Kind::Bool: return type == typeid (qlib::params::BoolParameter);
        case Kind::Choice: return type == typeid (qlib::params::ChoiceParameter);
        case Kind::EnumChoice:
            return dynamic_cast<const qlib::params::ChoiceParameter*> (&parameter) != nullptr && type != typeid (qlib::params::ChoiceParameter);
    }
    return false;
}

/** How a float range bends: linear, by the value at its middle, or by a stored skew. */
struct Shape
{
    enum Type
    {
        linear,
        centre,
        skew
    } type = linear;
    float value = 1.0f;
};

inline Shape linear() { return {}; }
inline Shape centredOn (float centre) { return { Shape::centre, centre }; }
inline Shape skewOf (float skew) { return { Shape::skew, skew }; }

/**
 * One parameter as the host sees it. Floats: range, shape and the exact stored default (several
 * sit just beside a rounder value on purpose). Choices: start 0, end the last index, the default
 * index. Switches: the default 0 or 1 (start and end unused). The default text, when given, is
 * what the host shows for the parameter as built.
 */
struct Row
{
    std::string id;
    std::string name;
    Kind kind;
    float start = 0.0f;
    float end = 1.0f;
    Shape shape {};
    float defaultValue = 0.0f;
    std::optional<std::string> defaultText {}; // UTF-8
};

/** The ohm sign (U+03A9) the resistances' texts end in, in UTF-8. */
inline const std::string ohms = "\xce\xa9";

/** A voice's identifier prefix and display name, as a block's test cases name the voice they sit in. */
struct VoiceText
{
    const char* idPrefix;
    const char* displayPrefix;
};

/** A percentage from 0 to 1. */
inline Row percentRow (std::string id, std::string name, float defaultValue, std::string defaultText)
{
    return { std::move (id), std::move (name), Kind::Percent, 0.0f, 1.0f, linear(), defaultValue, std::move (defaultText) };
}

/** The rows with the voice's identifier prefix and display name put in front of each id and name. */
inline std::vector<Row> withPrefix (std::vector<Row> rows, const std::string& idPrefix, const std::string& namePrefix)
{
    for (auto& row : rows)
    {
        row.id = idPrefix + row.id;
        row.name = namePrefix + row.name;
    }
    return rows;
}

//==============================================================================
// Identifier lists: a group's host order spelled out word by word.

/** prefix + word, for every word. */
inline std::vector<std::string> prefixed (const std::string& prefix, std::initializer_list<const char*> words)
{
    std::vector<std::string> ids;
    for (const auto* word : words)
        ids.push_back (prefix + word);
    return ids;
}

/** The lists one after the other. */
inline std::vector<std::string> joined (std::initializer_list<std::vector<std::string>> lists)
{
    std::vector<std::string> ids;
    for (const auto& list : lists)
        ids.insert (ids.end(), list.begin(), list.end());
    return ids;
}

/** The duck switches of a mixer channel, in voice order: identifier suffix and the source's short name. */
inline constexpr std::array<std::pair<const char*, const char*>, 18> duckSources { {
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

/** The 25 identifiers of a voice's mixer channel, in host order. */
inline std::vector<std::string> mixerChannelIds (const std::string& voicePrefix)
{
    auto ids = prefixed (voicePrefix + "mixer_", { "gain", "pan", "bus", "mute", "solo", "sends_level_1", "duck_gain" });
    for (const auto& [suffix, shortName] : duckSources)
        ids.push_back (voicePrefix + "mixer_dk" + suffix);
    return ids;
}

/** The 25 rows of a voice's mixer channel (the channel, its send group, its duck group), to be put behind the voice's prefix. */
inline std::vector<Row> mixerRows()
{
    std::vector<Row> rows {
        { "mixer_gain", " gain", Kind::MixerGain, -36.0f, 12.0f, linear(), 0.0f, "0.0dB" },
        { "mixer_pan", " pan", Kind::Percent, -1.0f, 1.0f, linear(), 0.0f, "0%" },
        { "mixer_bus", " bus", Kind::Choice, 0.0f, 16.0f, linear(), 0.0f, "main" },
        { "mixer_mute", " mute", Kind::Bool, 0.0f, 1.0f, linear(), 0.0f, "Off" },
        { "mixer_solo", " solo", Kind::Bool, 0.0f, 1.0f, linear(), 0.0f, "Off" },
        { "mixer_sends_level_1", " reverb level", Kind::Gain, -45.0f, 0.0f, linear(), -45.0f, "-45dB" },
        { "mixer_duck_gain", " duck gain", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f, "0%" },
    };
    for (const auto& [suffix, shortName] : duckSources)
        rows.push_back ({ std::string ("mixer_dk") + suffix, std::string (" duck ") + shortName, Kind::Bool, 0.0f, 1.0f, linear(), 0.0f, "Off" });
    return rows;
}

//==============================================================================
// Looking parameters up.

/** The parameters of a group in host (depth-first registration) order. */
inline std::vector<juce::RangedAudioParameter*> parametersOf (const qlib::params::ParamHolder& group)
{
    std::vector<juce::RangedAudioParameter*> parameters;
    group.doForAllParameters ([&parameters] (juce::RangedAudioParameter& parameter, std::size_t) { parameters.push_back (&parameter); });
    return parameters;
}

inline std::vector<std::string> idsOf (const qlib::params::ParamHolder& group)
{
    std::vector<std::string> ids;
    for (auto* parameter : parametersOf (group))
        ids.push_back (parameter->paramID.toStdString());
    return ids;
}

/** The group's parameter with this identifier, or nullptr. */
inline juce::RangedAudioParameter* findParameter (const qlib::params::ParamHolder& group, const juce::String& id)
{
    for (auto* parameter : parametersOf (group))
        if (parameter->paramID == id)
            return parameter;
    return nullptr;
}

inline FloatParameterBase& floatParameter (const qlib::params::ParamHolder& group, const juce::String& id)
{
    auto* parameter = dynamic_cast<FloatParameterBase*> (findParameter (group, id));
    if (parameter == nullptr)
        throw std::runtime_error ("no float parameter " + id.toStdString());
    return *parameter;
}

/** The host index a parameter of the group gets when the group starts at firstHostIndex, or -1. */
inline int hostIndexOf (const qlib::params::ParamHolder& group, int firstHostIndex, const juce::String& id)
{
    const auto parameters = parametersOf (group);
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i]->paramID == id)
            return firstHostIndex + static_cast<int> (i);
    return -1;
}

/** Where an identifier stands in a list of identifiers (the list's size when it is not there). */
inline int positionOf (const std::vector<std::string>& ids, const char* id)
{
    return static_cast<int> (std::find (ids.begin(), ids.end(), id) - ids.begin());
}

/** A literal made at run time from a table's text, for building blocks from tables of plain texts. */
template <std::size_t Capacity = 24>
qlib::core::StringLiteral<Capacity> literal (std::string_view text)
{
    EXPECT_LT (text.size(), Capacity) << text;
    qlib::core::StringLiteral<Capacity> result;
    result.append (text.data(), text.size());
    return result;
}

//==============================================================================
// The checks.

/** Checks one parameter against its row. */
inline void expectParameterMatches (const juce::RangedAudioParameter& parameter, const Row& row)
{
    EXPECT_TRUE (hasKind (parameter, row.kind)) << "expected " << kindName (row.kind) << ", got " << typeid (parameter).name();
    EXPECT_EQ (parameter.getName (1000), juce::String::fromUTF8 (row.name.c_str()));
    EXPECT_EQ (parameter.getVersionHint(), 10000);
    if (row.defaultText.has_value())
    {
        EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String::fromUTF8 (row.defaultText->c_str()));
    }

    if (const auto* floatParam = dynamic_cast<const qlib::params::FloatParameter*> (&parameter))
    {
        const auto& range = floatParam->getNormalisableRange();
        EXPECT_EQ (range.start, row.start);
        EXPECT_EQ (range.end, row.end);
        EXPECT_EQ (range.interval, 0.0f);
        EXPECT_FALSE (range.symmetricSkew);
        switch (row.shape.type)
        {
            case Shape::linear:
                EXPECT_EQ (range.skew, 1.0f);
                break;
            case Shape::centre:
                EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.shape.value, std::abs (row.shape.value) * 1.0e-5f);
                break;
            case Shape::skew:
                EXPECT_FLOAT_EQ (range.skew, row.shape.value);
                break;
        }
        EXPECT_EQ (floatParam->getDefaultPlainValue(), row.defaultValue);
        EXPECT_EQ (floatParam->get(), row.defaultValue);
        EXPECT_FLOAT_EQ (floatParam->getDefaultValue(), range.convertTo0to1 (row.defaultValue));
    }
    else if (const auto* choice = dynamic_cast<const qlib::params::ChoiceParameter*> (&parameter))
    {
        EXPECT_EQ (row.start, 0.0f);
        EXPECT_EQ (choice->choices.size() - 1, static_cast<int> (row.end));
        EXPECT_EQ (choice->getIndex(), static_cast<int> (row.defaultValue));
        EXPECT_EQ (parameter.getDefaultValue(), parameter.convertTo0to1 (row.defaultValue));
        EXPECT_EQ (parameter.convertFrom0to1 (parameter.getDefaultValue()), row.defaultValue);
        EXPECT_EQ (parameter.getValue(), parameter.getDefaultValue());
    }
    else
    {
        EXPECT_EQ (parameter.getDefaultValue(), row.defaultValue);
        EXPECT_EQ (parameter.getValue(), row.defaultValue);
    }
}

/** Checks each row against the group's parameter of that identifier, wherever it sits. */
inline void expectRows (const qlib::params::ParamHolder& group, const std::vector<Row>& rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        const auto* parameter = findParameter (group, row.id);
        ASSERT_NE (parameter, nullptr);
        expectParameterMatches (*parameter, row);
    }
}

/** Checks every parameter of the group, in host order, against the rows: nothing missing, nothing more. */
inline void expectTable (const qlib::params::ParamHolder& group, const std::vector<Row>& rows)
{
    const auto parameters = parametersOf (group);
    ASSERT_EQ (parameters.size(), rows.size());
    EXPECT_EQ (group.count(), static_cast<int> (rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE ("position " + std::to_string (i) + ": " + rows[i].id);
        EXPECT_EQ (parameters[i]->paramID, juce::String (rows[i].id));
        expectParameterMatches (*parameters[i], rows[i]);
    }
}

/**
 * The group's host order: the given identifiers, then the 25 of the voice's mixer channel group
 * (gain, pan, bus, mute, solo, the send level, the duck gain, eighteen duck switches).
 */
inline void expectHostOrderThenMixer (const qlib::params::ParamHolder& group, const std::vector<std::string>& leading, const std::string& voicePrefix)
{
    const auto ids = idsOf (group);
    ASSERT_EQ (ids.size(), leading.size() + 25);
    EXPECT_EQ (std::vector<std::string> (ids.begin(), ids.begin() + static_cast<std::ptrdiff_t> (leading.size())), leading);
    EXPECT_EQ (std::vector<std::string> (ids.begin() + static_cast<std::ptrdiff_t> (leading.size()), ids.end()), mixerChannelIds (voicePrefix));
    EXPECT_EQ (group.count(), static_cast<int> (ids.size()));
}

/** Exact stored defaults (and current values) of the named float parameters of a group. */
inline void expectDefaults (const qlib::params::ParamHolder& group, const std::vector<std::pair<const char*, float>>& defaults)
{
    for (const auto& [id, value] : defaults)
    {
        const auto& parameter = floatParameter (group, id);
        EXPECT_EQ (parameter.getDefaultPlainValue(), value) << id;
        EXPECT_EQ (parameter.get(), value) << id;
    }
}

//==============================================================================
// Texts, through the host's interface.

/** The text a float parameter shows for a plain value, as a host shows it. */
inline juce::String textFor (const qlib::params::FloatParameter& parameter, float value)
{
    const juce::AudioProcessorParameter& hostView = parameter;
    return hostView.getText (parameter.convertTo0to1 (value), 1000);
}

/** The plain value a typed text gives, limited by the range as the host wrapper does (normalised and back). */
inline float valueFor (const qlib::params::FloatParameter& parameter, const juce::String& text)
{
    const juce::AudioProcessorParameter& hostView = parameter;
    return parameter.convertFrom0to1 (hostView.getValueForText (text));
}

inline juce::String textFor (const qlib::params::ParamHolder& group, const char* id, float value)
{
    return textFor (floatParameter (group, id), value);
}

inline float valueFor (const qlib::params::ParamHolder& group, const char* id, const char* text)
{
    return valueFor (floatParameter (group, id), juce::String::fromUTF8 (text));
}

/** A value shown as a text, or a text read back as a plain value (after the range limits it). */
struct TextCase
{
    const char* id;
    float value;
    const char* text; // UTF-8
};

inline void expectTexts (const qlib::params::ParamHolder& group, const std::vector<TextCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_EQ (textFor (group, c.id, c.value), juce::String::fromUTF8 (c.text)) << c.id << " at " << c.value;
}

inline void expectParses (const qlib::params::ParamHolder& group, const std::vector<TextCase>& cases)
{
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (valueFor (group, c.id, c.text), c.value) << c.id << " from \"" << c.text << "\"";
}
} // namespace quenz::test
