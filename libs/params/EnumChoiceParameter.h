#pragma once

#include "ChoiceParameter.h"

#include <type_traits>

namespace qlib::params
{
/**
 * A choice parameter over an enumeration whose values are 0, 1, 2 ... in order.
 *
 * The language cannot list an enumeration's names, so the caller passes them, in
 * value order, as they are written in the code; each underscore becomes a blank in
 * the shown text ("Bus_1" shows "Bus 1"). The parameter stores the index and get()
 * turns it back into the enumeration value.
 */
template <typename EnumType>
class EnumChoiceParameter : public ChoiceParameter
{
    static_assert (std::is_enum_v<EnumType>, "EnumChoiceParameter needs an enumeration type");

public:
    EnumChoiceParameter (const juce::ParameterID& parameterID,
                         const juce::String& parameterName,
                         EnumType defaultChoice,
                         const juce::StringArray& enumValueNames)
        : ChoiceParameter (parameterID,
                           parameterName,
                           toChoiceTexts (enumValueNames),
                           static_cast<int> (defaultChoice))
    {
        jassert (static_cast<int> (defaultChoice) >= 0 && static_cast<int> (defaultChoice) < enumValueNames.size());
    }

    [[nodiscard]] EnumType get() const noexcept { return static_cast<EnumType> (getIndex()); }

private:
    static juce::StringArray toChoiceTexts (juce::StringArray names)
    {
        for (auto& name : names)
            name = name.replaceCharacter ('_', ' ');
        return names;
    }
};
} // namespace qlib::params
