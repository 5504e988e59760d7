/*
 * Finds the per-user and machine-wide application-data folders and reads a file's status in one
 * call. A test may set an override for either folder; each lookup reads the overrides under one
 * mutex and falls back to the platform folder while the override is an empty juce::File. On Linux
 * and BSD both folders come from XDG variables with defaults below the home folder. getFileStatus
 * uses statx on Linux, falling back to stat, and juce::File queries on other platforms.
 */
#include "Paths.h"

#include <algorithm>
#include <cerrno>
#include <mutex>

#if JUCE_LINUX || JUCE_BSD
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace qlib::plugin::paths
{
namespace
{
    struct Overrides
    {
        std::mutex mutex;
        juce::File user;
        juce::File common;
    };

    Overrides& getOverrides()
    {
        // Built on first use and shared by both getters and both setters.
        static Overrides overrides;
        return overrides;
    }

#if JUCE_LINUX || JUCE_BSD
    juce::File xdgFolder (const char* variable, const char* fallbackBelowHome)
    {
        const auto value = juce::SystemStats::getEnvironmentVariable (variable, {});
        // The XDG rules ignore relative paths.
        if (value.isNotEmpty() && juce::File::isAbsolutePath (value))
            return juce::File (value);
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (fallbackBelowHome);
    }
#endif

    std::uint64_t secondsOrUnknown (std::int64_t seconds) noexcept
    {
        // Zero and times before 1970 both become 0, which FileStatus uses for unknown.
        return seconds > 0 ? (std::uint64_t) seconds : 0;
    }
} // namespace

juce::File getUserApplicationDataDirectory()
{
    {
        auto& overrides = getOverrides();
        // The lock is released before the platform lookup, so only the override read is
        // serialized.
        const std::scoped_lock lock { overrides.mutex };
        if (overrides.user != juce::File {})
            return overrides.user;
    }
#if JUCE_LINUX || JUCE_BSD
    return xdgFolder ("XDG_CONFIG_HOME", ".config");
#else
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#endif
}

juce::File getCommonApplicationDataDirectory()
{
    {
        auto& overrides = getOverrides();
        const std::scoped_lock lock { overrides.mutex };
        if (overrides.common != juce::File {})
            return overrides.common;
    }
#if JUCE_LINUX || JUCE_BSD
    return xdgFolder ("XDG_DATA_HOME", ".local/share");
#else
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory);
#endif
}

FileStatus getFileStatus (const juce::File& file) noexcept
{
    FileStatus status;
    const auto path = file.getFullPathName();
    // An empty path is reported as missing without a system call.
    if (path.isEmpty())
        return status;
#if JUCE_LINUX
    struct statx facts
    {
    };
    // AT_STATX_SYNC_AS_STAT asks for what stat would report; the mask requests only the fields
    // FileStatus fills.
    if (statx (AT_FDCWD, path.toRawUTF8(), AT_STATX_SYNC_AS_STAT, STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &facts) != 0)
    {
        // Kernels without statx: the same without a birth time.
        struct stat plain
        {
        };
        // Only a missing statx falls back to stat; any other failure, or a failing stat, reports
        // the path as missing.
        if (errno != ENOSYS || stat (path.toRawUTF8(), &plain) != 0)
            return status;
        // The mask claims only what stat supplied, so the birth-time check below leaves
        // creationTime at 0.
        facts.stx_mask = STATX_TYPE | STATX_SIZE | STATX_MTIME;
        facts.stx_mode = (std::uint16_t) plain.st_mode;
        facts.stx_size = (std::uint64_t) plain.st_size;
        facts.stx_mtime.tv_sec = plain.st_mtime;
    }
    status.exists = true;
    status.isFolder = S_ISDIR (facts.stx_mode);
    status.isRegularFile = S_ISREG (facts.stx_mode);
    status.size = facts.stx_size;
    // The kernel may leave requested fields out, so each time is taken only when its bit is set in
    // the returned mask.
    if ((facts.stx_mask & STATX_MTIME) != 0)
        status.modificationTime = secondsOrUnknown (facts.stx_mtime.tv_sec);
    if ((facts.stx_mask & STATX_BTIME) != 0)
        status.creationTime = secondsOrUnknown (facts.stx_btime.tv_sec);
#else
    status.exists = file.exists();
    if (! status.exists)
        return status;
    status.isFolder = file.isDirectory();
    // On these platforms any existing entry that is not a folder counts as a regular file.
    status.isRegularFile = ! status.isFolder;
    // A negative size from JUCE is clamped to 0.
    status.size = (std::uint64_t) std::max<juce::int64> (file.getSize(), 0);
    status.creationTime = secondsOrUnknown (file.getCreationTime().toMilliseconds() / 1000);
    status.modificationTime = secondsOrUnknown (file.getLastModificationTime().toMilliseconds() / 1000);
#endif
    return status;
}

void setUserApplicationDataDirectoryOverride (const juce::File& folder)
{
    auto& overrides = getOverrides();
    const std::scoped_lock lock { overrides.mutex };
    overrides.user = folder;
}

void setCommonApplicationDataDirectoryOverride (const juce::File& folder)
{
    auto& overrides = getOverrides();
    const std::scoped_lock lock { overrides.mutex };
    overrides.common = folder;
}
} // namespace qlib::plugin::paths
