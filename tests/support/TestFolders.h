#pragma once

#include <juce_core/juce_core.h>

namespace quenz::test
{
/** Points the per-user and machine-wide application-data folders into a new temporary folder. */
class ScopedTestDataFolders
{
public:
    ScopedTestDataFolders();
    ~ScopedTestDataFolders();

    const juce::File& getRoot() const noexcept { return root; }
    juce::File getUserFolder() const { return root.getChildFile ("user"); }
    juce::File getCommonFolder() const { return root.getChildFile ("common"); }

private:
    juce::File root;
};
} // namespace quenz::test
