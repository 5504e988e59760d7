#pragma once

#include <cstddef>

namespace quenz
{
/**
 * The eighteen voices in processing and MIDI order. Per-voice tables throughout the program
 * (duck switches, pitch-snap bits, voice presets, step masks) are indexed by it; what tells the
 * voices apart is in VoiceTable.h.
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

[[nodiscard]] constexpr std::size_t toIndex (Voice voice) noexcept
{
    return static_cast<std::size_t> (voice);
}
} // namespace quenz
