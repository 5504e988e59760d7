/*
 * Tests the functions that give the user and the common application-data folders. Setting an
 * override sends the matching getter to that folder, and setting back the value read earlier
 * restores it. On Linux a second test clears both overrides and drives the folders through
 * XDG_CONFIG_HOME and XDG_DATA_HOME. It puts the environment and the overrides back at the end so
 * later tests see what they saw before.
 */
#include <gtest/gtest.h>

#include <plugin/Paths.h>

namespace paths = qlib::plugin::paths;

TEST (Paths, OverridesRedirectBothFoldersAndCanBeUndone)
{
    const auto userBefore = paths::getUserApplicationDataDirectory();
    const auto commonBefore = paths::getCommonApplicationDataDirectory();
    // The two folders must differ, or the checks below could not tell which setter moved which
    // getter.
    EXPECT_NE (userBefore, commonBefore);

    const auto tmp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // The folders under the temp directory are only compared as paths here.
    paths::setUserApplicationDataDirectoryOverride (tmp.getChildFile ("u"));
    paths::setCommonApplicationDataDirectoryOverride (tmp.getChildFile ("c"));
    EXPECT_EQ (paths::getUserApplicationDataDirectory(), tmp.getChildFile ("u"));
    EXPECT_EQ (paths::getCommonApplicationDataDirectory(), tmp.getChildFile ("c"));

    // Setting the values read before restores whatever the getters gave, whether that came from an
    // override or from the platform.
    paths::setUserApplicationDataDirectoryOverride (userBefore);
    paths::setCommonApplicationDataDirectoryOverride (commonBefore);
}

#if JUCE_LINUX
TEST (Paths, FollowTheXdgFoldersOnLinux)
{
    // Without overrides the folders come from the XDG variables, with the usual fallbacks.
    const auto userBefore = paths::getUserApplicationDataDirectory();
    const auto commonBefore = paths::getCommonApplicationDataDirectory();
    // An empty File clears each override, so the getters fall back to the environment variables.
    paths::setUserApplicationDataDirectoryOverride ({});
    paths::setCommonApplicationDataDirectoryOverride ({});

    // Saved as strings so they can be put back after the test changes them.
    const auto savedConfig = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto savedData = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    setenv ("XDG_CONFIG_HOME", "/tmp/quenz-config", 1);
    setenv ("XDG_DATA_HOME", "/tmp/quenz-data", 1);
    EXPECT_EQ (paths::getUserApplicationDataDirectory(), juce::File ("/tmp/quenz-config"));
    EXPECT_EQ (paths::getCommonApplicationDataDirectory(), juce::File ("/tmp/quenz-data"));

    // A relative XDG_CONFIG_HOME counts as unset, as does a missing XDG_DATA_HOME. Both then fall
    // back under the home directory: .config for the user folder and .local/share for the common
    // one.
    setenv ("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    unsetenv ("XDG_DATA_HOME");
    EXPECT_EQ (paths::getUserApplicationDataDirectory(), home.getChildFile (".config"));
    EXPECT_EQ (paths::getCommonApplicationDataDirectory(), home.getChildFile (".local/share"));

    // An empty saved value is restored by unsetting, so a variable that was set but empty comes
    // back unset.
    const auto restore = [] (const char* name, const juce::String& value) {
        if (value.isEmpty())
            unsetenv (name);
        else
            setenv (name, value.toRawUTF8(), 1);
    };
    restore ("XDG_CONFIG_HOME", savedConfig);
    restore ("XDG_DATA_HOME", savedData);
    paths::setUserApplicationDataDirectoryOverride (userBefore);
    paths::setCommonApplicationDataDirectoryOverride (commonBefore);
}
#endif
