/*
 * Checks what the factory logs about constructing the processor. Each test snapshots the existing
 * log files, runs the factory, then reads only the files that appeared since. A constructor that
 * throws must hand its exception on to the caller and leave an "Unable to load plugin" message
 * carrying the exception's text, but no load time. A successful construction must yield a Quenz
 * and log "Loaded plugin in".
 */
#include <gtest/gtest.h>

#include <plugin/Paths.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include "support/LogReading.h"

#include <stdexcept>

namespace
{
/** A processor whose construction fails once everything of the plug-in's own has been built. */
struct FailingQuenz : quenz::Quenz
{
    FailingQuenz() { throw std::runtime_error ("the voice presets could not be written"); }
};

juce::Array<juce::File> logFiles()
{
    const auto folder = qlib::plugin::paths::getUserApplicationDataDirectory().getChildFile ("VeskAudio/Quenz/Logs");
    return folder.findChildFiles (juce::File::findFiles, false, "Quenz_Log_*.log");
}

/** Every message of the log files that were not there before. */
juce::StringArray newLogMessages (const juce::Array<juce::File>& before)
{
    juce::StringArray messages;
    // Files already in the snapshot are skipped, so logs from earlier runs cannot satisfy the
    // checks.
    for (const auto& file : logFiles())
        if (! before.contains (file))
            messages.addArray (quenz::test::readLogMessages (file));
    return messages;
}
} // namespace

TEST (PluginFactory, AFailedConstructionIsLoggedAndReachesTheWrapperAsItsException)
{
    const auto before = logFiles();
    EXPECT_THROW ((void) quenz::createProcessorForHost ([] { return new FailingQuenz(); }), std::runtime_error);

    const auto messages = newLogMessages (before);
    EXPECT_GE (messages.indexOf ("Unable to load plugin: the voice presets could not be written"), 0) << messages.joinIntoString ("\n");
    // -1 from findMessage means no new message matched, so a failed construction reports no load
    // time.
    EXPECT_EQ (quenz::test::findMessage (messages, "Loaded plugin in "), -1);
}

TEST (PluginFactory, ASuccessfulConstructionLogsItsTime)
{
    const auto before = logFiles();
    std::unique_ptr<juce::AudioProcessor> plugin { quenz::createProcessorForHost ([] { return new quenz::Quenz(); }) };
    EXPECT_NE (dynamic_cast<quenz::Quenz*> (plugin.get()), nullptr);
    plugin.reset();
    EXPECT_GE (quenz::test::findMessage (newLogMessages (before), "Loaded plugin in "), 0);
}
