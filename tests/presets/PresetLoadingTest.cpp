/*
 * Checks three things about presets: how the preset dirty flag reacts to parameter changes, how
 * saving through the browser state behaves, and which preset becomes current at start-up.
 * DirtyTracking connects the dirty listeners and then applies a preset, so each test starts clean.
 * Its tests change parameters through the qlib setters and read preset_dirty_state. PresetSaving
 * writes through writePresetFile into a "Mine" pack and then checks the current preset, the
 * database and the disk. StartUp is parameterised over folder layouts and checks the current
 * preset and the log after initializePresets.
 */
#include "PresetTestSupport.h"

#include <presets/PresetLoading.h>
#include <presets/PresetsUIState.h>
#include <state/ParameterValues.h>

#include <gtest/gtest.h>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;
using nlohmann::json;
using qlib::state::setBoolValue;
using qlib::state::setChoiceIndex;
using qlib::state::setPlainValue;

/** A state with the dirty check connected and a current preset that stores a few values. */
struct DirtyTracking : ::testing::Test
{
    // The listeners are connected before the preset is applied, so the load runs with them live,
    // and the check below shows that a load leaves the flag clear.
    DirtyTracking()
    {
        connectPresetDirtyListeners (rig.state.params, rig.state);
        EXPECT_TRUE (rig.state.applyPresetJson (json::parse (R"({
            "name": "Kit", "version": "1.0.0",
            "state": {"kick_a_length": 0.5, "master_gain": 0.0, "kick_a_mixer_bus": 0, "kick_a_mixer_mute": true}
        })")));
        EXPECT_FALSE (dirty());
    }

    // Reads the flag the dirty listeners set and a load clears.
    bool dirty() const { return rig.state.nonParams.preset_dirty_state.get(); }

    // Members are built in declaration order and destroyed in reverse, so the test data folder
    // exists before the state and outlives it.
    PresetFolders folders;
    StateRig rig;
    // Declared after rig so that the reference binds to an already constructed state.
    quenz::state::ParamsState& params = rig.state.params;
};

// Shows that the flag does not compare against the stored value again: once set, only a load
// clears it.
TEST_F (DirtyTracking, ADepartureMarksThePresetAndOnlyALoadClearsIt)
{
    auto& length = *params.drumVoices.kickA.length;
    setPlainValue (length, 0.6f);
    EXPECT_TRUE (dirty());
    setPlainValue (length, 0.5f); // back to the stored value: still edited
    EXPECT_TRUE (dirty());
}

// The "unmentioned parameter" case uses tone, which the fixture's state omits, so it is compared
// with its default. std::nextafter gives the float just above 0.5, which the check treats as
// unchanged, while 0.5001 counts as a change.
TEST_F (DirtyTracking, EachKindComparesWithItsStoredValueOrItsDefault)
{
    struct Case
    {
        const char* label;
        std::function<void (quenz::state::ParamsState&)> change;
        bool marks;
    };
    const std::vector<Case> cases {
        { "a float within float tolerance of the stored value",
          [] (auto& p) { setPlainValue (*p.drumVoices.kickA.length, std::nextafter (0.5f, 1.0f)); }, false },
        { "a float beyond it", [] (auto& p) { setPlainValue (*p.drumVoices.kickA.length, 0.5001f); }, true },
        { "a choice to another index", [] (auto& p) { setChoiceIndex (*p.drumVoices.kickA.mixerParams.bus, 3); }, true },
        { "a bool away from the stored value", [] (auto& p) { setBoolValue (*p.drumVoices.kickA.mixerParams.mute, false); }, true },
        { "an unmentioned parameter away from its default", [] (auto& p) { setPlainValue (*p.drumVoices.kickA.tone, 0.9f); }, true },
    };
    for (const auto& c : cases)
    {
        // The bus (the one kind of choice there is) survives loads: put back by hand.
        setChoiceIndex (*params.drumVoices.kickA.mixerParams.bus, 0);
        // Re-applying the stored preset_state puts every stored value back and clears the flag, so
        // each case starts from the preset.
        ASSERT_TRUE (rig.state.applyPresetJson (rig.state.nonParams.preset_state.get()));
        ASSERT_FALSE (dirty());
        c.change (params);
        EXPECT_EQ (dirty(), c.marks) << c.label;
    }
}

// While a ScopedLoading on nonParams is alive, parameter changes do not mark the preset.
TEST_F (DirtyTracking, NothingIsMarkedWhileLoading)
{
    const quenz::state::ExtraState::ScopedLoading loading { rig.state.nonParams };
    setPlainValue (*params.drumVoices.kickA.length, 0.9f);
    EXPECT_FALSE (dirty());
}

TEST_F (DirtyTracking, AKeptValueThatDiffersFromThePresetsMarksTheFreshPreset)
{
    // The master level is kept across loads: -6 dB against a stored 0 dB is an edit at once.
    setPlainValue (*params.mixer.masterGain, -6.0f);
    // The load keeps -6 dB, as the next line shows, and the dirty check finds it against the
    // stored 0 dB straight away.
    ASSERT_TRUE (rig.state.applyPresetJson (rig.state.nonParams.preset_state.get()));
    EXPECT_EQ (params.mixer.masterGain->get(), -6.0f);
    EXPECT_TRUE (dirty());

    // Matching kept values leave it clean.
    setPlainValue (*params.mixer.masterGain, 0.0f);
    ASSERT_TRUE (rig.state.applyPresetJson (rig.state.nonParams.preset_state.get()));
    EXPECT_FALSE (dirty());
}

// Covers three unusable current presets: null, one without a "state" key, and one whose "state" is
// an array rather than an object.
TEST_F (DirtyTracking, WithoutAUsableCurrentPresetEveryChangeMarks)
{
    for (const auto& preset : { json(), json::parse (R"({"name": "no state"})"), json::parse (R"({"state": [1]})") })
    {
        rig.state.nonParams.preset_state = preset;
        // Cleared by hand so that each iteration's mark can only come from the change below.
        rig.state.nonParams.preset_dirty_state = false;
        // Picks a target that always differs from the present value: 0.7 if length is 0.5,
        // otherwise 0.5.
        setPlainValue (*params.drumVoices.kickA.length, params.drumVoices.kickA.length->get() == 0.5f ? 0.7f : 0.5f);
        EXPECT_TRUE (dirty()) << preset;
    }
}

// Saving through the browser's state.
struct PresetSaving : ::testing::Test
{
    // The "Mine" pack gives saves a valid target, and the listeners let a save be seen clearing
    // the flag.
    PresetSaving()
    {
        folders.pack ("Mine").createDirectory();
        connectPresetDirtyListeners (rig.state.params, rig.state);
    }

    PresetFolders folders;
    StateRig rig;
    // Declared after rig, so it is built on a state that already exists.
    PresetsUIState ui { rig.state, nullptr };
};

// Cuts from the "preset_id" key to the end of its line and keeps that newline, so the other lines
// line up. It relies on the key being present and followed by a newline.
std::string withoutPresetId (const std::string& text)
{
    const auto start = text.find ("\"preset_id\"");
    return text.substr (0, start) + text.substr (text.find ('\n', start));
}

TEST_F (PresetSaving, SaveLoadIntoAFreshInstanceAndSaveAgainGiveTheSameFileButTheIdentifier)
{
    setPlainValue (*rig.state.params.drumVoices.snareA.noise_decay, 300.0f);
    setBoolValue (*rig.state.params.drumVoices.kickA.mixerParams.mute, true);
    // A non-parameter value, so the round trip must also carry state outside the parameters.
    rig.state.nonParams.voice_pitch_states = 6u;
    const auto first = getPresetTargetFile (folders.pack ("Mine"), "Round trip");
    ASSERT_TRUE (writePresetFile (ui, first));

    StateRig fresh;
    folders.pack ("Again").createDirectory();
    ASSERT_TRUE (fresh.state.loadPresetFromFile (first));
    PresetsUIState freshUi { fresh.state, nullptr };
    const auto second = getPresetTargetFile (folders.pack ("Again"), "Round trip");
    ASSERT_TRUE (writePresetFile (freshUi, second));

    const auto a = fileBytes (first);
    const auto b = fileBytes (second);
    // Each save writes a new identifier, so the raw bytes differ even though everything else
    // matches.
    EXPECT_NE (a, b);
    EXPECT_EQ (withoutPresetId (a), withoutPresetId (b));
}

// A "/" in the name becomes "_" both in the file name and in the stored name. The saved JSON
// becomes preset_state word for word, the flag clears, and databaseUpdated fires exactly once.
TEST_F (PresetSaving, TheSavedPresetBecomesTheCurrentOneAndIsListed)
{
    setPlainValue (*rig.state.params.drumVoices.kickA.length, 0.8f);
    // Set by hand so that the save's clearing of the flag can be observed.
    rig.state.nonParams.preset_dirty_state = true;
    int updates = 0;
    ui.database->databaseUpdated.connect ([&updates] { ++updates; });

    const auto target = getPresetTargetFile (folders.pack ("Mine"), "a/b");
    ASSERT_TRUE (writePresetFile (ui, target));
    EXPECT_EQ (target.getFileName(), "a_b.vesk");

    const auto current = rig.state.nonParams.preset_state.get();
    EXPECT_EQ (current["name"], "a_b");
    EXPECT_EQ (current, json::parse (fileBytes (target)));
    EXPECT_FALSE (rig.state.nonParams.preset_dirty_state.get());
    EXPECT_EQ (updates, 1);

    const auto& db = *ui.database;
    // "Mine" is the only pack folder created, and it is listed second, at index 1.
    ASSERT_EQ (db.numPacks, 2u);
    ASSERT_EQ (db.packs[1].numPresets, 1u);
    EXPECT_EQ (db.packs[1].presets[0].name, "a_b");
    EXPECT_EQ (db.packs[1].presets[0].preset_id, current["preset_id"].get<std::string>());
}

// Each bad target must make the save return false, log the path, and leave the current preset, the
// dirty flag, the NotAFolder file and the target itself unchanged.
TEST_F (PresetSaving, AFailedSaveWritesNothingAndKeepsTheStateAsItWas)
{
    // A plain file named like a folder, so a path running through it cannot be created.
    PresetFolders::write (folders.root().getChildFile ("NotAFolder"), "x");
    folders.pack ("Voice Presets").createDirectory();
    // A directory with a preset's file name, so an overwrite meets a folder.
    folders.pack ("Mine").getChildFile ("Taken.vesk").createDirectory();

    for (const auto& target : { folders.root().getChildFile ("NotAFolder/x.vesk"), // the parent is a file
                                folders.root().getChildFile ("x.vesk"), // not in a pack
                                folders.root().getChildFile ("Mine/deeper/x.vesk"),
                                folders.root().getChildFile ("Missing/x.vesk"),
                                folders.root().getChildFile ("Voice Presets/x.vesk"),
                                folders.root().getParentDirectory().getChildFile ("Elsewhere/x.vesk"),
                                folders.root().getChildFile ("Mine/x.txt"),
                                getPresetTargetFile (folders.pack ("Mine"), ""), // no name
                                folders.root().getChildFile ("Mine/Taken.vesk") }) // a folder is in the way
    {
        // Reset on each pass so that every failure is checked against the same earlier state.
        rig.state.nonParams.preset_state = json { { "name", "Earlier" } };
        rig.state.nonParams.preset_dirty_state = true;
        const auto before = fileBytes (folders.root().getChildFile ("NotAFolder"));

        const ScopedLogCapture log;
        EXPECT_FALSE (writePresetFile (ui, target)) << target.getFullPathName();
        EXPECT_TRUE (log.contains ("Unable to save preset to file " + target.getFullPathName().toStdString() + ": "));
        EXPECT_EQ (rig.state.nonParams.preset_state.get(), (json { { "name", "Earlier" } }));
        EXPECT_TRUE (rig.state.nonParams.preset_dirty_state.get());
        EXPECT_EQ (fileBytes (folders.root().getChildFile ("NotAFolder")), before);
        EXPECT_FALSE (target.existsAsFile()) << target.getFullPathName();
    }
    // Nothing was written anywhere, temporary files included.
    EXPECT_EQ (folders.pack ("Mine").getNumberOfChildFiles (juce::File::findFiles, "*"), 0);
    // The only file at the root is NotAFolder, written above.
    EXPECT_EQ (folders.root().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

// An existing file with the same name is replaced by a full preset, and no second file or leftover
// appears beside it.
TEST_F (PresetSaving, AnOverwrittenPresetIsReplacedWhole)
{
    const auto target = getPresetTargetFile (folders.pack ("Mine"), "Same");
    PresetFolders::write (target, "old");
    ASSERT_TRUE (writePresetFile (ui, target));
    EXPECT_EQ (json::parse (fileBytes (target))["name"], "Same");
    EXPECT_EQ (folders.pack ("Mine").getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

// Start-up: which preset is current once the presets are initialised.
struct StartCase
{
    const char* label;
    // Whether INIT.vesk is written into the settings folder before start-up.
    bool withInit;
    std::vector<std::string> factoryFiles; // "name.vesk" or "folder/name.vesk"
    std::string current; // the name of the current preset, "" for none
    std::string defaultFile; // the file of the "Loading default preset" line, "" for none
};

class StartUp : public ::testing::TestWithParam<StartCase>
{
};

// Builds each layout, runs initializePresets, and checks the current preset's name, the pack count
// and the "Loading default preset" log line.
TEST_P (StartUp, LoadsInitThenTheDefaultPreset)
{
    const auto& c = GetParam();
    const PresetFolders folders;
    if (c.withInit)
        folders.writeInit();
    // The root is created even when no factory files are written.
    folders.root().createDirectory();
    // The preset name comes from the file name without folder or extension: "Sub/a.vesk" gives
    // "a".
    for (const auto& file : c.factoryFiles)
        PresetFolders::write (folders.pack ("Factory").getChildFile (file),
                              presetText (juce::File::createFileWithoutCheckingPath ("/" + file).getFileNameWithoutExtension().toStdString()));
    // The Factory pack always exists, which is why two packs are expected in every case.
    if (c.factoryFiles.empty())
        folders.pack ("Factory").createDirectory();

    StateRig rig;
    PresetDatabase db;
    const ScopedLogCapture log;
    initializePresets (db, rig.state);

    const auto current = rig.state.nonParams.preset_state.get();
    // When nothing was loaded, current may not be an object, and it then compares as "".
    EXPECT_EQ (current.is_object() ? current.value ("name", "") : "", c.current) << c.label;
    EXPECT_EQ (db.numPacks, 2u);

    const auto lines = log.lines();
    // An rfind at position 0 is a starts-with test.
    const auto loadingDefault = std::find_if (lines.begin(), lines.end(), [] (const auto& l) { return l.rfind ("Loading default preset: ", 0) == 0; });
    if (c.defaultFile.empty())
    {
        EXPECT_EQ (loadingDefault, lines.end()) << c.label;
    }
    else
    {
        ASSERT_NE (loadingDefault, lines.end()) << c.label;
        EXPECT_EQ (*loadingDefault, "Loading default preset: " + folders.pack ("Factory").getChildFile (c.defaultFile).getFullPathName().toStdString());
        // INIT first, then the default preset.
        const auto init = std::find (lines.begin(), lines.end(), "Successfully loaded preset: INIT");
        // If INIT was never logged, std::find returns end, which is not before the default line,
        // so the comparison gives false and matches withInit being false.
        EXPECT_EQ (init < loadingDefault, c.withInit) << c.label;
    }

    // The dirty check is connected.
    setPlainValue (*rig.state.params.drumVoices.kickA.length, 0.99f);
    EXPECT_TRUE (rig.state.nonParams.preset_dirty_state.get());
}

// The second case shows that "A.vesk" sorts before "b.vesk" regardless of case. The name generator
// keeps only letters, so "no INIT" becomes the test name "noINIT".
INSTANTIATE_TEST_SUITE_P (
    Folders,
    StartUp,
    ::testing::Values (
        StartCase { "INIT and no factory presets", true, {}, "INIT", "" },
        StartCase { "the first factory preset by path ignoring case", true, { "b.vesk", "A.vesk", "c.VESK" }, "A", "A.vesk" },
        StartCase { "factory presets only in sub-folders", true, { "Sub/a.vesk" }, "INIT", "" },
        StartCase { "no INIT", false, { "b.vesk" }, "b", "b.vesk" },
        StartCase { "nothing at all", false, {}, "", "" }),
    [] (const auto& info) { return juce::String (info.param.label).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });
} // namespace
