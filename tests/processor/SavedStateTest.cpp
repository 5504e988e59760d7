// A state a host saved from an instance with every parameter and every saved value changed: an
// instance that loads it saves the same bytes again, so the parameter tree still reads and writes
// every identifier, range and value the way it did when the state was saved.

#include <gtest/gtest.h>

#include <processor/Quenz.h>

#include "support/TestFolders.h"

namespace
{
juce::MemoryBlock savedState (quenz::Quenz& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}
} // namespace

TEST (SavedState, AStateSavedWithEveryValueChangedLoadsAndSavesByteForByte)
{
    const auto file = quenz::test::testDataFile ("processor/data/state-every-value-changed.bin");
    ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));

    quenz::Quenz plugin;
    const auto defaults = savedState (plugin);
    ASSERT_NE (defaults, saved); // the file holds no default value

    plugin.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (savedState (plugin), saved);
}
