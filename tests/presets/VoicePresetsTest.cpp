/*
 * Tests that a voice preset saves one voice's sound parameters to a file and loads them back into
 * a voice. Each test sets up its own data folder with PresetFolders. It then builds one or more
 * VoicePresetRig objects, each joining a state, its DrumVoices and a VoicePresets. The helpers
 * read files and the state's parameters as JSON, so a test can compare a whole state, or a whole
 * folder tree, before and after a call. The checks cover which parameters a voice's set holds,
 * byte-exact save and load round trips, what a load may change, and which files and paths a load
 * or save must refuse.
 */
#include "PresetTestSupport.h"

#include <dsp/voices/DrumVoices.h>
#include <parameters/blocks/VoiceTable.h>
#include <presets/PresetLoading.h>
#include <presets/VoicePresets.h>
#include <state/FileAccess.h>
#include <state/JsonParsing.h>
#include <state/ParameterValues.h>
#include <state/TextCodec.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;
using nlohmann::json;
using quenz::Voice;

/** A state, its eighteen voices and their voice presets, in a data folder of the test's own. */
struct VoicePresetRig
{
    StateRig rig;
    // Built from rig.state's voice parameters, so rig must be declared above; members initialise
    // in declaration order.
    quenz::dsp::DrumVoices voices { rig.state.params.drumVoices };
    // Reads both voices.voices and the state's non-parameters, so it has to come after the two
    // members above.
    VoicePresets presets { voices.voices, rig.state.nonParams };

    // One name per voice in voice order; the tests read index 0 for Kick_A.
    std::array<std::string, quenz::numVoices> names() const { return copyVoicePresetNames (rig.state.nonParams); }
    // The whole parameter state as one JSON object, so tests can compare states with == or member
    // by member.
    json parameters() const { return qlib::state::serializeParameters (rig.state.params); }

    std::vector<std::string> setIds (Voice voice) const
    {
        std::vector<std::string> ids;
        // The ids come out in the set's own order, which the first test checks against the voice's
        // main, effect and send parameters.
        presets.getParameterSet (voice).doForAllParameters ([&] (const auto& p, std::size_t) { ids.push_back (p.paramID.toStdString()); });
        return ids;
    }

    /** Moves every parameter of the voice's set away from its default. */
    void editVoice (Voice voice)
    {
        presets.getParameterSet (voice).doForAllParameters ([] (auto& p, std::size_t) {
            // Only float parameters are moved; the first test shows that every member of a set is
            // a float parameter.
            if constexpr (std::is_base_of_v<qlib::params::FloatParameter, std::decay_t<decltype (p)>>)
            {
                // The new value is always at least 0.33 away from the default in normalised terms,
                // so every member changes: a default at 0.3 goes to 0.83, and a default at 0.5
                // goes to 0.17.
                const auto defaultNormalised = p.convertTo0to1 (p.getDefaultPlainValue());
                qlib::state::setPlainValue (p, p.convertFrom0to1 (defaultNormalised < 0.5f ? 0.83f : 0.17f));
            }
        });
    }
};

juce::File voiceFolder (Voice voice)
{
    return getVoicePresetFolder (voice);
}

/** Every file under a folder with its bytes. */
std::map<std::string, std::string> filesUnder (const juce::File& folder)
{
    std::map<std::string, std::string> files;
    // Recursive and files only, keyed by full path, so comparing two maps shows any file added,
    // removed or rewritten anywhere under the folder.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        files[entry.getFile().getFullPathName().toStdString()] = fileBytes (entry.getFile());
    return files;
}

std::string decodedText (const juce::File& file)
{
    const auto bytes = fileBytes (file);
    // Turns the file's raw bytes into UTF-8 text, so the JSON checks can parse it.
    return qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size());
}

TEST (VoicePresets, EachSetHoldsTheVoiceSoundAndSendLevelButNoChannelSetting)
{
    const PresetFolders folders;
    const VoicePresetRig rig;

    for (std::size_t i = 0; i < quenz::numVoices; ++i)
    {
        const auto voice = static_cast<Voice> (i);
        const auto prefix = std::string (quenz::getVoiceFacts (voice).parameterPrefix);
        const auto ids = rig.setIds (voice);
        const std::set<std::string> idSet (ids.begin(), ids.end());

        // Main parameters first, then the chain's amounts, then the send level.
        const auto& dspVoice = *rig.voices.voices[i];
        // The dereferences below need effects; ASSERT stops the test before they run.
        ASSERT_NE (dspVoice.effects, nullptr) << prefix;
        std::vector<std::string> head;
        for (auto* p : dspVoice.getMainParameters())
            if (p != nullptr)
                head.push_back (p->paramID.toStdString());
        for (auto* p : dspVoice.effects->getAmountParameters())
            if (p != nullptr)
                head.push_back (p->paramID.toStdString());
        head.push_back (prefix + "mixer_sends_level_1");
        // The set may hold more members after this head; only its first head.size() ids are
        // compared.
        ASSERT_GE (ids.size(), head.size()) << prefix;
        EXPECT_EQ (std::vector (ids.begin(), ids.begin() + (std::ptrdiff_t) head.size()), head) << prefix;

        // Every parameter the voice shows in a section, and every parameter of its effect chain's
        // section, must belong to the set.
        for (const auto& section : dspVoice.getParameterSections())
            for (auto* p : section.params)
                EXPECT_TRUE (idSet.contains (p->paramID.toStdString())) << p->paramID;
        for (const auto& section : dspVoice.effects->getParameterSection())
            for (auto* p : section.params)
                EXPECT_TRUE (idSet.contains (p->paramID.toStdString())) << p->paramID;

        // The channel strip settings belong to the kit and must stay out of a voice preset.
        for (const auto* channel : { "mixer_gain", "mixer_pan", "mixer_bus", "mixer_mute", "mixer_solo", "mixer_duck_gain" })
            EXPECT_FALSE (idSet.contains (prefix + channel)) << prefix << channel;
        rig.presets.getParameterSet (voice).doForAllParameters ([&] (const auto& p, std::size_t) {
            EXPECT_TRUE ((std::is_base_of_v<qlib::params::FloatParameter, std::decay_t<decltype (p)>>) ) << p.paramID;
        });
    }
}

TEST (VoicePresets, ASavedPresetLoadsIntoAFreshInstanceAndSavesAgainByteForByte)
{
    const PresetFolders folders;
    // The file's name without the extension becomes the voice's preset name, as the name checks
    // below show.
    const auto punchy = voiceFolder (Voice::Kick_A).getChildFile ("Punchy.quenzvoicepreset");
    VoicePresetRig first;
    first.editVoice (Voice::Kick_A);
    ASSERT_TRUE (first.presets.saveVoicePreset (Voice::Kick_A, punchy));
    EXPECT_EQ (first.names()[0], "Punchy");

    // Compact JSON in UTF-16 little-endian after its byte-order mark.
    const auto bytes = fileBytes (punchy);
    ASSERT_GE (bytes.size(), 4u);
    // FF FE is the UTF-16 little-endian byte-order mark, and '{' follows with a zero high byte.
    EXPECT_EQ (bytes.substr (0, 4), std::string ("\xFF\xFE{\0", 4));
    const auto text = decodedText (punchy);
    // Parsing and dumping with no indent gives back the same text, so the file has no extra
    // whitespace.
    EXPECT_EQ (qlib::state::parseJson (text).dump(), text);

    // A fresh instance saves the same bytes only if the load set every value the first save wrote.
    VoicePresetRig second;
    ASSERT_TRUE (second.presets.loadVoicePreset (Voice::Kick_A, punchy));
    EXPECT_EQ (second.names()[0], "Punchy");
    const auto again = voiceFolder (Voice::Kick_A).getChildFile ("Again.quenzvoicepreset");
    ASSERT_TRUE (second.presets.saveVoicePreset (Voice::Kick_A, again));
    EXPECT_EQ (fileBytes (again), bytes);
    EXPECT_EQ (second.names()[0], "Again");
}

TEST (VoicePresets, LoadingChangesOnlyTheVoiceSoundAndNameAndMarksTheKitEdited)
{
    const PresetFolders folders;
    VoicePresetRig rig;
    auto& state = rig.rig.state;
    // Kick A's channel-strip parameters, which the kit below sets and a voice preset load must
    // leave alone.
    auto& kick = state.params.drumVoices.kickA.mixerParams;
    const auto punchy = voiceFolder (Voice::Kick_A).getChildFile ("Punchy.quenzvoicepreset");
    rig.editVoice (Voice::Kick_A);
    ASSERT_TRUE (rig.presets.saveVoicePreset (Voice::Kick_A, punchy));

    // A kit whose channel settings for kick a are far from the defaults; bus and ducking
    // survive kit loads, so they are set beforehand to what the kit stores.
    qlib::state::setChoiceIndex (*kick.bus, 3);
    qlib::state::setPlainValue (*kick.duck.duckGain, 0.5f);
    // Connected before the kit loads, so the voice preset load below is seen by the dirty
    // listeners.
    connectPresetDirtyListeners (state.params, state);
    ASSERT_TRUE (state.applyPresetJson (json::parse (R"({"name": "Kit", "state": {
        "kick_a_mixer_gain": -6.0, "kick_a_mixer_pan": 0.25, "kick_a_mixer_bus": 3, "kick_a_mixer_mute": true,
        "kick_a_mixer_solo": true, "kick_a_mixer_duck_gain": 0.5}})")));
    // The kit load leaves the state clean, so the flag checked at the end can only be set by the
    // voice preset load.
    ASSERT_FALSE (state.nonParams.preset_dirty_state.get());
    const auto before = rig.parameters();
    const auto namesBefore = rig.names();

    ASSERT_TRUE (rig.presets.loadVoicePreset (Voice::Kick_A, punchy));

    const auto after = rig.parameters();
    const auto ids = rig.setIds (Voice::Kick_A);
    const std::set<std::string> idSet (ids.begin(), ids.end());
    // A parameter may change exactly when it belongs to the set: each set member must differ from
    // the kit's value, and every other parameter must stay, including the channel settings the kit
    // set.
    for (const auto& [id, value] : before.items())
        EXPECT_EQ (after.at (id) != value, idSet.contains (id)) << id;
    auto expectedNames = namesBefore;
    expectedNames[0] = "Punchy";
    EXPECT_EQ (rig.names(), expectedNames);
    EXPECT_TRUE (state.nonParams.preset_dirty_state.get());
}

TEST (VoicePresets, MembersMissingFromAFileTakeTheirDefaultsAndOthersAreIgnored)
{
    const PresetFolders folders;
    VoicePresetRig rig;
    const auto defaults = rig.parameters();
    rig.editVoice (Voice::Kick_A);

    // Another voice's file names none of kick a's parameters.
    ASSERT_TRUE (rig.presets.loadVoicePreset (Voice::Kick_A, voiceFolder (Voice::Kick_B).getChildFile ("init.quenzvoicepreset")));
    EXPECT_EQ (rig.parameters(), defaults);
    // The name comes from the loaded file's name even though the file named none of the voice's
    // parameters.
    EXPECT_EQ (rig.names()[0], "init");
}

TEST (VoicePresets, AFileThatFailsItsCheckChangesNeitherParametersNorName)
{
    const PresetFolders folders;
    VoicePresetRig rig;
    rig.editVoice (Voice::Kick_A);
    // Only the file name matters here: the voice's name becomes "Before" and no file is read.
    rig.presets.rememberPresetName (Voice::Kick_A, juce::File ("/x/Before.quenzvoicepreset"));
    const auto before = rig.parameters();

    const auto folder = voiceFolder (Voice::Kick_A);
    const auto tooLarge = folder.getChildFile ("huge.quenzvoicepreset");
    // The file starts small and is then extended with zeros to one byte past the limit, so only
    // its size can make the load fail.
    PresetFolders::write (tooLarge, "{}");
    std::filesystem::resize_file (quenz::toFilesystemPath (tooLarge), maxVoicePresetFileBytes + 1);

    const struct
    {
        const char* label;
        // An empty string means the case writes no bytes itself: the size case uses the file made
        // above, and "no file" is never written.
        std::string bytes; // empty: the file is made otherwise
    } cases[] = {
        { "not JSON", R"({"kick_a_frequency": )" },
        { "UTF-16 of odd length", std::string ("\xFF\xFE{\0}", 5) },
        { "a member of the set holding text", R"({"kick_a_frequency": 0.5, "kick_a_tone": "bright"})" },
        { "a member of the set holding true", R"({"kick_a_tone": true})" },
        { "a member of the set holding null", R"({"kick_a_tone": null})" },
        { "a top-level array", R"([1, 2, 3])" },
        { "a file over 16 MiB", {} },
        { "no file", {} },
    };
    for (const auto& c : cases)
    {
        const std::string label = c.label;
        // Spaces become underscores; "no file" gets a name like the rest, but nothing is written
        // there, so the load meets a missing file.
        auto file = folder.getChildFile (juce::String (label).replaceCharacter (' ', '_') + ".quenzvoicepreset");
        if (label == "a file over 16 MiB")
            file = tooLarge;
        else if (! c.bytes.empty())
            PresetFolders::write (file, c.bytes);

        // Captured anew for each case, so each log check sees only that case's load.
        const ScopedLogCapture log;
        EXPECT_FALSE (rig.presets.loadVoicePreset (Voice::Kick_A, file)) << label;
        // A rejected file must leave every parameter and the name exactly as they were before the
        // load.
        EXPECT_EQ (rig.parameters(), before) << label;
        EXPECT_EQ (rig.names()[0], "Before") << label;
        EXPECT_TRUE (log.contains ("Error loading voice preset from file " + file.getFullPathName().toStdString() + ": ")) << label;
    }
}

TEST (VoicePresets, SavingWritesOnlyANamedFileDirectlyInTheVoiceFolder)
{
    const PresetFolders folders;
    VoicePresetRig rig;
    const auto folder = voiceFolder (Voice::Kick_A);
    const auto everything = folders.folders.getRoot();

    const struct
    {
        const char* label;
        juce::File target;
    } refused[] = {
        { "the name \"..\"", folder.getChildFile ("..").withFileExtension ("quenzvoicepreset") },
        { "a name leading into another voice's folder", folder.getChildFile ("../Kick_B/x.quenzvoicepreset") },
        { "a sub-folder", folder.getChildFile ("deeper/x.quenzvoicepreset") },
        { "a name that juce::File reads as a home folder", folder.getChildFile ("~x.quenzvoicepreset") },
        { "no name before the extension", folder.getChildFile (".quenzvoicepreset") },
        { "another extension", folder.getChildFile ("x.vesk") },
        { "no extension", folder.getChildFile ("x") },
        { "the folder itself", folder },
        { "no file at all", juce::File {} },
    };
    // A snapshot of the whole data tree, so a refused save that wrote anywhere, even outside the
    // voice's folder, shows up.
    const auto before = filesUnder (everything);
    for (const auto& c : refused)
    {
        const ScopedLogCapture log;
        EXPECT_FALSE (rig.presets.saveVoicePreset (Voice::Kick_A, c.target)) << c.label;
        EXPECT_TRUE (log.contains ("Unable to save voice preset to file ")) << c.label;
        EXPECT_EQ (filesUnder (everything), before) << c.label;
        // The initial name stays "init" after each refused save.
        EXPECT_EQ (rig.names()[0], "init") << c.label;
    }

    // The extension in another letter case is still a voice preset's.
    EXPECT_TRUE (rig.presets.saveVoicePreset (Voice::Kick_A, folder.getChildFile ("Loud.QuenzVoicePreset")));
    // The name drops the extension, whatever its letter case.
    EXPECT_EQ (rig.names()[0], "Loud");
}

TEST (VoicePresets, AFailedSaveKeepsTheNameAndWritesNothing)
{
    const PresetFolders folders;
    VoicePresetRig rig;
    const auto folder = voiceFolder (Voice::Kick_A);
    rig.presets.rememberPresetName (Voice::Kick_A, folder.getChildFile ("Before.quenzvoicepreset"));

    // A file where the voice's folder should be.
    ASSERT_TRUE (folder.deleteRecursively());
    PresetFolders::write (folder, "not a folder");
    const auto before = filesUnder (folders.folders.getRoot());

    const ScopedLogCapture log;
    EXPECT_FALSE (rig.presets.saveVoicePreset (Voice::Kick_A, folder.getChildFile ("Punchy.quenzvoicepreset")));
    EXPECT_TRUE (log.contains ("Unable to save voice preset to file " + folder.getChildFile ("Punchy.quenzvoicepreset").getFullPathName().toStdString()));
    // A failed save leaves no partly written or temporary file anywhere under the root.
    EXPECT_EQ (filesUnder (folders.folders.getRoot()), before);
    EXPECT_EQ (rig.names()[0], "Before");
}
} // namespace
