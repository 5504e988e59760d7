#pragma once

#include "VoiceTable.h"

#include <core/OptionalPointer.h>
#include <params/BoolParameter.h>
#include <params/ParamHolder.h>

#include <array>
#include <cstddef>
#include <string_view>

/**
 * The eighteen ducking-source switches of one voice's mixer channel: switch j on means voice j
 * ducks the channel (the channel's own voice never does, whatever its switch says).
 *
 * Switch of channel k for source j:
 * - identifier: k's mixer prefix + "dk" + the enumerator name of j without its underscores,
 *   capitals kept ("kick_a_mixer_dkHighHatClosedA");
 * - display name: k's display name + " duck " + j's note name ("hat op duck tom h");
 * - a BoolParameter, off at first.
 */
namespace quenz::dsp
{
namespace detail
{
    struct DuckSourceSuffix
    {
        char chars[24] {};
        std::size_t size = 0;

        [[nodiscard]] constexpr std::string_view view() const noexcept { return { chars, size }; }
    };

    constexpr std::array<DuckSourceSuffix, numVoices> makeDuckSourceSuffixes() noexcept
    {
        std::array<DuckSourceSuffix, numVoices> suffixes {};
        for (std::size_t j = 0; j < numVoices; ++j)
            for (const char c : voiceTable[j].enumeratorName)
                if (c != '_')
                    suffixes[j].chars[suffixes[j].size++] = c;
        return suffixes;
    }

    inline constexpr auto duckSourceSuffixes = makeDuckSourceSuffixes();
} // namespace detail

/** The identifier suffix of source j: its enumerator name without underscores ("HighHatClosedA"). */
[[nodiscard]] constexpr std::string_view getDuckSourceIdSuffix (Voice source) noexcept
{
    return detail::duckSourceSuffixes[toIndex (source)].view();
}

/**
 * One channel's eighteen switch slots, indexed by Voice. A slot owns its switch from creation
 * until the duck group registers it; from then on it only refers to it. ParamHolder::add takes
 * the whole set, in slot order.
 */
struct DuckSourceFlags
{
    using Slot = qlib::core::OptionalPointer<qlib::params::BoolParameter>;

    DuckSourceFlags() = default;
    DuckSourceFlags (const DuckSourceFlags&) = delete;
    DuckSourceFlags& operator= (const DuckSourceFlags&) = delete;

    /** Frees the switches the slots still own, last slot first. */
    ~DuckSourceFlags() { clear(); }

    /** Empties every slot, last first; a switch a slot still owns is deleted. */
    void clear() noexcept
    {
        for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot)
            slot->reset();
    }

    [[nodiscard]] Slot& operator[] (Voice source) noexcept { return slots[toIndex (source)]; }
    [[nodiscard]] const Slot& operator[] (Voice source) const noexcept { return slots[toIndex (source)]; }
    [[nodiscard]] Slot& operator[] (std::size_t index) noexcept { return slots[index]; }
    [[nodiscard]] const Slot& operator[] (std::size_t index) const noexcept { return slots[index]; }

    [[nodiscard]] auto begin() noexcept { return slots.begin(); }
    [[nodiscard]] auto end() noexcept { return slots.end(); }
    [[nodiscard]] auto begin() const noexcept { return slots.begin(); }
    [[nodiscard]] auto end() const noexcept { return slots.end(); }
    [[nodiscard]] static constexpr std::size_t size() noexcept { return numVoices; }

    std::array<Slot, numVoices> slots;
};

/**
 * Makes the eighteen switches of one channel into sources (each slot then owns its switch);
 * registers nothing. The texts are formatted in scratch memory from duckGroup's arena, which
 * is rolled back after every switch, so the arena ends where it started.
 * If making switch j throws, switches 0 to j-1 stay owned by their slots and the exception
 * passes on.
 */
void makeDuckSwitches (std::string_view mixerIdPrefix,
                       std::string_view displayPrefix,
                       int versionHint,
                       qlib::params::ParamHolder& duckGroup,
                       DuckSourceFlags& sources);
} // namespace quenz::dsp
