#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace quenz::presets
{
/** An embedded file, by its file name; empty when there is none of that name. */
[[nodiscard]] std::string_view findEmbeddedFile (std::string_view fileName) noexcept;

/** The stock images new packs take in turn, by file name; installed into the settings folder's "generic". */
inline constexpr std::string_view genericPackImages[] = { "amber_rings.png", "rose_stripes.png", "teal_bars.png", "violet_dots.png" };

/**
 * Writes the files the plug-in brings along into the machine-wide settings folder, each only
 * when nothing of its name is there: the INIT preset ("INIT.vesk"), the stock pack image
 * ("thumbnails/_DEFAULT.png") and the stock images of new packs ("generic/"). A failure is
 * logged; nothing throws.
 */
void installFactoryFiles();
} // namespace quenz::presets
