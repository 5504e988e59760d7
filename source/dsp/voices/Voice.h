#pragma once

#include <parameters/blocks/VoiceIndex.h>

#include <array>
#include <cstddef>
#include <string_view>

namespace quenz
{
/** The two note numbers of voice 0; voice i answers to note firstUpperNote + i and to firstLowerNote + i. */
inline constexpr int firstUpperNote = 60;
inline constexpr int firstLowerNote = 36;

/** The voice's display name ("kick a" ... "crash"). */
[[nodiscard]] constexpr std::string_view getName (Voice voice) noexcept
{
    constexpr std::array<std::string_view, numVoices> names {
        "kick a", "kick b", "snare a", "snare b", "hat a", "hat b", "hat op", "tom low", "tom high",
        "clap", "rim", "conga low", "conga high", "ride", "tonal", "cowbell", "block", "crash",
    };
    return names[toIndex (voice)];
}

/** The name hosts show for both notes of the voice ("tom l", "rimshot" ...). */
[[nodiscard]] constexpr std::string_view getNoteName (Voice voice) noexcept
{
    constexpr std::array<std::string_view, numVoices> names {
        "kick a", "kick b", "snare a", "snare b", "hat a", "hat b", "hat op", "tom l", "tom h",
        "clap", "rimshot", "conga l", "conga h", "ride", "tonal", "cowbell", "block", "crash",
    };
    return names[toIndex (voice)];
}

/** The order in which the voices (and their parameter groups) are constructed. */
inline constexpr std::array<Voice, numVoices> voiceConstructionOrder {
    Voice::Kick_A, Voice::Kick_B, Voice::Snare_A, Voice::Snare_B, Voice::Clap, Voice::High_Hat_Closed_A,
    Voice::High_Hat_Closed_B, Voice::High_Hat_Open, Voice::Ride, Voice::Crash, Voice::Tom_Low, Voice::Tom_High,
    Voice::Conga_Low, Voice::Conga_High, Voice::Rimshot, Voice::Block, Voice::Cowbell, Voice::Tonal,
};
} // namespace quenz
