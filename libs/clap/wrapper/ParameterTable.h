#pragma once

#include "../AbiExtensions.h"

#include <params/ModParameterMixin.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qlib::clap
{
/** FNV-1a, 32 bits, of a text's bytes. */
constexpr std::uint32_t fnv1a32 (std::string_view text) noexcept
{
    std::uint32_t hash = 2166136261u;
    for (const auto c : text)
    {
        hash ^= static_cast<std::uint8_t> (c);
        hash *= 16777619u;
    }
    return hash;
}

/** What the host sees of one of the processor's parameters. */
struct ParameterEntry
{
    juce::AudioProcessorParameter* parameter = nullptr;
    /** The parameter's modulation interface when it takes the host's monophonic modulation. */
    params::ModParameterMixin* modulation = nullptr;
    clap_id id = CLAP_INVALID_ID;
    std::uint32_t flags = 0;
    /** 0 for a continuous parameter (host values 0 to 1, the normalised value itself);
        otherwise the number of values, which the host sees as 0 to numValues - 1. */
    int numValues = 0;
    std::string module;

    /** The host's value of a normalised one. */
    [[nodiscard]] double toHost (float normalised) const noexcept;
    /** The normalised value of a host's value (limited to the range; NaN stays NaN). */
    [[nodiscard]] float toNormalised (double hostValue) const noexcept;
    [[nodiscard]] double maxValue() const noexcept { return numValues > 1 ? numValues - 1 : 1.0; }
};

/**
 * The processor's parameters in its order, which is the host's order, with stable ids: the
 * FNV-1a hash of the parameter's identifier. An id that would be CLAP_INVALID_ID or another
 * parameter's is hashed again with a suffix, in parameter order, so ids stay stable as long as
 * identifiers do. Built once, on the main thread; lookups are allocation-free.
 */
class ParameterTable
{
public:
    explicit ParameterTable (juce::AudioProcessor& processor);

    [[nodiscard]] std::size_t size() const noexcept { return entries.size(); }
    [[nodiscard]] const ParameterEntry& operator[] (std::size_t index) const noexcept { return entries[index]; }

    /** The entry of an id, or null. */
    [[nodiscard]] const ParameterEntry* find (clap_id id) const noexcept;

    /** The entry a host's event names: its cookie when that is one of ours for the id, else the id. */
    [[nodiscard]] const ParameterEntry* find (clap_id id, const void* cookie) const noexcept;

    /** The entry of a parameter's index in the processor's list, or null. */
    [[nodiscard]] const ParameterEntry* atProcessorIndex (int index) const noexcept;

private:
    std::vector<ParameterEntry> entries;
    std::vector<std::pair<clap_id, std::uint32_t>> byId; // sorted by id
    std::vector<int> processorIndexToEntry;
};
} // namespace qlib::clap
