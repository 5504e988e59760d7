// Test entry point for everything that links JUCE: JUCE is initialised once, and every
// application-data folder points into a fresh temporary folder.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <plugin/Paths.h>

#include "support/TestFolders.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    const quenz::test::ScopedTestDataFolders folders;
    return RUN_ALL_TESTS();
}
