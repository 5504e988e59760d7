/*
 * Converts a parameter tree to and from JSON and sets parameters from stored values. The readers
 * gather the tree into a vector of typed pointers (collectParameters) and dispatch on the kind
 * with std::visit. Every write goes through setPlainValue, setChoiceIndex or setBoolValue, which
 * skip values already held and consult a thread-local flag, raised by
 * ScopedUnreportedParameterChanges, to decide whether listeners and the host hear of the change.
 * deserializeParameters checks every member before setting any, while the flat reader sets
 * parameters as it meets them.
 */
#include "ParameterValues.h"

#include <plugin/Logger.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace qlib::state
{
namespace
{
    /** Raised by ScopedUnreportedParameterChanges on its thread. */
    thread_local bool changesGoUnreported = false;

    // The flag is thread-local, so a guard held on the message thread does not silence changes
    // made on another thread.
    void applyNormalisedValue (juce::AudioProcessorParameter& parameter, float normalised)
    {
        if (changesGoUnreported)
            parameter.setValue (normalised);
        else
            parameter.setValueNotifyingHost (normalised);
    }

    using ParameterRef = std::variant<params::FloatParameter*, params::ChoiceParameter*, params::BoolParameter*>;

    std::vector<ParameterRef> collectParameters (const params::ParamHolder& root)
    {
        std::vector<ParameterRef> parameters;
        parameters.reserve (static_cast<std::size_t> (root.count()));
        // The generic lambda is instantiated once per parameter type, and each pointer converts
        // into the matching variant alternative.
        root.doForAllParameters ([&parameters] (auto& parameter, std::size_t) { parameters.emplace_back (&parameter); });
        return parameters;
    }

    const juce::String& identifierOf (const ParameterRef& ref)
    {
        return std::visit ([] (auto* parameter) -> const juce::String& { return parameter->paramID; }, ref);
    }

    [[noreturn]] void rejectParameterValue (const juce::String& identifier, const char* expected, const nlohmann::json& value)
    {
        throw std::invalid_argument ("parameter " + identifier.toStdString() + ": expected " + expected + ", got "
                                     + value.type_name());
    }

    /** A JSON number limited to what a float holds: a double beyond that has no defined conversion. */
    float toFloat (double d)
    {
        // Example: 1e40 becomes the float maximum and -1e40 its negative; anything inside the
        // range converts directly.
        constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
        return static_cast<float> (d > largest ? largest : (d < -largest ? -largest : d));
    }

    /** A JSON number as an int, a fraction truncated toward zero, limited to the int range. */
    int toInt (const nlohmann::json& value)
    {
        // Each kind of JSON number is read as its own type, so a large integer is not first
        // rounded through double. Examples: unsigned 5000000000 gives INT_MAX, integer -5000000000
        // gives INT_MIN, and 3.9 or -3.9 truncate to 3 or -3.
        if (value.is_number_unsigned())
        {
            const auto u = value.get<std::uint64_t>();
            return u > static_cast<std::uint64_t> (std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                                    : static_cast<int> (u);
        }
        if (value.is_number_integer())
        {
            const auto i = value.get<std::int64_t>();
            return static_cast<int> (std::clamp<std::int64_t> (i, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        }
        // The double is clamped before the cast, since converting a double outside the int range
        // is undefined.
        const auto d = std::trunc (value.get<double>());
        return static_cast<int> (std::clamp (d, (double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max()));
    }

    int defaultIndexOf (const params::ChoiceParameter& parameter)
    {
        // getDefaultValue is private in the JUCE class, public in its base.
        const juce::AudioProcessorParameter& base = parameter;
        // The default is normalised, so it is mapped back to a choice position and rounded to the
        // nearest index.
        return juce::roundToInt (parameter.convertFrom0to1 (base.getDefaultValue()));
    }

    bool defaultOf (const params::BoolParameter& parameter)
    {
        const juce::AudioProcessorParameter& base = parameter;
        // A bool parameter's normalised default counts as true at 0.5 and above.
        return base.getDefaultValue() >= 0.5f;
    }

    void resetToDefault (const ParameterRef& ref)
    {
        std::visit (
            [] (auto* parameter) {
                using P = std::remove_pointer_t<decltype (parameter)>;
                // Resets go through the same setters as a load, so they obey the
                // unreported-changes flag and do nothing for a parameter already at its default.
                if constexpr (std::is_same_v<P, params::FloatParameter>)
                    setPlainValue (*parameter, parameter->getDefaultPlainValue());
                else if constexpr (std::is_same_v<P, params::ChoiceParameter>)
                    setChoiceIndex (*parameter, defaultIndexOf (*parameter));
                else
                    setBoolValue (*parameter, defaultOf (*parameter));
            },
            ref);
    }
} // namespace

float normalisedValueFor (const juce::RangedAudioParameter& parameter, float plain)
{
    const auto& range = parameter.getNormalisableRange();
    // The target is first made legal: a plain value above the range maximum, for example, is
    // snapped to that maximum, so the search aims at a value the parameter can hold.
    const auto target = range.snapToLegalValue (plain);

    auto normalised = parameter.convertTo0to1 (target);
    auto reached = parameter.convertFrom0to1 (normalised);
    if (reached == target)
        return normalised;

    // Walk one float step at a time towards the target until it is met or passed; the mapping
    // rises with the normalised value, and the first guess is off by a few steps at most.
    const bool below = reached < target;
    auto best = normalised;
    auto bestError = std::abs (reached - target);
    // The walk is capped at 4096 steps; it also stops when nextafter can move no further (at 0 or
    // 1), when the target is met, or once the mapped value crosses to the other side of the
    // target.
    for (int step = 0; step < 4096; ++step)
    {
        // below picks the direction: when the first guess maps under the target, the normalised
        // value moves towards 1, otherwise towards 0.
        const auto next = std::nextafter (normalised, below ? 1.0f : 0.0f);
        if (next == normalised)
            break;
        normalised = next;
        reached = parameter.convertFrom0to1 (normalised);

        const auto error = std::abs (reached - target);
        // Only a strictly smaller error replaces the best, so among equally close candidates the
        // first one met is kept.
        if (error < bestError)
        {
            best = normalised;
            bestError = error;
        }
        // (reached > target) == below becomes true once the mapped value has passed the target,
        // after which further steps on a rising mapping only move away.
        if (reached == target || (reached > target) == below)
            break;
    }
    return best;
}

// Saving the previous flag lets guards nest: an inner guard's destructor leaves an outer one still
// in force.
ScopedUnreportedParameterChanges::ScopedUnreportedParameterChanges() noexcept
    : previous (std::exchange (changesGoUnreported, true))
{
}

ScopedUnreportedParameterChanges::~ScopedUnreportedParameterChanges()
{
    changesGoUnreported = previous;
}

void setPlainValue (params::FloatParameter& parameter, float plain)
{
    // Stored as it is rather than through a normalised value, which could land a float step
    // off: a saved value loads back bit for bit and a reset gives exactly the default.
    if (parameter.storePlainValueExact (plain) && ! changesGoUnreported)
        parameter.sendValueChangedMessageToListeners (parameter.getValue());
}

void setChoiceIndex (params::ChoiceParameter& parameter, int index)
{
    // Example: with three choices, index 7 becomes 2 and -1 becomes 0; with no choices the upper
    // bound is jmax (0, -1) = 0.
    const auto clamped = juce::jlimit (0, juce::jmax (0, parameter.choices.size() - 1), index);
    // Comparing indices first skips the write, and any notification, when the choice already
    // holds.
    if (clamped != parameter.getIndex())
        applyNormalisedValue (parameter, parameter.convertTo0to1 (static_cast<float> (clamped)));
}

void setBoolValue (params::BoolParameter& parameter, bool value)
{
    if (value != parameter.get())
        applyNormalisedValue (parameter, value ? 1.0f : 0.0f);
}

nlohmann::json serializeParameters (const params::ParamHolder& root)
{
    auto object = nlohmann::json::object();
    root.doForAllParameters ([&object] (auto& parameter, std::size_t) {
        using P = std::remove_reference_t<decltype (parameter)>;
        auto& member = object[parameter.paramID.toStdString()];
        if constexpr (std::is_same_v<P, params::FloatParameter>)
            member = static_cast<double> (parameter.get());
        else if constexpr (std::is_same_v<P, params::ChoiceParameter>)
            member = parameter.getIndex();
        else
            member = parameter.get();
    });
    return object;
}

void deserializeParameters (const params::ParamHolder& root, const nlohmann::json& json)
{
    if (! json.is_object())
        throw std::invalid_argument (std::string ("\"params\" is not an object but ") + json.type_name());

    const auto parameters = collectParameters (root);
    std::vector<const nlohmann::json*> members;
    members.reserve (parameters.size());

    // Every member is checked before any parameter is set: a document with one bad value
    // leaves every parameter as it was.
    for (const auto& ref : parameters)
    {
        // The tree's identifiers drive the lookup, so members naming no parameter are never
        // visited.
        const auto member = json.find (identifierOf (ref).toStdString());
        const auto* value = member == json.end() ? nullptr : &*member;
        // members holds one entry per parameter in the order of parameters, nullptr for a missing
        // member, so the second pass indexes both alike.
        members.push_back (value);
        // Missing and null members are not type-checked; the second pass resets them.
        if (value == nullptr || value->is_null())
            continue;

        // Bool parameters accept only true or false; float and choice parameters accept any number
        // or a boolean. rejectParameterValue throws, ending the pass before anything is set.
        std::visit (
            [value] (auto* parameter) {
                using P = std::remove_pointer_t<decltype (parameter)>;
                if constexpr (std::is_same_v<P, params::BoolParameter>)
                {
                    if (! value->is_boolean())
                        rejectParameterValue (parameter->paramID, "true or false", *value);
                }
                else if (! value->is_number() && ! value->is_boolean())
                {
                    rejectParameterValue (parameter->paramID, "a number", *value);
                }
            },
            ref);
    }

    for (std::size_t i = 0; i < parameters.size(); ++i)
    {
        const auto& ref = parameters[i];
        const auto* member = members[i];
        if (member == nullptr)
        {
            resetToDefault (ref);
            continue;
        }

        const auto& value = *member;
        // Only a floating-point member can be non-finite, so it is read as double only in that
        // case.
        if (value.is_null() || (value.is_number_float() && ! std::isfinite (value.get<double>())))
        {
            // One value lost (a NaN is saved as null) must not cost the rest of the project.
            plugin::log ("Resetting parameter \"{}\" to its default: the saved value is {}",
                         identifierOf (ref).toStdString(),
                         value.is_null() ? "null" : "not a finite number");
            resetToDefault (ref);
            continue;
        }

        std::visit (
            [&value] (auto* parameter) {
                using P = std::remove_pointer_t<decltype (parameter)>;
                // A boolean reaching here passed the first pass: for float and choice it stands
                // for 1 or 0, and a bool parameter is known to hold a boolean, so get<bool> cannot
                // throw.
                if constexpr (std::is_same_v<P, params::FloatParameter>)
                    setPlainValue (*parameter, value.is_number() ? toFloat (value.get<double>()) : (value.get<bool>() ? 1.0f : 0.0f));
                else if constexpr (std::is_same_v<P, params::ChoiceParameter>)
                    setChoiceIndex (*parameter, value.is_number() ? toInt (value) : (value.get<bool>() ? 1 : 0));
                else
                    setBoolValue (*parameter, value.get<bool>());
            },
            ref);
    }
}

void deserializeFlatParameters (const params::ParamHolder& root, const nlohmann::json& pairs)
{
    const auto parameters = collectParameters (root);
    std::unordered_map<std::string, std::size_t> indexOfIdentifier;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        indexOfIdentifier.emplace (identifierOf (parameters[i]).toStdString(), i);

    std::vector<bool> named (parameters.size(), false);
    bool anyMatched = false;

    // An unpaired last element is ignored, as i + 1 < size stops the loop before it.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    {
        const auto& identifier = pairs[i];
        if (! identifier.is_string())
            throw std::invalid_argument ("parameter identifier is not a string");

        const auto found = indexOfIdentifier.find (identifier.get_ref<const std::string&>());
        if (found == indexOfIdentifier.end())
            continue;

        named[found->second] = true;
        anyMatched = true;

        const auto& value = pairs[i + 1];
        // Unlike the object form nothing is checked in advance: parameters are set in pair order,
        // so a bad identifier later in the list throws with earlier ones already changed. Values
        // of the wrong kind fall back to 0 or false instead of throwing.
        std::visit (
            [&value] (auto* parameter) {
                using P = std::remove_pointer_t<decltype (parameter)>;
                if constexpr (std::is_same_v<P, params::FloatParameter>)
                    setPlainValue (*parameter, value.is_number() ? toFloat (value.get<double>()) : 0.0f);
                else if constexpr (std::is_same_v<P, params::ChoiceParameter>)
                    setChoiceIndex (*parameter, value.is_number() ? toInt (value) : 0);
                else
                    setBoolValue (*parameter, value.is_boolean() && value.get<bool>());
            },
            parameters[found->second]);
    }

    // A list naming none of the tree's parameters leaves them all as they were instead of
    // resetting everything.
    if (! anyMatched)
        return;

    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (! named[i])
            resetToDefault (parameters[i]);
}

void resetParameters (const params::ParamHolder& root)
{
    // Each parameter goes through resetToDefault, so one already at its default is not written.
    for (const auto& ref : collectParameters (root))
        resetToDefault (ref);
}
} // namespace qlib::state
