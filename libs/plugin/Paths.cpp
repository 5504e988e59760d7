#include "Paths.h"

#include <mutex>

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
} // namespace

juce::File getUserApplicationDataDirectory()
{
    {
        auto& overrides = getOverrides();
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
