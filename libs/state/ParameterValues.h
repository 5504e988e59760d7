#pragma once

#include <params/ParamHolder.h>

#include <nlohmann/json.hpp>

/**
 * Reading and writing the parameters of a tree as JSON, and setting them from stored values.
 * Everything here runs on the message thread, except serializeParameters, which only reads
 * the parameters' atomic values and may run on any thread.
 */
namespace qlib::state
{
/**
 * The normalised value under which a host's setValue makes the parameter store exactly `plain`
 * (clamped to its range), or, when no normalised value maps there exactly, the one that comes
 * closest.
 *
 * The normalised mapping and its inverse are not exact inverses in single precision: setting
 * convertTo0to1 (v) may store a neighbour of v. This searches the neighbourhood for the best
 * normalised value, for code that can only set a parameter the host's way; the state itself
 * stores float values exactly (setPlainValue).
 */
[[nodiscard]] float normalisedValueFor (const juce::RangedAudioParameter& parameter, float plain);

/**
 * While one lives, setPlainValue, setChoiceIndex and setBoolValue on its thread store values
 * without telling the parameter's listeners or the processor's. For a host's load: a host
 * wrapper takes a change it hears of on the message thread, outside its own load call, for the
 * user's edit, which the host sends back to the plug-in or writes as automation, and a load
 * applied later than the host's call is outside that call. Whoever holds one has the listeners
 * compare every parameter afterwards (ParameterListeners::updateBroadcastersFromMessageThread).
 */
class ScopedUnreportedParameterChanges
{
public:
    ScopedUnreportedParameterChanges() noexcept;
    ~ScopedUnreportedParameterChanges();

    ScopedUnreportedParameterChanges (const ScopedUnreportedParameterChanges&) = delete;
    ScopedUnreportedParameterChanges& operator= (const ScopedUnreportedParameterChanges&) = delete;

private:
    bool previous;
};

/**
 * Sets a float parameter to exactly a plain value (limited to its range), notifying the host,
 * when it differs. A non-finite value leaves the parameter as it is.
 */
void setPlainValue (params::FloatParameter& parameter, float plain);

/** Sets a choice parameter to an index (clamped to its choices), notifying the host, when it differs. */
void setChoiceIndex (params::ChoiceParameter& parameter, int index);

/** Sets a bool parameter, notifying the host, when it differs. */
void setBoolValue (params::BoolParameter& parameter, bool value);

/**
 * One object with a member per parameter of the tree, keyed by identifier: a float parameter's
 * plain value (single precision widened to double), a choice parameter's index, a bool
 * parameter's true or false.
 */
[[nodiscard]] nlohmann::json serializeParameters (const params::ParamHolder& root);

/**
 * Sets every parameter of the tree from an object keyed by identifier; a parameter without a
 * member goes back to its default. Members naming no parameter are ignored. Accepted:
 * float, any number or true/false (as 1/0); choice, any number (a fraction truncated toward
 * zero) or true/false; bool, true or false. A member that is null (what a non-finite value is
 * saved as) or a non-finite number sets its parameter to the default, with a log line.
 * Throws std::invalid_argument for anything else and when `json` is not an object; every
 * member is checked first, so then no parameter has changed.
 */
void deserializeParameters (const params::ParamHolder& root, const nlohmann::json& json);

/**
 * The old flat form [identifier, value, identifier, value, ...]: each parameter named by a pair
 * is set (float: the value when it is a number, else 0; choice: the value as an integer when
 * it is a number, else 0; bool: the value when it is true or false, else false). When at least
 * one pair named a parameter, every parameter named by no pair goes back to its default.
 * Throws std::invalid_argument for an identifier that is not a string. The caller checks that
 * the list is an array of even length.
 */
void deserializeFlatParameters (const params::ParamHolder& root, const nlohmann::json& pairs);

/** Every parameter of the tree back to its default, notifying the host. */
void resetParameters (const params::ParamHolder& root);
} // namespace qlib::state
