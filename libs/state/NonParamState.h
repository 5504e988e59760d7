#pragma once

#include "StateValue.h"

#include <core/Version.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <initializer_list>
#include <vector>

namespace qlib::state
{
/**
 * The ordered list of named values that are saved with the plug-in state and reset with it.
 * The values themselves live in the class that derives from this one; the list only refers
 * to them, in the order they were added.
 */
class NonParamState
{
public:
    NonParamState() = default;
    virtual ~NonParamState() = default;

    NonParamState (const NonParamState&) = delete;
    NonParamState& operator= (const NonParamState&) = delete;

    /** Appends values to the list; each value must outlive this object. */
    void addStateValues (std::initializer_list<StateValueBase*> newValues);

    [[nodiscard]] const std::vector<StateValueBase*>& getValues() const noexcept { return values; }

    /** One object with a member per listed value. Safe on any thread (values lock themselves). */
    [[nodiscard]] nlohmann::json serialize() const;

    /**
     * Object form: from an object, each listed value whose key is present is read from it and
     * every other one is reset; anything that is not an object resets every value. A value
     * whose JSON is of its kind but out of its range is reset alone, with a log line. Throws
     * on the first value that rejects the type of its JSON (values read before it keep what
     * they read).
     */
    void deserialize (const nlohmann::json& json);

    /**
     * Old flat form [key, value, key, value, ...]: values are read from the pairs whose key
     * matches theirs; when at least one pair matched, every value named by no pair is reset.
     * Out-of-range values as in the object form. Throws for a key that is not a string and for
     * a value that rejects the type of its JSON. The caller checks the list is an array of
     * even length.
     */
    void deserializeFlat (const nlohmann::json& pairs);

    /** Every listed value back to its default. */
    void reset();

    /** Offered the version of each state loaded; unset by default. */
    std::function<void (const core::Version&)> versionStreamingCallback;

private:
    std::vector<StateValueBase*> values;
};
} // namespace qlib::state
