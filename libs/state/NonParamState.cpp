#include "NonParamState.h"

#include <stdexcept>
#include <string>

namespace qlib::state
{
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
            value->deserialize (*member);
        else
            value->reset();
    }
}

void NonParamState::deserializeFlat (const nlohmann::json& pairs)
{
    std::vector<bool> named (values.size(), false);
    bool anyMatched = false;

    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2)
    {
        const auto& key = pairs[i];
        if (! key.is_string())
            throw std::invalid_argument ("state value key is not a string");

        const auto& keyText = key.get_ref<const std::string&>();
        for (std::size_t v = 0; v < values.size(); ++v)
        {
            if (values[v]->key == keyText)
            {
                values[v]->deserialize (pairs[i + 1]);
                named[v] = true;
                anyMatched = true;
            }
        }
    }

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
