#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace quenz
{
/**
 * The eighteen voices in processing and MIDI order: voice i answers to notes 60 + i and
 * 36 + i. Per-voice tables throughout the program (duck switches, pitch-snap bits, voice
 * presets, step masks) are indexed by it.
 */
enum class Voice : int
{
    Kick_A,
    Kick_B,
    Snare_A,
    Snare_B,
    High_Hat_Closed_A,
    High_Hat_Closed_B,
    High_Hat_Open,
    Tom_Low,
    Tom_High,
    Clap,
    Rimshot,
    Conga_Low,
    Conga_High,
    Ride,
    Tonal,
    Cowbell,
    Block,
    Crash,
};

inline constexpr std::size_t numVoices = 18;

/**
 * The enumerators' names as text, in enumeration order. Saved states know the duck switches
 * by identifiers built from them, so they must never change.
 */
inline constexpr std::array<std::string_view, numVoices> voiceEnumeratorNames {
    "Kick_A", "Kick_B", "Snare_A", "Snare_B", "High_Hat_Closed_A", "High_Hat_Closed_B",
    "High_Hat_Open", "Tom_Low", "Tom_High", "Clap", "Rimshot", "Conga_Low",
    "Conga_High", "Ride", "Tonal", "Cowbell", "Block", "Crash",
};

[[nodiscard]] constexpr std::size_t toIndex (Voice voice) noexcept
{
    return static_cast<std::size_t> (voice);
}
} // namespace quenz
