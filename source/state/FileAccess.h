#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quenz
{
/**
 * Writes a whole file so that no reader ever sees half of it: the bytes go to a hidden
 * temporary file beside the target (its name is "." + the target's name + "_temp" + hex digits,
 * so no pattern that lists our files by extension picks it up), which then replaces the target
 * by one rename. Creates the target's folder when it is missing.
 *
 * Throws std::runtime_error, with a text naming the file and the reason, when anything fails;
 * the old target is then untouched and no temporary file is left behind.
 */
void replaceFileAtomically (const juce::File& target, std::string_view bytes);

/**
 * The whole content of a file of at most maxBytes bytes. Throws std::runtime_error when the
 * file is not a regular file (after following links: a folder, a named pipe, a device or a
 * socket is never opened), cannot be opened or read, or is larger than maxBytes: a huge file is
 * refused before it is read into memory.
 */
[[nodiscard]] std::string readFileBounded (const juce::File& file, std::size_t maxBytes);

/** The same path for the standard library, in the platform's encoding. */
[[nodiscard]] std::filesystem::path toFilesystemPath (const juce::File& file);
} // namespace quenz
