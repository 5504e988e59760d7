/*
 * Keeps a list of pointers to named values and moves them as a group to and from JSON: serialize
 * lets each value write its own member into one object, and the two readers match object members
 * or flat key/value pairs to values by key. Every read goes through read, so a value that throws
 * std::out_of_range falls back to its default on its own, while any other exception reaches the
 * caller.
 */
#include "NonParamState.h"

#include <plugin/Logger.h>

#include <stdexcept>
#include <string>

namespace qlib::state
{
namespace
{
    /**
     * One value out of its range (an editor size a host set beyond the editor's limits, say)
     * must not cost the rest of the project: it goes back to its default on its own.
     */
    void read (StateValueBase& value, const nlohmann::json& json)
    {
        try
        {
            value.deserialize (json);
        }
        catch (const std::out_of_range& e)
        {
            plugin::log ("Resetting state value \"{}\" to its default: {}", value.key, e.what());
            value.reset();
        }
    }
} // namespace

// Null pointers are skipped, so every stored pointer can be dereferenced without a check.
void NonParamState::addStateValues (std::initializer_list<StateValueBase*> newValues)
{
    for (auto* value : newValues)
        if (value != nullptr)
            values.push_back (value);
}

nlohmann::json NonParamState::serialize() const
{
    auto object = nlohmann::json::object();
    for (const auto* value : values)
        value->serialize (object);
    return object;
}

void NonParamState::deserialize (const nlohmann::json& json)
{
    if (! json.is_object())
    {
        reset();
        return;
    }

    for (auto* value : values)
    {
        const auto member = json.find (std::string { value->key });
        if (member != json.end())
            read (*value, *member);
        else
            value->reset();
    }
}

void NonParamState::deserializeFlat (const nlohmann::json& pairs)
{
    std::vector<bool> named (values.size(), false);
    bool anyMatched = false;

    // The condition i + 1 < size ignores an unpaired last element: for ["a", 1, "b"] only "a" is
    // read.
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    {
        const auto& key = pairs[i];
        if (! key.is_string())
            throw std::invalid_argument ("state value key is not a string");

        const auto& keyText = key.get_ref<const std::string&>();
        // No break: every value carrying this key reads the pair, and a later pair with the same
        // key overwrites what an earlier one set.
        for (std::size_t v = 0; v < values.size(); ++v)
        {
            if (values[v]->key == keyText)
            {
                read (*values[v], pairs[i + 1]);
                named[v] = true;
                anyMatched = true;
            }
        }
    }

    // A list naming none of these keys leaves every value as it was instead of resetting them all.
    if (! anyMatched)
        return;

    for (std::size_t v = 0; v < values.size(); ++v)
        if (! named[v])
            values[v]->reset();
}

void NonParamState::reset()
{
    for (auto* value : values)
        value->reset();
}
} // namespace qlib::state
