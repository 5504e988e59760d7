#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/**
 * The two application-data folders the plug-in writes into, in one place so that
 * every platform difference lives here and tests can redirect both.
 *
 * - per-user folder: logs. Windows: the roaming application data; Linux: $XDG_CONFIG_HOME
 *   (default ~/.config).
 * - machine-wide folder: settings, presets, voice presets, renders. Windows: the common
 *   application data; Linux: $XDG_DATA_HOME (default ~/.local/share), because JUCE's
 *   Linux choice for common data is only writable by root.
 */
namespace qlib::plugin::paths
{
juce::File getUserApplicationDataDirectory();
juce::File getCommonApplicationDataDirectory();

/**
 * What the file system says about a path, read in one go (symbolic links followed). Times are
 * whole seconds since 1970-01-01 UTC, 0 where unknown or earlier. The birth time is the file's
 * creation where the file system records one (on Linux the status-change time is no creation
 * time, so without a birth time the creation is unknown).
 */
struct FileStatus
{
    bool exists = false;
    bool isFolder = false;
    bool isRegularFile = false; // not a folder, device, pipe or socket
    std::uint64_t size = 0;
    std::uint64_t creationTime = 0;
    std::uint64_t modificationTime = 0;
};

[[nodiscard]] FileStatus getFileStatus (const juce::File& file) noexcept;

/** Redirects both folders (tests only). An empty juce::File restores the platform folder. */
void setUserApplicationDataDirectoryOverride (const juce::File& folder);
void setCommonApplicationDataDirectoryOverride (const juce::File& folder);
} // namespace qlib::plugin::paths
