/*
 * Checks the per-voice preset folders under "Voice Presets": the first start writes an init file
 * for every voice holding each float parameter's default, later starts leave existing files and
 * times alone but write a missing init again, and a voice folder that cannot be made is logged
 * without stopping the other voices. Files are read back with fileBytes and compared by bytes and
 * modification time.
 */
#include "presets/PresetTestSupport.h"
#include "support/LogReading.h"
#include "support/PluginInstance.h"

#include <parameters/blocks/VoiceTable.h>
#include <presets/VoicePresets.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>
#include <state/JsonParsing.h>
#include <state/TextCodec.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using namespace quenz::presets::test;
using quenz::test::createQuenz;
using quenz::Voice;

juce::File voicePresetsRoot()
{
    return quenz::getPresetsRoot().getChildFile ("Voice Presets");
}

juce::File initFile (Voice voice)
{
    const auto name = quenz::getVoiceFacts (voice).enumeratorName;
    // The folder is named by the voice's enumeratorName, built from its data and size so that no
    // terminating null is needed.
    return voicePresetsRoot().getChildFile (juce::String (name.data(), name.size())).getChildFile ("init.quenzvoicepreset");
}

/** Every file and folder below `folder`, with its bytes (files) and modification time. */
std::map<std::string, std::pair<std::string, juce::int64>> snapshot (const juce::File& folder)
{
    // Keyed by full path; folders get empty bytes, so a change to a folder shows only through its
    // time.
    std::map<std::string, std::pair<std::string, juce::int64>> entries;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        entries[file.getFullPathName().toStdString()] = { file.isDirectory() ? std::string {} : fileBytes (file),
                                                          file.getLastModificationTime().toMilliseconds() };
    }
    return entries;
}

TEST (QuenzVoicePresets, AFirstStartWritesEveryVoiceFolderWithAnInitFileOfDefaults)
{
    const PresetFolders folders;
    const auto plugin = createQuenz();

    for (std::size_t i = 0; i < quenz::numVoices; ++i)
    {
        const auto voice = static_cast<Voice> (i);
        const auto bytes = fileBytes (initFile (voice));
        ASSERT_FALSE (bytes.empty()) << initFile (voice).getFullPathName();
        // The bytes go through decodeToUtf8 before they are parsed as JSON.
        const auto json = qlib::state::parseJson (qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size()));

        std::set<std::string> ids;
        plugin->voicePresets.getParameterSet (voice).doForAllParameters ([&] (const auto& p, std::size_t) {
            // Only FloatParameter types are checked; every other parameter kind is left out of
            // both sets.
            if constexpr (std::is_base_of_v<qlib::params::FloatParameter, std::decay_t<decltype (p)>>)
            {
                const auto id = p.paramID.toStdString();
                ids.insert (id);
                // The fallback of -1.0e9 makes a missing member fail instead of matching some
                // default.
                EXPECT_EQ (json.value (id, -1.0e9), static_cast<double> (p.getDefaultPlainValue())) << id;
            }
        });
        std::set<std::string> members;
        for (const auto& [key, value] : json.items())
            members.insert (key);
        // Equal sets: the file has no extra member and misses none of the float parameters.
        EXPECT_EQ (members, ids) << i;
    }
}

TEST (QuenzVoicePresets, LaterStartsLeaveTheFilesAsTheyAreAndWriteAMissingInitAgain)
{
    const PresetFolders folders;
    // The first start writes every folder and file; the instance is destroyed at once.
    createQuenz().reset();

    // Times far in the past: a rewrite would show even within the clock's resolution.
    const auto past = juce::Time (2001, 0, 1, 12, 0);
    for (const auto& entry : juce::RangedDirectoryIterator (voicePresetsRoot(), true, "*", juce::File::findFilesAndDirectories))
        entry.getFile().setLastModificationTime (past);
    // The root itself is not among the entries the iterator yields, so its time is set separately.
    voicePresetsRoot().setLastModificationTime (past);
    const auto before = snapshot (voicePresetsRoot());
    ASSERT_FALSE (before.empty());

    createQuenz().reset();
    // Same bytes and the same old times: the second start neither rewrote nor touched any entry.
    EXPECT_EQ (snapshot (voicePresetsRoot()), before);
    EXPECT_EQ (voicePresetsRoot().getLastModificationTime(), past);

    const auto deleted = initFile (Voice::Kick_B);
    const auto bytes = fileBytes (deleted);
    ASSERT_TRUE (deleted.deleteFile());
    createQuenz().reset();
    // The third start writes the deleted init again with exactly the bytes it had before.
    EXPECT_EQ (fileBytes (deleted), bytes);
}

TEST (QuenzVoicePresets, AVoiceFolderThatCannotBeMadeIsLoggedAndTheStartGoesOn)
{
    const PresetFolders folders;
    // Snare_A's folder path is taken by a plain file, so that folder cannot be created.
    const auto blocked = initFile (Voice::Snare_A).getParentDirectory();
    PresetFolders::write (blocked, "a file where the folder should be");

    auto plugin = createQuenz();
    ASSERT_NE (plugin, nullptr);
    // Snare_B's file is still written: one failed voice does not stop the others.
    EXPECT_TRUE (initFile (Voice::Snare_B).existsAsFile());
    const auto logFile = plugin->getLogger().getLogFile();
    plugin.reset();

    const auto messages = quenz::test::readLogMessages (logFile);
    EXPECT_GE (quenz::test::findMessage (messages, "Set up voice presets for voice kick a, "), 0);
    EXPECT_GE (quenz::test::findMessage (messages, "Unable to create voice preset folder " + blocked.getFullPathName()), 0);
    EXPECT_GE (quenz::test::findMessage (messages, "Unable to save voice preset to file " + initFile (Voice::Snare_A).getFullPathName()), 0);
    // The blocking file is left with its bytes unchanged.
    EXPECT_EQ (fileBytes (blocked), "a file where the folder should be");
}
} // namespace
