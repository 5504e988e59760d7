#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace quenz::presets
{
/** An embedded file, by its file name; empty when there is none of that name. */
[[nodiscard]] std::string_view findEmbeddedFile (std::string_view fileName) noexcept;

/**
 * Writes the files the plug-in brings along into the machine-wide settings folder, each only
 * when nothing of its name is there: the INIT preset ("INIT.vesk") and the stock pack image
 * ("thumbnails/_DEFAULT.png"). A failure is logged; nothing throws.
 */
void installFactoryFiles();
} // namespace quenz::presets
