#include "TestFolders.h"

#include <plugin/Paths.h>

namespace quenz::test
{
ScopedTestDataFolders::ScopedTestDataFolders()
    : root (juce::File::createTempFile ("quenz-test"))
{
    root.createDirectory();
    getUserFolder().createDirectory();
    getCommonFolder().createDirectory();
    qlib::plugin::paths::setUserApplicationDataDirectoryOverride (getUserFolder());
    qlib::plugin::paths::setCommonApplicationDataDirectoryOverride (getCommonFolder());
}

ScopedTestDataFolders::~ScopedTestDataFolders()
{
    qlib::plugin::paths::setUserApplicationDataDirectoryOverride ({});
    qlib::plugin::paths::setCommonApplicationDataDirectoryOverride ({});
    root.deleteRecursively();
}
} // namespace quenz::test
