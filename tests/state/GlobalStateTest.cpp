/*
 * Checks the machine-wide global settings. It covers where get_global_settings_file points, and
 * how get_global_state shares one Global_State only while some holder keeps it alive. It also
 * covers how load_global_state and save_global_state treat missing, wrong-typed, non-object and
 * unwritable files, judged by exact log lines and file bytes. Files are read as UTF-8 or UTF-16,
 * and the saves here write the UTF-16 layout built by expectedFile. The fixture removes the
 * settings folder before and after each test so that no test sees another's file.
 */
#include "libs/state/StateTestSupport.h"

#include <state/GlobalState.h>
#include <plugin/Paths.h>
#include <state/SettingsFolder.h>
#include <state/TextCodec.h>

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace
{
using namespace quenz::state;
using qlib::state::test::ScopedLogCapture;

std::string fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

std::string expectedFile (bool showTooltips)
{
    // Builds the exact bytes of a saved file: the object with a two-space indent, converted to
    // UTF-16LE by the codec with its second argument set to true.
    return qlib::state::text::utf8ToUtf16LE (std::string ("{\n  \"show_tooltips\": ") + (showTooltips ? "true" : "false") + "\n}", true);
}

/** Every test starts without a settings folder and with no global state alive. */
struct GlobalStateTest : ::testing::Test
{
    GlobalStateTest() { quenz::getSettingsFolder().deleteRecursively(); }
    ~GlobalStateTest() override { quenz::getSettingsFolder().deleteRecursively(); }

    void writeSettings (const std::string& bytes)
    {
        ASSERT_TRUE (quenz::getSettingsFolder().createDirectory());
        ASSERT_TRUE (get_global_settings_file().replaceWithData (bytes.data(), bytes.size()));
    }
};

TEST_F (GlobalStateTest, TheFileLivesInTheMachineWideSettingsFolder)
{
    const auto expected = qlib::plugin::paths::getCommonApplicationDataDirectory().getChildFile ("VESK Audio/settings/Quenz/global_settings.json");
    EXPECT_EQ (get_global_settings_file(), expected);
    // Asking for the path must not create the folder the fixture deleted.
    EXPECT_FALSE (expected.getParentDirectory().exists()); // nothing created
}

TEST_F (GlobalStateTest, OneObjectIsSharedWhileAnyHolderLives)
{
    auto first = get_global_state();
    auto second = get_global_state();
    EXPECT_EQ (first, second);

    first->show_tooltips = false;
    // Both pointers name one object, so a write through the first is seen through the second.
    EXPECT_FALSE (second->show_tooltips.get());

    const std::weak_ptr<Global_State> watch = first;
    first.reset();
    second.reset();
    // get_global_state keeps no strong reference of its own, so once both holders are reset the
    // object is gone.
    EXPECT_TRUE (watch.expired());
    const auto fresh = get_global_state();
    EXPECT_TRUE (fresh->show_tooltips.get());
    // The new object starts from defaults and is not yet loaded.
    EXPECT_FALSE (fresh->loaded);
}

TEST_F (GlobalStateTest, AMissingFileIsReportedAndWrittenWithTheDefault)
{
    const ScopedLogCapture log;
    Global_State state;
    load_global_state (state);

    const auto lines = log.lines();
    // A missing file produces a read error, a reset and a save, in this order, after the start
    // line.
    ASSERT_EQ (lines.size(), 4u);
    EXPECT_EQ (lines[0], "Initializing global state...");
    EXPECT_EQ (lines[1].rfind ("Unable to load global state! Error: ", 0), 0u);
    EXPECT_EQ (lines[2], "Resetting global state...");
    EXPECT_EQ (lines[3], "Saving global state to file " + get_global_settings_file().getFullPathName().toStdString());
    EXPECT_TRUE (state.loaded);
    EXPECT_EQ (fileBytes (get_global_settings_file()), expectedFile (true));

    // Loaded once per object.
    load_global_state (state);
    // The loaded flag set by the first call makes the second return without logging.
    EXPECT_EQ (log.lines().size(), 4u);
}

TEST_F (GlobalStateTest, ReadsUtf8AndWritesUtf16)
{
    writeSettings ("{\"show_tooltips\": false}");
    const ScopedLogCapture log;
    Global_State state;
    load_global_state (state);
    EXPECT_FALSE (state.show_tooltips.get());
    EXPECT_EQ (log.lines(), (std::vector<std::string> { "Initializing global state..." }));

    save_global_state (state);
    // Saving writes UTF-16 even though the file was read as UTF-8, and a new object reads that
    // back.
    EXPECT_EQ (fileBytes (get_global_settings_file()), expectedFile (false));

    Global_State again;
    load_global_state (again);
    EXPECT_FALSE (again.show_tooltips.get());
}

TEST_F (GlobalStateTest, AWrongTypeIsAnErrorAndTheFileIsRewritten)
{
    writeSettings (qlib::state::text::utf8ToUtf16LE ("{\"show_tooltips\": 1}", true));
    const ScopedLogCapture log;
    Global_State state;
    load_global_state (state);
    // The number 1 is not taken as a boolean, so the reset keeps the default true and the rewrite
    // replaces the bad file.
    EXPECT_TRUE (state.show_tooltips.get());
    EXPECT_TRUE (log.contains ("Unable to load global state! Error: "));
    EXPECT_TRUE (log.contains ("Resetting global state..."));
    EXPECT_EQ (fileBytes (get_global_settings_file()), expectedFile (true));
}

TEST_F (GlobalStateTest, AFileThatIsNoObjectLoadsSilentlyWithDefaults)
{
    writeSettings ("[false]");
    const ScopedLogCapture log;
    Global_State state;
    load_global_state (state);
    EXPECT_TRUE (state.show_tooltips.get());
    EXPECT_EQ (log.lines(), (std::vector<std::string> { "Initializing global state..." }));
    // A document that is not an object is neither an error nor rewritten: the defaults stay and
    // the bytes on disk are unchanged.
    EXPECT_EQ (fileBytes (get_global_settings_file()), "[false]"); // not rewritten
}

TEST_F (GlobalStateTest, TwoInstancesLoadingAtOnceLoadOnce)
{
    writeSettings ("{\"show_tooltips\": false}");
    const ScopedLogCapture log;
    const auto shared = get_global_state();
    // Both threads fetch the object held alive by shared and load it at the same time; the single
    // start line shows only one of them read the file.
    std::thread a ([&] { load_global_state (*get_global_state()); });
    std::thread b ([&] { load_global_state (*get_global_state()); });
    a.join();
    b.join();
    EXPECT_EQ (log.lines(), (std::vector<std::string> { "Initializing global state..." }));
    EXPECT_FALSE (shared->show_tooltips.get());
}

TEST_F (GlobalStateTest, ASaveCreatesTheMissingSettingsFolder)
{
    Global_State state;
    state.show_tooltips = false;
    save_global_state (state);
    EXPECT_EQ (fileBytes (get_global_settings_file()), expectedFile (false));
}

TEST_F (GlobalStateTest, AFailedSaveIsLoggedAndLeavesWhatWasThere)
{
    // A folder where the file should be: it cannot be replaced by a file.
    ASSERT_TRUE (get_global_settings_file().createDirectory());
    const ScopedLogCapture log;
    Global_State state;
    save_global_state (state);
    EXPECT_TRUE (log.contains ("Unable to save global settings! Error: "));
    EXPECT_TRUE (get_global_settings_file().isDirectory());
    // No temporary file is left behind.
    EXPECT_EQ (quenz::getSettingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // Counting hidden entries too still finds one entry, so no hidden temporary file remains
    // either.
    EXPECT_EQ (quenz::getSettingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (GlobalStateTest, AFailedWriteKeepsTheOldFile)
{
    // The super-user can write into a read-only folder, so the failure this test needs would not
    // happen.
    if (::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the super-user";

    writeSettings (expectedFile (false));
    const auto folder = quenz::getSettingsFolder();
    ASSERT_TRUE (folder.setReadOnly (true));
    const ScopedLogCapture log;
    Global_State state;
    save_global_state (state);
    // Write access is restored before the checks so the fixture can delete the folder afterwards.
    folder.setReadOnly (false);

    EXPECT_TRUE (log.contains ("Unable to save global settings! Error: "));
    EXPECT_EQ (fileBytes (get_global_settings_file()), expectedFile (false));
}
} // namespace
