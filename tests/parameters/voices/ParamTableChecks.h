#pragma once

// Checks shared by the tests of the parameter groups: a group's host order, and each
// parameter's class, identifier, name, range, default and texts against a table.

#include "parameters/FloatParameterKinds.h"

#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/ParamHolder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace quenz::test
{
/** The class a parameter must have; Plain is FloatParameterBase itself, not one of its kinds. */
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
    Bool,
    Choice,
};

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

/** One row of a parameter table. For Bool and Choice only id, name, kind and the default count. */
struct Row
{
    const char* id;
    const char* name;
    Kind kind;
    float start = 0.0f;
    float end = 1.0f;
    Shape shape {};
    float defaultValue = 0.0f;
};

/** A value shown as a text, or a text read back as a plain value (after the range limits it). */
struct TextCase
{
    const char* id;
    float value;
    const char* text;
};

/** The parameters of a group in host order. */
inline std::vector<juce::RangedAudioParameter*> parametersOf (const qlib::params::ParamHolder& group)
{
    std::vector<juce::RangedAudioParameter*> parameters;
    group.doForAllParameters ([&parameters] (juce::RangedAudioParameter& parameter, std::size_t)
                              { parameters.push_back (&parameter); });
    return parameters;
}

inline std::vector<std::string> idsOf (const qlib::params::ParamHolder& group)
{
    std::vector<std::string> ids;
    for (auto* parameter : parametersOf (group))
        ids.push_back (parameter->paramID.toStdString());
    return ids;
}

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

inline bool hasKind (const juce::RangedAudioParameter& parameter, Kind kind)
{
    switch (kind)
    {
        case Kind::Plain:
            return typeid (parameter) == typeid (FloatParameterBase);
        case Kind::Percent:
            return typeid (parameter) == typeid (PercentParameter);
        case Kind::Freq:
            return typeid (parameter) == typeid (FreqParameter);
        case Kind::TweakFreq:
            return typeid (parameter) == typeid (TweakFreqParameter);
        case Kind::Gain:
            return typeid (parameter) == typeid (GainParameter);
        case Kind::TweakGain:
            return typeid (parameter) == typeid (TweakGainParameter);
        case Kind::MixerGain:
            return typeid (parameter) == typeid (MixerGainParameter);
        case Kind::TimeMs:
            return typeid (parameter) == typeid (TimeMsParameter);
        case Kind::TweakTimeMs:
            return typeid (parameter) == typeid (TweakTimeMsParameter);
        case Kind::TweakRatio:
            return typeid (parameter) == typeid (TweakRatioParameter);
        case Kind::Bool:
            return dynamic_cast<const qlib::params::BoolParameter*> (&parameter) != nullptr;
        case Kind::Choice:
            return dynamic_cast<const qlib::params::ChoiceParameter*> (&parameter) != nullptr;
    }
    return false;
}

/**
 * The group's host order: the given identifiers, then the 25 of the voice's mixer channel group
 * (gain, pan, bus, mute, solo, the send level, the duck gain, eighteen duck switches).
 */
inline void expectHostOrderThenMixer (const qlib::params::ParamHolder& group,
                                      const std::vector<std::string>& leading,
                                      const std::string& mixerPrefix)
{
    const auto ids = idsOf (group);
    ASSERT_EQ (ids.size(), leading.size() + 25);
    EXPECT_EQ (std::vector<std::string> (ids.begin(), ids.begin() + static_cast<std::ptrdiff_t> (leading.size())), leading);
    const std::vector<std::string> channel { mixerPrefix + "gain", mixerPrefix + "pan", mixerPrefix + "bus",
                                             mixerPrefix + "mute", mixerPrefix + "solo", mixerPrefix + "sends_level_1",
                                             mixerPrefix + "duck_gain" };
    for (std::size_t i = 0; i < channel.size(); ++i)
        EXPECT_EQ (ids[leading.size() + i], channel[i]);
    for (std::size_t i = leading.size() + channel.size(); i < ids.size(); ++i)
        EXPECT_EQ (ids[i].rfind (mixerPrefix + "dk", 0), 0u) << ids[i];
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

/** Checks every row against the group: class, name, version hint, range and the exact stored default. */
inline void expectRows (const qlib::params::ParamHolder& group, const std::vector<Row>& rows)
{
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        auto* parameter = findParameter (group, row.id);
        ASSERT_NE (parameter, nullptr);
        EXPECT_TRUE (hasKind (*parameter, row.kind)) << typeid (*parameter).name();
        EXPECT_EQ (parameter->getName (1000), row.name);
        EXPECT_EQ (parameter->getVersionHint(), 10000);

        if (row.kind == Kind::Bool)
        {
            EXPECT_EQ (parameter->getDefaultValue(), row.defaultValue);
            EXPECT_EQ (parameter->getValue(), row.defaultValue);
            continue;
        }
        if (row.kind == Kind::Choice)
        {
            auto* choice = dynamic_cast<qlib::params::ChoiceParameter*> (parameter);
            ASSERT_NE (choice, nullptr);
            EXPECT_EQ (choice->getIndex(), static_cast<int> (row.defaultValue));
            EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), row.defaultValue);
            continue;
        }

        auto* floatParam = dynamic_cast<FloatParameterBase*> (parameter);
        ASSERT_NE (floatParam, nullptr);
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
                EXPECT_NEAR (range.convertFrom0to1 (0.5f), row.shape.value, std::abs (row.shape.value) * 1.0e-5f + 1.0e-6f);
                break;
            case Shape::skew:
                EXPECT_NEAR (range.skew, row.shape.value, 1.0e-6f);
                break;
        }
        // The exact stored value, not a neighbour: several defaults sit just beside a whole value.
        EXPECT_EQ (floatParam->getDefaultPlainValue(), row.defaultValue);
        EXPECT_EQ (floatParam->get(), row.defaultValue);
        EXPECT_FLOAT_EQ (floatParam->getDefaultValue(), range.convertTo0to1 (row.defaultValue));
    }
}

/** The text a float parameter shows for a plain value. */
inline juce::String textFor (const qlib::params::ParamHolder& group, const char* id, float value)
{
    // Through the host's interface: the text of the normalised value, as a host shows it.
    const auto& parameter = floatParameter (group, id);
    const juce::AudioProcessorParameter& hostView = parameter;
    return hostView.getText (parameter.convertTo0to1 (value), 1000);
}

/** The plain value a typed text gives, limited by the range as the host wrapper does. */
inline float valueFor (const qlib::params::ParamHolder& group, const char* id, const char* text)
{
    const auto& parameter = floatParameter (group, id);
    const juce::AudioProcessorParameter& hostView = parameter;
    return parameter.convertFrom0to1 (hostView.getValueForText (juce::String::fromUTF8 (text)));
}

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
