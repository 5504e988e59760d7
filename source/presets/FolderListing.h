#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

namespace quenz::presets
{
/** One entry of a folder, its name as the file system stores it. */
struct FolderEntry
{
    std::string name; // the name's bytes (UTF-8 where validName holds)
    bool isFolder = false; // a folder, or a link to one
    bool validName = false; // the name is valid UTF-8, so it can be addressed and stored
    std::string printablePath; // the full path for a log line, bytes that are not UTF-8 as \xNN
};

/**
 * The folders and files directly inside `folder` (hidden ones included), in the order the file
 * system lists them; other kinds of entries (devices, broken links) are left out. A folder that
 * is missing or cannot be read has no entries.
 */
[[nodiscard]] std::vector<FolderEntry> listFolder (const juce::File& folder);

/**
 * The entry named exactly `name` directly inside `folder`. The name is one path component and
 * is never interpreted: one that starts with "~" or holds dots stays inside the folder (which
 * juce::File::getChildFile does not promise). A name that is empty, "." or "..", or holds a
 * path separator of the platform or a zero byte, names nothing: the result is juce::File {}.
 */
[[nodiscard]] juce::File getChildByName (const juce::File& folder, std::string_view name);

/** Whether two texts are equal when ASCII letters are compared without regard to case. */
[[nodiscard]] bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept;

/** Whether a file name ends in ".vesk", in any letter case. */
[[nodiscard]] bool hasPresetExtension (std::string_view fileName) noexcept;

/** Whether the bytes are valid UTF-8 without a zero byte. */
[[nodiscard]] bool isValidUtf8Text (std::string_view bytes) noexcept;

/** The bytes with every byte that is not part of valid UTF-8 (and every zero byte) as \xNN. */
[[nodiscard]] std::string printableText (std::string_view bytes);
} // namespace quenz::presets
