#pragma once

#include "VoiceTable.h"
#include "parameters/ParameterFactories.h"

#include <core/OptionalPointer.h>
#include <core/StringLiteral.h>

#include <cstddef>
#include <string_view>

/**
 * How every parameter block composes its identifiers and display names.
 *
 * A block is given two literals: the identifier prefix (the voice prefix joined with the
 * block word, "kick_a_" + "exciter_") and the display prefix (the voice's name, "kick a").
 * Each parameter's identifier is the identifier prefix followed directly by its word; its
 * display name is the display prefix followed by its text, which brings its own leading
 * blank. Both are composed in fixed-capacity literals and become juce::String only at the end.
 */
namespace quenz::dsp::naming
{
/** Saved states and hosts know every parameter of the plug-in under this version hint. */
inline constexpr int versionHint = 10000;

/** A text of the voice table as a literal of exactly its length. */
template <std::size_t Length>
[[nodiscard]] constexpr qlib::core::StringLiteral<Length + 1> toLiteral (std::string_view text) noexcept
{
    qlib::core::StringLiteral<Length + 1> literal;
    literal.append (text.data(), text.size());
    return literal;
}

/** The identifier prefix of a voice's parameters ("kick_a_", "cong_hi_"). */
template <Voice V>
inline constexpr auto voiceIdPrefix = toLiteral<getVoiceFacts (V).parameterPrefix.size()> (getVoiceFacts (V).parameterPrefix);

/** The display prefix of a voice's parameters: its display name ("kick a", "conga high"). */
template <Voice V>
inline constexpr auto voiceDisplayPrefix = toLiteral<getVoiceFacts (V).displayName.size()> (getVoiceFacts (V).displayName);

/** The identifier prefix + word as a parameter ID carrying the version hint. */
template <std::size_t N, std::size_t M>
[[nodiscard]] juce::ParameterID makeID (const qlib::core::StringLiteral<N>& idPrefix, const char (&word)[M])
{
    return juce::ParameterID { toJuceString (idPrefix + word), versionHint };
}

/** The display prefix + text (the text begins with its own blank). */
template <std::size_t N, std::size_t M>
[[nodiscard]] juce::String makeName (const qlib::core::StringLiteral<N>& displayPrefix, const char (&text)[M])
{
    return toJuceString (displayPrefix + text);
}

/**
 * A plain FloatParameterBase (no frequency mapping, no offset) made through
 * createFloatParameter with the given text functions, returned owned.
 */
template <std::size_t N>
[[nodiscard]] qlib::core::OptionalPointer<FloatParameterBase> makePlainParameter (const juce::ParameterID& parameterID,
                                                                                 const qlib::core::StringLiteral<N>& name,
                                                                                 const juce::NormalisableRange<float>& valueRange,
                                                                                 float defaultValue,
                                                                                 ValueToTextFunction valueToText,
                                                                                 TextToValueFunction textToValue)
{
    qlib::core::OptionalPointer<FloatParameterBase> parameter;
    createFloatParameter (parameter, parameterID, name, valueRange, defaultValue, valueToText, textToValue);
    return parameter;
}
} // namespace quenz::dsp::naming
