#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace quenz
{
/** The short names hosts show for the notes that trigger voices, in voice index order. */
inline constexpr std::array<std::string_view, 18> voiceNoteNames {
    "kick a", "kick b", "snare a", "snare b", "hat a", "hat b", "hat op", "tom l", "tom h",
    "clap", "rimshot", "conga l", "conga h", "ride", "tonal", "cowbell", "block", "crash",
};

/** Voice i answers to notes 60 + i and 36 + i. */
inline constexpr int upperFirstNote = 60;
inline constexpr int lowerFirstNote = 36;

/** The note's name, or none for a note that triggers no voice. */
constexpr std::optional<std::string_view> getVoiceNoteName (int note) noexcept
{
    for (const auto first : { lowerFirstNote, upperFirstNote })
        if (note >= first && note < first + (int) voiceNoteNames.size())
            return voiceNoteNames[(size_t) (note - first)];
    return std::nullopt;
}
} // namespace quenz
