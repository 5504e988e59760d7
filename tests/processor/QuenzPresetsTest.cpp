/*
 * Checks how a Quenz instance sets up and loads presets: the factory files and the default kit on
 * first start, the edited mark a host save carries, one preset database shared between live
 * instances, starts that survive broken preset folders, and loads from a UTF-8 file location. Each
 * test builds its PresetFolders before any instance, so the files it writes are in place when
 * createQuenz runs.
 */
#include "presets/PresetTestSupport.h"
#include "support/LogReading.h"
#include "support/PluginInstance.h"

#include <presets/FactoryFiles.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include <gtest/gtest.h>

namespace
{
using namespace quenz::presets::test;
using quenz::test::createQuenz;
using nlohmann::json;

// Gives the name member of the preset state, or an empty string when that state is not a JSON
// object or has no name, so a test can tell a named preset from nothing loaded.
std::string currentPresetName (const quenz::Quenz& plugin)
{
    const auto preset = plugin.getState().nonParams.preset_state.get();
    return preset.is_object() ? preset.value ("name", std::string {}) : std::string {};
}

TEST (QuenzPresets, AFirstStartInstallsTheFactoryFilesAndLoadsTheInitPresetThenTheDefault)
{
    const PresetFolders folders;
    {
        // The first instance lives only in this scope, so it is gone before the preset files below
        // are written and read by the next one.
        const auto plugin = createQuenz();
        EXPECT_EQ (fileBytes (folders.settings().getChildFile ("INIT.vesk")), quenz::presets::findEmbeddedFile ("INIT.vesk"));
        EXPECT_EQ (currentPresetName (*plugin), "INIT");
        EXPECT_FALSE (plugin->getState().nonParams.preset_dirty_state.get());
    }

    // Written as b then A, yet the default is "First" from A.vesk: the default follows file name
    // order, not the order of writing.
    folders.writePreset ("Factory", "b.vesk", "Second");
    folders.writePreset ("Factory", "A.vesk", "First");
    const auto plugin = createQuenz();
    EXPECT_EQ (currentPresetName (*plugin), "First");
    // The INIT pseudo-pack, then "Factory".
    ASSERT_EQ (plugin->presetDatabase->numPacks, 2u);
    EXPECT_EQ (plugin->presetDatabase->packs[1].numPresets, 2u);
    // The thumbnail is kept as the full path of thumbnails/<pack>.png under the settings folder.
    EXPECT_EQ (plugin->presetDatabase->packs[1].thumbnail, folders.settings().getChildFile ("thumbnails/Factory.png").getFullPathName().toStdString());
}

TEST (QuenzPresets, ASaveRightAfterAHostChangeCarriesTheEditedMark)
{
    const PresetFolders folders;
    const auto plugin = createQuenz();
    ASSERT_FALSE (plugin->getState().nonParams.preset_dirty_state.get());

    // As a host sets a value from its own thread: no notification; the listeners' timer has not
    // run yet when the host saves.
    auto* first = plugin->getParameters()[0];
    // Moves the value into the other half of its range so that it surely changes: 0.3 becomes 0.9
    // and 0.7 becomes 0.1.
    first->setValue (first->getValue() < 0.5f ? 0.9f : 0.1f);
    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);

    const auto reloaded = createQuenz();
    reloaded->setStateInformation (saved.getData(), (int) saved.getSize());
    // The reloaded instance had no edit of its own, so the mark can only come from the saved
    // bytes.
    EXPECT_TRUE (reloaded->getState().nonParams.preset_dirty_state.get());
}

TEST (QuenzPresets, TwoInstancesShareOneDatabaseUntilBothAreGone)
{
    const PresetFolders folders;
    auto first = createQuenz();
    auto second = createQuenz();
    EXPECT_EQ (first->presetDatabase, second->presetDatabase);
    // A count of two means the two instances are the database's only owners.
    EXPECT_EQ (first->presetDatabase.use_count(), 2);

    first.reset();
    second.reset();
    // With both owners gone a new database is made; zero packs shows it is not the one the
    // instances filled, which held at least the INIT pseudo-pack.
    const auto next = quenz::presets::PresetDatabase::getSharedInstance();
    EXPECT_EQ (next->numPacks, 0u);
}

TEST (QuenzPresets, BrokenPresetFoldersNeverStopAnInstance)
{
    const PresetFolders folders;
    // A file where the settings folder should be, and a corrupt default preset.
    PresetFolders::write (folders.settings(), "x");
    // Truncated JSON, so the pack's only preset cannot be parsed as the default.
    const auto corrupt = PresetFolders::write (folders.pack ("Factory").getChildFile ("a.vesk"), "{\"name\": ");
    auto plugin = createQuenz();
    ASSERT_NE (plugin, nullptr);
    // An empty name: the instance started without any preset loaded.
    EXPECT_EQ (currentPresetName (*plugin), "");
    const auto logFile = plugin->getLogger().getLogFile();
    plugin.reset();

    const auto messages = quenz::test::readLogMessages (logFile);
    EXPECT_GE (quenz::test::findMessage (messages, "Unable to install factory file "), 0);
    EXPECT_GE (quenz::test::findMessage (messages, "Unable to load preset file " + corrupt.getFullPathName()), 0);
}

TEST (QuenzPresets, ALocationIsAFullUtf8PathOfAFile)
{
    const PresetFolders folders;
    const auto plugin = createQuenz();
    // Non-ASCII pack and file names, so the location must reach the loader as UTF-8 without
    // damage.
    const auto file = PresetFolders::write (folders.pack ("Ünïcode 𝄞").getChildFile ("kit é.vesk"),
                                            R"({"name": "Ünïcode", "state": {"kick_a_length": 0.25}, "version": "1.0.0"})");
    auto& length = *plugin->getState().params.drumVoices.kickA.length;

    // Kind 1 is not a file: nothing is loaded.
    EXPECT_FALSE (plugin->presetLoadFromLocation (1, file.getFullPathName().toRawUTF8(), nullptr));
    EXPECT_NE (length.get(), 0.25f);

    EXPECT_TRUE (plugin->presetLoadFromLocation (0, file.getFullPathName().toRawUTF8(), nullptr));
    EXPECT_EQ (length.get(), 0.25f);
    EXPECT_EQ (currentPresetName (*plugin), "Ünïcode");

    // Null, empty, relative, missing, and a path holding a byte that is not valid UTF-8: each must
    // fail.
    for (const char* location : { (const char*) nullptr, "", "relative/kit.vesk", "/no/such/kit.vesk", "/bad\xff.vesk" })
    {
        const ScopedLogCapture log;
        EXPECT_FALSE (plugin->presetLoadFromLocation (0, location, nullptr)) << (location == nullptr ? "null" : location);
        // Each failure writes exactly one log line.
        ASSERT_EQ (log.lines().size(), 1u);
        EXPECT_EQ (log.lines()[0].rfind ("Unable to load preset file ", 0), 0u) << log.lines()[0];
    }
    // No failed load touched the value from the earlier successful one.
    EXPECT_EQ (length.get(), 0.25f);
}
} // namespace
