/*
 * Redirects the plug-in's user and common data folders into a fresh throwaway folder for a test's
 * lifetime, and locates copied test data beside the executable. Construction records the current
 * folders, creates root with its user and common subfolders, then installs the overrides.
 * Destruction restores the recorded folders before deleting the tree.
 */
#include "TestFolders.h"

#include <plugin/Paths.h>

namespace quenz::test
{
juce::File testDataFile (const juce::String& pathBelowTests)
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("test-data").getChildFile (pathBelowTests);
}

ScopedTestDataFolders::ScopedTestDataFolders()
    : ScopedTestDataFolders (juce::File {})
{
}

ScopedTestDataFolders::ScopedTestDataFolders (const juce::File& parent)
    : previousUserFolder (qlib::plugin::paths::getUserApplicationDataDirectory()),
      previousCommonFolder (qlib::plugin::paths::getCommonApplicationDataDirectory()),
      root (parent.isDirectory() ? parent.getNonexistentChildFile ("quenz-test", {}, false)
                                 : juce::File::createTempFile ("quenz-test"))
{
    root.createDirectory();
    getUserFolder().createDirectory();
    getCommonFolder().createDirectory();
    qlib::plugin::paths::setUserApplicationDataDirectoryOverride (getUserFolder());
    qlib::plugin::paths::setCommonApplicationDataDirectoryOverride (getCommonFolder());
}

ScopedTestDataFolders::~ScopedTestDataFolders()
{
    qlib::plugin::paths::setUserApplicationDataDirectoryOverride (previousUserFolder);
    qlib::plugin::paths::setCommonApplicationDataDirectoryOverride (previousCommonFolder);
    root.deleteRecursively();
}
} // namespace quenz::test
