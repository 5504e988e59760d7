/*
 * Builds parameters of each kind from a short word and a display text, joining them onto the
 * stored identifier and display prefixes, with parameterVersionHint as the version hint. Every
 * maker reaches registered, either directly or through ranged or plain, and registered adds the
 * parameter to the bound group when there is one. The derived factories (unregistered,
 * registeringIn, prefixed) copy the prefixes and change only the group or the identifier prefix.
 * The public constructors read UTF-8 string views and forward to the private one.
 */
#include "ParamFactory.h"

#include "ParamTextConversions.h"

namespace quenz
{
namespace
{
    // Passing the length lets a view that is not null-terminated be read; its bytes are taken as
    // UTF-8.
    juce::String fromUtf8 (std::string_view text)
    {
        return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    }
} // namespace

// A null group means the factory is unbound and registered only wraps each parameter.
ParamFactory::ParamFactory (juce::String idPrefixToUse, juce::String displayPrefixToUse, qlib::params::ParamHolder* groupToUse)
    : idPrefix (std::move (idPrefixToUse)),
      displayPrefix (std::move (displayPrefixToUse)),
      group (groupToUse)
{
}

ParamFactory::ParamFactory (std::string_view idPrefixToUse, std::string_view displayPrefixToUse)
    : ParamFactory (fromUtf8 (idPrefixToUse), fromUtf8 (displayPrefixToUse), nullptr)
{
}

// Only the address is kept, so group has to outlive this factory and every factory derived from
// it.
ParamFactory::ParamFactory (std::string_view idPrefixToUse, std::string_view displayPrefixToUse, qlib::params::ParamHolder& groupToUse)
    : ParamFactory (fromUtf8 (idPrefixToUse), fromUtf8 (displayPrefixToUse), &groupToUse)
{
}

ParamFactory ParamFactory::unregistered() const
{
    return { idPrefix, displayPrefix, nullptr };
}

ParamFactory ParamFactory::registeringIn (qlib::params::ParamHolder& groupToUse) const
{
    return { idPrefix, displayPrefix, &groupToUse };
}

ParamFactory ParamFactory::prefixed (std::string_view word) const
{
    // Only the identifier prefix grows and the display prefix stays as it is: with prefix
    // "master_" and word "limiter_", id ("drive") gives "master_limiter_drive".
    return { idPrefix + fromUtf8 (word), displayPrefix, group };
}

// Calling this between two makers places the nested group between their parameters in the group's
// order. When the factory is unbound, the caller has to place the nested group itself.
void ParamFactory::join (qlib::params::ParamHolder& nestedGroup) const
{
    if (group != nullptr)
        group->add (nestedGroup);
}

juce::ParameterID ParamFactory::id (std::string_view word) const
{
    // With prefix "master_", id ("drive") gives "master_drive" with version hint 10000.
    return { idPrefix + fromUtf8 (word), parameterVersionHint };
}

juce::String ParamFactory::name (std::string_view text) const
{
    // No blank is inserted, so the text supplies its own: display prefix "Master" and text "
    // drive" give "Master drive".
    return displayPrefix + fromUtf8 (text);
}

// The kinds made from a range and a default alone.
template <typename Kind>
Param<Kind> ParamFactory::ranged (std::string_view word, std::string_view text, const Range& range, float defaultValue) const
{
    // Serves the six one-line makers below, whose kinds take only an identifier, a name, a range
    // and a default.
    return registered (std::make_unique<Kind> (id (word), name (text), range, defaultValue));
}

// clang-format off
Param<FreqParameter> ParamFactory::freq (std::string_view word, std::string_view text, const Range& range, float value) const { return ranged<FreqParameter> (word, text, range, value); }
Param<TweakFreqParameter> ParamFactory::tweakFreq (std::string_view word, std::string_view text, const Range& range, float value) const { return ranged<TweakFreqParameter> (word, text, range, value); }
Param<TimeMsParameter> ParamFactory::time (std::string_view word, std::string_view text, const Range& range, float value) const { return ranged<TimeMsParameter> (word, text, range, value); }
Param<TweakTimeMsParameter> ParamFactory::tweakTime (std::string_view word, std::string_view text, const Range& range, float value) const { return ranged<TweakTimeMsParameter> (word, text, range, value); }
Param<GainParameter> ParamFactory::gain (std::string_view word, std::string_view text, const Range& range, float value) const { return ranged<GainParameter> (word, text, range, value); }
Param<TweakGainParameter> ParamFactory::tweakGain (std::string_view word, std::string_view text, const Range& range, float value) const { return ranged<TweakGainParameter> (word, text, range, value); }
// clang-format on

Param<MixerGainParameter> ParamFactory::mixerGain (std::string_view word, std::string_view text, const Range& range, float defaultValue, float minusInfinityDb) const
{
    // Unlike the ranged kinds, this one also receives minusInfinityDb.
    return registered (std::make_unique<MixerGainParameter> (id (word), name (text), range, defaultValue, minusInfinityDb));
}

Param<TweakRatioParameter> ParamFactory::ratio (std::string_view word, std::string_view text, const Range& range) const
{
    // No default value is passed; the kind's constructor takes only the range.
    return registered (std::make_unique<TweakRatioParameter> (id (word), name (text), range));
}

Param<PercentParameter> ParamFactory::percent (std::string_view word, std::string_view text, float defaultValue) const
{
    // The final false is the only difference from bipolarPercent, which passes true.
    return registered (std::make_unique<PercentParameter> (id (word), name (text), defaultValue, false));
}

Param<PercentParameter> ParamFactory::bipolarPercent (std::string_view word, std::string_view text, float defaultValue) const
{
    return registered (std::make_unique<PercentParameter> (id (word), name (text), defaultValue, true));
}

// Either function pointer may be null.
Param<FloatParameterBase> ParamFactory::plain (std::string_view word,
                                               std::string_view text,
                                               const Range& range,
                                               float defaultValue,
                                               ValueToTextFunction valueToText,
                                               TextToValueFunction textToValue) const
{
    // A null function gives an empty conversion, as createFloatParameter does.
    return registered (std::make_unique<FloatParameterBase> (
        id (word),
        name (text),
        range,
        defaultValue,
        valueToText != nullptr ? FloatParameterBase::ValueToText { valueToText } : FloatParameterBase::ValueToText {},
        textToValue != nullptr ? FloatParameterBase::TextToValue { textToValue } : FloatParameterBase::TextToValue {}));
}

Param<FloatParameterBase> ParamFactory::twoDecimals (std::string_view word, std::string_view text, const Range& range, float defaultValue) const
{
    // Shows 0.5 as "0.50" and reads typed text back through parseNumber.
    return plain (word, text, range, defaultValue, &formatTwoDecimals, &parseNumber);
}

Param<qlib::params::MetricParameter> ParamFactory::metric (std::string_view word,
                                                           std::string_view text,
                                                           const Range& range,
                                                           float defaultValue,
                                                           const juce::String& unit,
                                                           int numDecimals) const
{
    return registered (std::make_unique<qlib::params::MetricParameter> (id (word), name (text), range, defaultValue, unit, numDecimals));
}

Param<qlib::params::ChoiceParameter> ParamFactory::choice (std::string_view word, std::string_view text, const juce::StringArray& choices, int defaultIndex) const
{
    // defaultIndex is handed on as given and is not checked against choices here.
    return registered (std::make_unique<qlib::params::ChoiceParameter> (id (word), name (text), choices, defaultIndex));
}

Param<qlib::params::BoolParameter> ParamFactory::toggle (std::string_view word, std::string_view text, bool defaultValue) const
{
    return registered (std::make_unique<qlib::params::BoolParameter> (id (word), name (text), defaultValue));
}
} // namespace quenz
