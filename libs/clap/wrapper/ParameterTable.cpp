/*
 * Builds what the host sees of the processor's parameters and answers lookups on it. The
 * constructor first walks the processor's group tree to find each parameter's "/"-separated module
 * path. It then goes through the parameters in the processor's order and fills one entry for each:
 * its modulation interface, its step count, its host flags and a hashed id that is kept unique by
 * hashing again with a numbered suffix. From the finished entries it builds two side indexes: id
 * and entry pairs sorted for binary search, and processor index to entry. Only the constructor
 * changes the entries vector, so the pointers that lookups return stay valid for the table's life.
 */
#include "ParameterTable.h"

#include <params/ChoiceParameter.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace qlib::clap
{
double ParameterEntry::toHost (float normalised) const noexcept
{
    // A continuous parameter passes its normalised value through. A stepped one is clamped to 0 to
    // 1 and rounded to the nearest step: with numValues 5, a normalised 0.6 gives round(2.4) = 2.
    if (numValues <= 1)
        return normalised;
    return std::round ((double) juce::jlimit (0.0f, 1.0f, normalised) * (numValues - 1));
}

float ParameterEntry::toNormalised (double hostValue) const noexcept
{
    // NaN stays NaN so that applyParameterEvent can see it and drop the event, instead of the
    // clamp turning it into a valid value.
    if (std::isnan (hostValue))
        return std::numeric_limits<float>::quiet_NaN();
    const auto value = juce::jlimit (0.0, maxValue(), hostValue);
    if (numValues <= 1)
        return (float) value;
    // A stepped host value is rounded to a step index and divided by the last index: with
    // numValues 5, a host value of 2.6 gives 3 / 4 = 0.75.
    return (float) (std::round (value) / (numValues - 1));
}

namespace
{
    std::string identifierOf (const juce::AudioProcessorParameter& parameter)
    {
        // Parameters with a paramID are named by it. Any other parameter gets "#" plus its
        // processor index, for example "#3", so its id changes if it moves in the list.
        if (const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (&parameter))
            return withId->paramID.toStdString();
        std::string text { "#" };
        text += std::to_string (parameter.getParameterIndex());
        return text;
    }

    /** Each parameter's group path, "/"-separated, from the processor's tree. */
    void collectModules (const juce::AudioProcessorParameterGroup& group,
                         const std::string& path,
                         std::unordered_map<const juce::AudioProcessorParameter*, std::string>& modules)
    {
        // Depth-first walk. Top-level parameters get an empty path, and a group "Filter" inside
        // "Voice" gives "Voice/Filter".
        for (const auto* node : group)
        {
            if (const auto* parameter = node->getParameter())
                modules[parameter] = path;
            else if (const auto* subgroup = node->getGroup())
            {
                const auto name = subgroup->getName().toStdString();
                collectModules (*subgroup, path.empty() ? name : path + "/" + name, modules);
            }
        }
    }

    std::uint32_t flagsOf (const juce::AudioProcessorParameter& parameter,
                           const params::ModParameterMixin* modulation,
                           bool isBypass,
                           int numValues)
    {
        // The order of these steps matters. Bypass forces stepped whatever numValues says, enum
        // needs a ChoiceParameter that is not boolean, and the meta check runs last so that it
        // removes the automatable bit no matter what set it.
        std::uint32_t flags = 0;
        if (parameter.isAutomatable())
            flags |= CLAP_PARAM_IS_AUTOMATABLE;
        if (numValues > 1)
            flags |= CLAP_PARAM_IS_STEPPED;
        if (numValues > 1 && ! parameter.isBoolean() && dynamic_cast<const params::ChoiceParameter*> (&parameter) != nullptr)
            flags |= CLAP_PARAM_IS_ENUM;
        if (isBypass)
            flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;
        if (modulation != nullptr)
            flags |= CLAP_PARAM_IS_MODULATABLE;
        if (parameter.isMetaParameter())
            flags &= ~(std::uint32_t) CLAP_PARAM_IS_AUTOMATABLE;
        return flags;
    }
} // namespace

ParameterTable::ParameterTable (juce::AudioProcessor& processor)
{
    std::unordered_map<const juce::AudioProcessorParameter*, std::string> modules;
    collectModules (processor.getParameterTree(), {}, modules);

    const auto& parameters = processor.getParameters();
    const auto* bypass = processor.getBypassParameter();
    entries.reserve ((std::size_t) parameters.size());
    std::unordered_set<clap_id> taken;

    for (auto* parameter : parameters)
    {
        ParameterEntry entry;
        entry.parameter = parameter;
        // Only a mixin that says it supports monophonic modulation is kept. For the others,
        // modulation stays null, so they get no modulatable flag and their PARAM_MOD events are
        // ignored.
        if (auto* mixin = dynamic_cast<params::ModParameterMixin*> (parameter); mixin != nullptr && mixin->supportsMonophonicModulation())
            entry.modulation = mixin;
        const auto isBypass = parameter == bypass;
        // Discrete parameters are stepped; a bypass switch is one whatever it reports.
        if (parameter->isDiscrete() || parameter->isBoolean() || isBypass)
            entry.numValues = isBypass && ! parameter->isDiscrete() && ! parameter->isBoolean() ? 2 : juce::jmax (2, parameter->getNumSteps());
        entry.flags = flagsOf (*parameter, entry.modulation, isBypass, entry.numValues);
        // A parameter that is not in the tree keeps an empty module.
        if (const auto found = modules.find (parameter); found != modules.end())
            entry.module = found->second;

        const auto identifier = identifierOf (*parameter);
        auto id = fnv1a32 (identifier);
        // On a collision or CLAP_INVALID_ID this tries "identifier#1", "identifier#2" and so on.
        // Earlier parameters claim their ids first, so an id depends only on its identifier and on
        // the identifiers before it.
        for (int attempt = 1; id == CLAP_INVALID_ID || taken.count (id) != 0; ++attempt)
        {
            auto retry = identifier;
            retry += '#';
            retry += std::to_string (attempt);
            id = fnv1a32 (retry);
        }
        taken.insert (id);
        entry.id = id;

        entries.push_back (std::move (entry));
    }

    byId.reserve (entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        byId.emplace_back (entries[i].id, (std::uint32_t) i);
    // Ids are unique, so sorting the pairs orders them by id alone, which find's lower_bound
    // needs.
    std::sort (byId.begin(), byId.end());

    // -1 marks a processor index with no entry. An index reported outside the list's range is left
    // out rather than written.
    processorIndexToEntry.assign ((std::size_t) parameters.size(), -1);
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto index = entries[i].parameter->getParameterIndex();
        if (index >= 0 && index < (int) processorIndexToEntry.size())
            processorIndexToEntry[(std::size_t) index] = (int) i;
    }
}

const ParameterEntry* ParameterTable::find (clap_id id) const noexcept
{
    // Pairing the id with index 0 makes lower_bound land on that id's only pair. An absent id
    // gives null.
    const auto found = std::lower_bound (byId.begin(), byId.end(), std::pair<clap_id, std::uint32_t> { id, 0u });
    if (found == byId.end() || found->first != id)
        return nullptr;
    return &entries[found->second];
}

const ParameterEntry* ParameterTable::find (clap_id id, const void* cookie) const noexcept
{
    // A cookie is a pointer to one of our entries; anything else (null, a stale pointer from
    // another instance) falls back to the id.
    const auto* begin = entries.data();
    const auto* end = begin + entries.size();
    const auto* entry = static_cast<const ParameterEntry*> (cookie);
    // std::less and std::less_equal give a total order even for unrelated pointers, so comparing a
    // foreign cookie is well defined. The id check is reached only for pointers inside the array,
    // and it rejects a cookie that belongs to another parameter.
    if (entry != nullptr && std::less_equal<> {}(begin, entry) && std::less<> {}(entry, end) && entry->id == id)
        return entry;
    return find (id);
}

const ParameterEntry* ParameterTable::atProcessorIndex (int index) const noexcept
{
    // Used by the parameter listener callbacks to turn a processor index into the entry whose id
    // goes to the host.
    if (index < 0 || index >= (int) processorIndexToEntry.size() || processorIndexToEntry[(std::size_t) index] < 0)
        return nullptr;
    return &entries[(std::size_t) processorIndexToEntry[(std::size_t) index]];
}
} // namespace qlib::clap
