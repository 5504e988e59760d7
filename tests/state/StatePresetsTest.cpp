/*
 * Checks how the full State loads kit presets. It covers which parameters survive a load and how
 * the pitch bit mask, preset_state, the dirty flag and the voice preset names are set. It also
 * covers how the preset's version text drives the version pass. Every bad file, oversized file or
 * malformed document must return false with one log line and leave the serialized state byte for
 * byte as it was. Presets are built as JSON by document or written to files in scoped test
 * folders, then passed to applyPresetJson or loadPresetFromFile. PresetParameterBatch, which
 * records values and writes them back on applyAndClear or destruction, is checked at the end.
 */
#include "libs/state/StateTestSupport.h"
#include "support/TestFolders.h"

#include <state/PresetParameterBatch.h>
#include <state/State.h>
#include <state/ParameterValues.h>
#include <state/TextCodec.h>

#include <gtest/gtest.h>

#include <random>

namespace
{
using namespace quenz::state;
using namespace qlib::state::test;
using nlohmann::json;
using qlib::state::serializeParameters;
using qlib::state::setBoolValue;
using qlib::state::setChoiceIndex;
using qlib::state::setPlainValue;

/** Whether a parameter keeps its value across a kit preset load, told by its identifier alone. */
bool survivesPresetLoads (const juce::String& id)
{
    // The survivors are six global identifiers plus any identifier ending in _mixer_bus or
    // _mixer_duck_gain or containing _mixer_dk, matched as text only.
    for (const auto* global : { "master_gain", "duck_release", "velocity_mode", "velocity_low_trigger", "swing_amount", "swing_rhythm" })
        if (id == global)
            return true;
    return id.endsWith ("_mixer_bus") || id.endsWith ("_mixer_duck_gain") || id.contains ("_mixer_dk");
}

/** Every parameter gets a random value, as the host would set it. */
void randomise (State& state, unsigned seed)
{
    // A fixed seed makes each run set the same values, so failures repeat.
    std::mt19937 random { seed };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    state.params.doForAllParameters ([&] (juce::AudioProcessorParameter& parameter, std::size_t) { parameter.setValueNotifyingHost (unit (random)); });
}

std::string serialized (const State& state)
{
    juce::MemoryBlock block;
    state.serialize (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}

json document (const std::string& stateMembers, const std::string& more = {})
{
    // stateMembers becomes the state value and more is text placed before the closing brace, so
    // more must start with a comma.
    return json::parse (R"({"name": "Kit", "plugin": "quenz", "preset_id": "id1", "version": "1.0.0", "state": )" + stateMembers + more + "}");
}

struct StatePresetsTest : ::testing::Test
{
    quenz::test::ScopedTestDataFolders folders;
    TestProcessor processor;
    State state { processor };
};

TEST_F (StatePresetsTest, ALoadKeepsTheSurvivorsAndTakesEverythingElseFromTheFileOrItsDefault)
{
    TestProcessor otherProcessor;
    State other { otherProcessor };
    randomise (other, 11);
    auto stored = serializeParameters (other.params);
    // Every third parameter is missing from the preset: it takes its default.
    std::size_t i = 0;
    // Erases entries 0, 3, 6 and so on. erase returns the next iterator, so only the kept branch
    // advances with std::next, while i counts every entry seen.
    for (auto it = stored.begin(); it != stored.end(); ++i)
        it = i % 3 == 0 ? stored.erase (it) : std::next (it);

    randomise (state, 5);
    const auto before = serializeParameters (state.params);
    TestProcessor defaultsProcessor;
    const State defaults { defaultsProcessor };
    // Defaults come from a separate, untouched State.
    const auto defaultValues = serializeParameters (defaults.params);

    auto preset = document ("{}");
    preset["state"] = stored;
    // The preset's state is the stored parameter object with every third entry gone.
    ASSERT_TRUE (state.applyPresetJson (preset));

    const auto after = serializeParameters (state.params);
    // Each parameter falls into one of three cases: a survivor keeps its value from before, a
    // stored one takes the preset's value, and any other takes its default rather than its old
    // random value.
    for (const auto& [id, value] : after.items())
    {
        if (survivesPresetLoads (id))
            EXPECT_EQ (value, before[id]) << id;
        else if (stored.contains (id))
            EXPECT_EQ (value, stored[id]) << id;
        else
            EXPECT_EQ (value, defaultValues[id]) << id;
    }
}

TEST_F (StatePresetsTest, ALoadSetsThePresetValues)
{
    state.nonParams.preset_dirty_state = true;
    state.nonParams.voice_pitch_states = 3u;
    const ScopedLogCapture log;

    struct Case
    {
        json preset;
        std::uint32_t pitchBits;
        std::string logLine;
    };
    // The pitch state starts at 3 and a preset without the key sets it to 0. 4294967295 becomes
    // 0x3ffff, the number 2.0 is taken as 2, and a preset with no name logs ---.
    for (const auto& c : std::vector<Case> {
             { document ("{}"), 0u, "Successfully loaded preset: Kit" },
             { document ("{}", R"(, "voice_pitch_state": 5)"), 5u, "Successfully loaded preset: Kit" },
             // Only the voices' bits are kept, so the state saves a mask it loads back.
             { document ("{}", R"(, "voice_pitch_state": 4294967295)"), 0x3ffffu, "Successfully loaded preset: Kit" },
             { json::parse (R"({"state": {}, "voice_pitch_state": 2.0})"), 2u, "Successfully loaded preset: ---" } })
    {
        ASSERT_TRUE (state.applyPresetJson (c.preset)) << c.preset;
        EXPECT_EQ (state.nonParams.voice_pitch_states.get(), c.pitchBits) << c.preset;
        // The whole preset document, not only its state member, becomes preset_state.
        EXPECT_EQ (state.nonParams.preset_state.get(), c.preset);
        EXPECT_FALSE (state.nonParams.preset_dirty_state.get());
        // The load clears each voice preset name to the empty string.
        for (const auto& name : state.nonParams.voice_preset_states.get())
            EXPECT_EQ (name, "");
        EXPECT_EQ (log.lines().back(), c.logLine);
        EXPECT_FALSE (state.nonParams.loading);
    }
}

TEST_F (StatePresetsTest, TheVersionPassRunsWithThePresetsVersion)
{
    auto& length = *state.params.drumVoices.kickA.length;
    // "1.0" and "0.2.23" count as new, while "0.2.22", a four-part text and a missing version get
    // the 1.5384616 scale.
    for (const auto& [more, expected] : std::vector<std::pair<std::string, float>> {
             { R"(, "version": "1.0.0")", 0.41f },
             { R"(, "version": "0.2.23")", 0.41f },
             { R"(, "version": "0.2.22")", 0.41f * 1.5384616f },
             { R"(, "version": "1.0")", 0.41f },
             { R"(, "version": "1.0.0.0")", 0.41f * 1.5384616f }, // three dots read as 0.0.0
             { "", 0.41f * 1.5384616f } })
    {
        ASSERT_TRUE (state.applyPresetJson (json::parse (R"({"state": {"kick_a_length": 0.41})" + more + "}"))) << more;
        EXPECT_NEAR (length.get(), expected, 1.0e-6f) << more;
    }
}

// Every bad document: false, its log line, and the saved state exactly as before.
struct FailureCase
{
    const char* label;
    std::string fileContent; // empty: the file does not exist
    std::string logLine; // the line starts with it
};

class PresetLoadFailure : public StatePresetsTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P (PresetLoadFailure, ChangesNothing)
{
    const auto& c = GetParam();
    randomise (state, 3);
    state.nonParams.preset_state = json { { "name", "Earlier" }, { "state", json::object() } };
    state.nonParams.preset_dirty_state = true;
    state.nonParams.voice_pitch_states = 9u;
    // The full serialized state, parameters and non-parameters together, is the baseline each
    // failure must leave unchanged.
    const auto before = serialized (state);

    const auto file = folders.getCommonFolder().getChildFile ("bad.vesk");
    // The missing-file case writes nothing, so no file exists at this path in the fresh test
    // folders.
    if (! c.fileContent.empty())
    {
        ASSERT_TRUE (file.replaceWithData (c.fileContent.data(), c.fileContent.size()));
    }

    const ScopedLogCapture log;
    EXPECT_FALSE (state.loadPresetFromFile (file));
    // Expected lines have %PATH% replaced by the file's full path and are matched by their start,
    // because some carry error detail after it.
    const auto expected = juce::String (c.logLine).replace ("%PATH%", file.getFullPathName()).toStdString();
    ASSERT_EQ (log.lines().size(), 1u) << c.label;
    EXPECT_EQ (log.lines()[0].rfind (expected, 0), 0u) << log.lines()[0];
    // Even a valid member next to a bad one, as in the wrong-type case, must leave no trace.
    EXPECT_EQ (serialized (state), before) << c.label;
    EXPECT_FALSE (state.nonParams.loading);
}

// The name generator keeps only the letters of each label, because Google Test rejects spaces and
// other characters in parameter names.
INSTANTIATE_TEST_SUITE_P (
    Documents,
    PresetLoadFailure,
    ::testing::Values (
        FailureCase { "missing file", "", "Unable to load preset file %PATH%: " },
        FailureCase { "not JSON", "{\"state\": ", "Unable to load preset file %PATH%: " },
        FailureCase { "not an object", "[1, 2]", "Unable to load preset: [json.exception.type_error.306] cannot use value() with array" },
        FailureCase { "no state", R"({"version": "1.0.0"})", "Unable to load preset: [json.exception.out_of_range.403] key 'state' not found" },
        FailureCase { "state not an object", R"({"state": [0.5]})", "Unable to load preset: \"state\" must be an object, but is array" },
        FailureCase { "a state member of the wrong type", R"({"state": {"kick_a_length": 0.5, "kick_a_tone": "loud"}})", "Unable to load preset: parameter kick_a_tone" },
        FailureCase { "version not text", R"({"version": 100, "state": {}})", "Unable to load preset: [json.exception.type_error.302] type must be string, but is number" },
        FailureCase { "version not readable", R"({"version": "1..0", "state": {}})", "Unable to load preset: version text" },
        FailureCase { "pitch state text", R"({"state": {}, "voice_pitch_state": "1"})", "Unable to load preset: type must be number, but is string" },
        FailureCase { "pitch state true", R"({"state": {}, "voice_pitch_state": true})", "Unable to load preset: type must be number, but is boolean" },
        FailureCase { "pitch state negative", R"({"state": {}, "voice_pitch_state": -1})", "Unable to load preset: \"voice_pitch_state\" must be a whole number" },
        FailureCase { "pitch state too large", R"({"state": {}, "voice_pitch_state": 4294967296})", "Unable to load preset: \"voice_pitch_state\" must be a whole number" },
        FailureCase { "pitch state a fraction", R"({"state": {}, "voice_pitch_state": 1.5})", "Unable to load preset: \"voice_pitch_state\" must be a whole number" }),
    [] (const auto& info) { return juce::String (info.param.label).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });

TEST_F (StatePresetsTest, AFileLargerThanTheLimitIsNotRead)
{
    const auto file = folders.getCommonFolder().getChildFile ("huge.vesk");
    {
        juce::FileOutputStream out { file };
        out.writeText (R"({"state": {}, "padding": ")", false, false, nullptr);
        // The padding alone is maxPresetFileBytes long, so the file exceeds the limit by the
        // length of its surrounding text.
        out.writeRepeatedByte ('x', maxPresetFileBytes);
        out.writeText ("\"}", false, false, nullptr);
    }
    const ScopedLogCapture log;
    EXPECT_FALSE (state.loadPresetFromFile (file));
    EXPECT_TRUE (log.contains ("Unable to load preset file " + file.getFullPathName().toStdString() + ": the file is larger than"));
}

TEST_F (StatePresetsTest, Utf16FilesLoad)
{
    const auto file = folders.getCommonFolder().getChildFile ("wide.vesk");
    const auto bytes = qlib::state::text::utf8ToUtf16LE (R"({"name": "Wïde", "state": {"kick_a_length": 0.5}, "version": "1.0.0"})", true);
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    // A UTF-16 preset file is decoded before parsing, and its state is applied.
    EXPECT_TRUE (state.loadPresetFromFile (file));
    EXPECT_EQ (state.params.drumVoices.kickA.length->get(), 0.5f);
}

TEST_F (StatePresetsTest, TheBatchWritesBackOnlyWhatChangedAndOnlyOnce)
{
    auto& gain = *state.params.mixer.masterGain;
    auto& rhythm = *state.params.swing.swing_rhythm;
    auto& mute = *state.params.drumVoices.kickA.mixerParams.mute;
    setPlainValue (gain, -6.0f);
    setChoiceIndex (rhythm, 1);

    PresetParameterBatch batch;
    // add records each parameter's value at this moment, and later changes are what applyAndClear
    // undoes.
    batch.add (gain);
    batch.add (rhythm);
    batch.add (mute);
    setPlainValue (gain, 2.0f);
    setBoolValue (mute, true);

    // gain and mute changed after being added, so they are written back and returned in the order
    // they were added; rhythm did not change, so it is neither written nor listed.
    const auto changed = batch.applyAndClear();
    EXPECT_EQ (changed, (std::vector<juce::RangedAudioParameter*> { &gain, &mute }));
    EXPECT_EQ (gain.get(), -6.0f);
    EXPECT_EQ (rhythm.getIndex(), 1);
    EXPECT_FALSE (mute.get());
    // The batch is empty after applying, so its destruction writes nothing a second time.
    EXPECT_TRUE (batch.empty());

    // An exception passing through still restores the values.
    try
    {
        PresetParameterBatch kept;
        kept.add (gain);
        setPlainValue (gain, 3.0f);
        throw std::runtime_error ("load failed");
    }
    catch (const std::runtime_error&)
    {
    }
    // The destructor of kept ran during unwinding and put gain back to -6.
    EXPECT_EQ (gain.get(), -6.0f);
}
} // namespace
