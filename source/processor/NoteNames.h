#pragma once

#include <parameters/blocks/VoiceTable.h>

#include <optional>
#include <string_view>

namespace quenz
{
/** The note's name, or none for a note that triggers no voice. */
constexpr std::optional<std::string_view> getVoiceNoteName (int note) noexcept
{
    if (const auto voice = voiceForNote (note))
        return getVoiceFacts (*voice).noteName;
    return std::nullopt;
}
} // namespace quenz
