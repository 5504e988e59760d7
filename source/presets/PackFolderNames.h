#pragma once

#include <string_view>

namespace quenz::presets
{
/** The pack the plug-in writes from its own files; never a user pack. */
inline constexpr std::string_view factoryPackName = "Factory";
/** The folder beside the packs that holds the voice presets, one folder per voice. */
inline constexpr std::string_view voicePresetsFolderName = "Voice Presets";
} // namespace quenz::presets
