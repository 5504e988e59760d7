/*
 * Checks the file readers and writers of the state code. readFileBounded returns a whole file only
 * when it is a regular file within the byte limit. replaceFileAtomically either puts the full new
 * content in place, or throws and leaves the old entry with no temporary file. Each reader in the
 * pipe table (preset, linked preset, voice preset, settings, metadata and INIT preset) must refuse
 * a named pipe with its own log line instead of blocking. The pipe test builds one table of cases
 * and runs each through the same create, read, check and delete steps.
 */
#include "presets/PresetTestSupport.h"
#include "support/LogCapture.h"
#include "support/NamedPipes.h"
#include "support/TestFolders.h"

#include <dsp/voices/DrumVoices.h>
#include <presets/PresetDatabase.h>
#include <presets/VoicePresets.h>
#include <state/FileAccess.h>
#include <state/GlobalState.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
// Returns the file's raw bytes so writes can be compared byte for byte.
std::string bytesOf (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

TEST (FileAccess, ReadsWholeFilesUpToTheLimit)
{
    const quenz::test::ScopedTestDataFolders folders;
    const auto folder = folders.getCommonFolder();
    folder.getChildFile ("empty").create();
    folder.getChildFile ("ten").replaceWithText ("0123456789");
    folder.getChildFile ("eleven").replaceWithText ("0123456789a");
    folder.getChildFile ("folder").createDirectory();

    struct Case
    {
        const char* name;
        std::optional<std::string> content; // none: refused
    };
    // With a limit of 10, the empty file and the ten-byte file are returned, while eleven bytes, a
    // missing file and a folder all throw runtime_error.
    for (const auto& c : { Case { "empty", "" }, Case { "ten", "0123456789" }, Case { "eleven", std::nullopt },
                           Case { "missing", std::nullopt }, Case { "folder", std::nullopt } })
    {
        const auto file = folder.getChildFile (c.name);
        if (c.content.has_value())
            EXPECT_EQ (quenz::readFileBounded (file, 10), *c.content) << c.name;
        else
            EXPECT_THROW ((void) quenz::readFileBounded (file, 10), std::runtime_error) << c.name;
    }
}

TEST (FileAccess, ReplacesAFileWholeOrNotAtAll)
{
    const quenz::test::ScopedTestDataFolders folders;
    // The folder is never created here, so the first write has to make new/deeper itself.
    const auto folder = folders.getCommonFolder().getChildFile ("new/deeper");
    const auto target = folder.getChildFile ("kit.vesk");

    quenz::replaceFileAtomically (target, "first");
    // The second call over an existing file must replace it whole, leaving only the new bytes.
    quenz::replaceFileAtomically (target, "second");
    EXPECT_EQ (bytesOf (target), "second");

    // A folder in the way of the rename: the write fails, and the old file and folder stay.
    const auto blocked = folder.getChildFile ("blocked.vesk");
    // A folder with the target's name and a file inside sits where the rename must land.
    blocked.getChildFile ("inside").create();
    EXPECT_THROW (quenz::replaceFileAtomically (blocked, "lost"), std::runtime_error);
    EXPECT_TRUE (blocked.getChildFile ("inside").existsAsFile());

    // No temporary file is left behind.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 2);
}
// A named pipe in the place of any file the plug-in reads would stop the host for good: the
// open waits for a writer. Each reader refuses it with a log line and returns at once.
TEST (FileAccess, EveryReaderRefusesANamedPipeAndSaysSo)
{
    using quenz::presets::test::PresetFolders;
    using quenz::presets::test::StateRig;
    const PresetFolders folders;
    const auto settings = folders.settings();
    const auto voiceFolder = quenz::presets::getVoicePresetFolder (quenz::Voice::Kick_A);
    // StateRig supplies the state whose loadPresetFromFile is tried, and the drum voices and
    // VoicePresets are built on its parameters and non-parameters to reach the voice preset
    // reader.
    StateRig rig;
    auto& state = rig.state;
    quenz::dsp::DrumVoices voices { state.params.drumVoices };
    quenz::presets::VoicePresets voicePresets { voices.voices, state.nonParams };
    // Log lines name files by full path, so expected lines are built with this.
    const auto where = [] (const juce::File& file) { return file.getFullPathName().toStdString(); };

    struct Case
    {
        const char* what;
        juce::File pipe;
        juce::File readAs; // the pipe itself, or a link to it
        std::function<void (const juce::File&)> read;
        std::function<std::string (const juce::File&)> line; // the log line's start; empty: none is written
    };
    const auto kit = folders.root().getChildFile ("Pipes/Pipe.vesk");
    // Each case names the pipe to create, the path handed to the reader, the reader call and the
    // expected log start. The last case, a new rig reading INIT.vesk, expects no log line and
    // checks only that it does not wait.
    const Case cases[] {
        { "a preset", kit, kit, [&] (const juce::File& f) { EXPECT_FALSE (state.loadPresetFromFile (f)); },
          [&] (const juce::File& f) { return "Unable to load preset file " + where (f) + ": it is not a regular file"; } },
        { "a link to a preset", kit, kit.getSiblingFile ("Link.vesk"), [&] (const juce::File& f) { EXPECT_FALSE (state.loadPresetFromFile (f)); },
          [&] (const juce::File& f) { return "Unable to load preset file " + where (f) + ": it is not a regular file"; } },
        { "a voice preset", voiceFolder.getChildFile ("Pipe.quenzvoicepreset"), voiceFolder.getChildFile ("Pipe.quenzvoicepreset"),
          [&] (const juce::File& f) { EXPECT_FALSE (voicePresets.loadVoicePreset (quenz::Voice::Kick_A, f)); },
          [&] (const juce::File& f) { return "Error loading voice preset from file " + where (f) + ": it is not a regular file"; } },
        { "the settings", quenz::state::get_global_settings_file(), quenz::state::get_global_settings_file(),
          [] (const juce::File&) {
              // A fresh object is used so that a loaded flag set by an earlier load cannot skip
              // this one.
              quenz::state::Global_State settingsState;
              quenz::state::load_global_state (settingsState);
          },
          [] (const juce::File&) { return std::string ("Unable to load global state! Error: it is not a regular file"); } },
        { "the metadata", quenz::presets::PresetDatabase::getMetadataFile(), quenz::presets::PresetDatabase::getMetadataFile(),
          [&] (const juce::File&) { quenz::presets::PresetDatabase().scanFolder (folders.root()); },
          [] (const juce::File&) { return std::string ("Error loading preset metadata: it is not a regular file"); } },
        { "the INIT preset, scanned", settings.getChildFile ("INIT.vesk"), settings.getChildFile ("INIT.vesk"),
          [&] (const juce::File&) { quenz::presets::PresetDatabase().scanFolder (folders.root()); },
          [&] (const juce::File& f) { return "Failed to scan corrupt preset file: " + where (f) + ", Error: Not a regular file"; } },
        { "the INIT preset, read by a new state", settings.getChildFile ("INIT.vesk"), settings.getChildFile ("INIT.vesk"),
          [] (const juce::File&) { const StateRig another; }, {} },
    };
    for (const auto& c : cases)
    {
        // The parent folder is made first, because a pipe cannot be created in a missing folder.
        c.pipe.getParentDirectory().createDirectory();
        ASSERT_TRUE (quenz::test::makeNamedPipe (c.pipe)) << c.what;
        if (c.readAs != c.pipe)
        {
            // createSymbolicLink makes the link at readAs pointing at the pipe, replacing anything
            // already there.
            ASSERT_TRUE (c.pipe.createSymbolicLink (c.readAs, true)) << c.what;
        }

        // Capture starts after setup, so only lines written by the reader are searched.
        const quenz::test::ScopedLogCapture log;
        {
            // The watchdog is scoped around the read alone; by the message below, its released
            // flag means the reader waited on the pipe.
            quenz::test::NamedPipeWatchdog watchdog { c.pipe };
            c.read (c.readAs);
            EXPECT_FALSE (watchdog.released()) << c.what << ": the reader waited on the pipe";
        }
        // An empty line function means the case checks only that the reader did not wait.
        if (c.line)
        {
            EXPECT_TRUE (log.contains (c.line (c.readAs))) << c.what << ": " << c.line (c.readAs);
        }

        // The link is deleted before the pipe; when both are the same file, the second delete
        // finds nothing.
        c.readAs.deleteFile();
        c.pipe.deleteFile();
    }
}
} // namespace
