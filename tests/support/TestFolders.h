#pragma once

#include <juce_core/juce_core.h>

namespace quenz::test
{
/** A data file of the tests, by its path below tests/ ("processor/data/..."): the build copies them beside the test executables. */
juce::File testDataFile (const juce::String& pathBelowTests);

/**
 * Points the per-user and machine-wide application-data folders into a new temporary folder,
 * and back to where they pointed before when it goes.
 */
class ScopedTestDataFolders
{
public:
    ScopedTestDataFolders();
    /** The new folder goes inside parent when that is a folder, else into the temporary folder. */
    explicit ScopedTestDataFolders (const juce::File& parent);
    ~ScopedTestDataFolders();

    const juce::File& getRoot() const noexcept { return root; }
    juce::File getUserFolder() const { return root.getChildFile ("user"); }
    juce::File getCommonFolder() const { return root.getChildFile ("common"); }

private:
    juce::File previousUserFolder, previousCommonFolder;
    juce::File root;
};
} // namespace quenz::test
