#pragma once

#include "FloatParameterKinds.h"
#include "ParameterFactories.h"

#include <core/OptionalPointer.h>
#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/EnumChoiceParameter.h>
#include <params/MetricParameter.h>
#include <params/ParamHolder.h>

#include <memory>
#include <string_view>

namespace quenz
{
/** Saved states and hosts know every parameter of the plug-in under this version hint. */
inline constexpr int parameterVersionHint = 10000;

/** How a group holds a parameter: owned until registered, then only referred to. */
template <typename Parameter>
using Param = qlib::core::OptionalPointer<Parameter>;

/**
 * Makes parameters, one line each, with one factory per kind:
 *     make.freq ("frequency", " frequency", createSkewedRange (25.0f, 200.0f, 0.8180679f), 50.0f)
 * The identifier is the identifier prefix followed by the word, the display name the display
 * prefix followed by the text (which brings its own leading blank); the version hint is
 * parameterVersionHint.
 *
 * A factory bound to a group registers every parameter there as it makes it, so the members of
 * a group that are initialised by it register in declaration order, and the pointer handed back
 * only refers to the parameter. An unbound factory leaves each parameter owned by the pointer
 * it returns, for whoever registers it later (an effect block, whose voice registers the
 * block's parameters in its own order). Runs on the message thread, while the tree is built.
 */
class ParamFactory
{
public:
    using Range = juce::NormalisableRange<float>;

    /** A factory that registers nothing. */
    ParamFactory (std::string_view idPrefix, std::string_view displayPrefix);

    /** A factory that registers every parameter it makes in group, which must outlive it. */
    ParamFactory (std::string_view idPrefix, std::string_view displayPrefix, qlib::params::ParamHolder& group);

    /** The same names, with the registration left to the caller. */
    [[nodiscard]] ParamFactory unregistered() const;

    /** The same names, registering in group. */
    [[nodiscard]] ParamFactory registeringIn (qlib::params::ParamHolder& group) const;

    /** The same factory with a word after the identifier prefix ("master_" + "limiter_drive"). */
    [[nodiscard]] ParamFactory prefixed (std::string_view word) const;

    /** Adds a nested group to this factory's group, at the place the next parameter would take; nothing when unbound. */
    void join (qlib::params::ParamHolder& nestedGroup) const;

    [[nodiscard]] juce::ParameterID id (std::string_view word) const;
    [[nodiscard]] juce::String name (std::string_view text) const;
    [[nodiscard]] const juce::String& getIdPrefix() const noexcept { return idPrefix; }
    [[nodiscard]] const juce::String& getDisplayPrefix() const noexcept { return displayPrefix; }

    // Frequencies
    [[nodiscard]] Param<FreqParameter> freq (std::string_view word, std::string_view text, const Range& range, float defaultValue) const;
    [[nodiscard]] Param<TweakFreqParameter> tweakFreq (std::string_view word, std::string_view text, const Range& range, float defaultValue) const;

    // Times in milliseconds
    [[nodiscard]] Param<TimeMsParameter> time (std::string_view word, std::string_view text, const Range& range, float defaultValue) const;
    [[nodiscard]] Param<TweakTimeMsParameter> tweakTime (std::string_view word, std::string_view text, const Range& range, float defaultValue) const;

    // Gains in dB, and the compressor's ratio
    [[nodiscard]] Param<GainParameter> gain (std::string_view word, std::string_view text, const Range& range, float defaultValue) const;
    [[nodiscard]] Param<TweakGainParameter> tweakGain (std::string_view word, std::string_view text, const Range& range, float defaultValue) const;
    [[nodiscard]] Param<MixerGainParameter> mixerGain (std::string_view word, std::string_view text, const Range& range, float defaultValue, float minusInfinityDb) const;
    [[nodiscard]] Param<TweakRatioParameter> ratio (std::string_view word, std::string_view text, const Range& range) const;

    // Percentages: 0 to 1, or -1 to 1
    [[nodiscard]] Param<PercentParameter> percent (std::string_view word, std::string_view text, float defaultValue) const;
    [[nodiscard]] Param<PercentParameter> bipolarPercent (std::string_view word, std::string_view text, float defaultValue) const;

    // Plain values with the definition's own texts
    [[nodiscard]] Param<FloatParameterBase> plain (std::string_view word,
                                                   std::string_view text,
                                                   const Range& range,
                                                   float defaultValue,
                                                   ValueToTextFunction valueToText,
                                                   TextToValueFunction textToValue) const;
    /** A plain value shown with two decimals and read back as a number. */
    [[nodiscard]] Param<FloatParameterBase> twoDecimals (std::string_view word, std::string_view text, const Range& range, float defaultValue) const;

    // Values with a metric prefix and a unit ("4.70 nF", "2.0 kΩ")
    [[nodiscard]] Param<qlib::params::MetricParameter> metric (std::string_view word,
                                                               std::string_view text,
                                                               const Range& range,
                                                               float defaultValue,
                                                               const juce::String& unit,
                                                               int numDecimals) const;

    // Choices and switches
    [[nodiscard]] Param<qlib::params::ChoiceParameter> choice (std::string_view word, std::string_view text, const juce::StringArray& choices, int defaultIndex) const;

    template <typename Enum>
    [[nodiscard]] Param<qlib::params::EnumChoiceParameter<Enum>> enumChoice (std::string_view word,
                                                                             std::string_view text,
                                                                             Enum defaultValue,
                                                                             const juce::StringArray& valueNames) const
    {
        return registered (std::make_unique<qlib::params::EnumChoiceParameter<Enum>> (id (word), name (text), defaultValue, valueNames));
    }

    [[nodiscard]] Param<qlib::params::BoolParameter> toggle (std::string_view word, std::string_view text, bool defaultValue) const;

private:
    ParamFactory (juce::String idPrefix, juce::String displayPrefix, qlib::params::ParamHolder* group);

    template <typename Kind>
    [[nodiscard]] Param<Kind> ranged (std::string_view word, std::string_view text, const Range& range, float defaultValue) const;

    /** The parameter, registered when the factory is bound to a group. */
    template <typename Parameter>
    [[nodiscard]] Param<Parameter> registered (std::unique_ptr<Parameter> parameter) const
    {
        Param<Parameter> held { std::move (parameter) };
        if (group != nullptr)
            group->add (held);
        return held;
    }

    juce::String idPrefix;
    juce::String displayPrefix;
    qlib::params::ParamHolder* group = nullptr;
};
} // namespace quenz
