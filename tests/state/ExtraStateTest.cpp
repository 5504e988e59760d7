/*
 * Checks ExtraState, the type the plug-in state uses for its non-parameter values. It covers the
 * defaults and the order in which getValues lists them, and how the constructor fills preset_state
 * from INIT.vesk in the settings folder. It also checks how nested ScopedLoading brackets restore
 * the loading flag, and which JSON inputs each value's deserialize accepts or rejects by throwing.
 * The parameterised cases look values up through getValues by key rather than through the named
 * members, so a key absent from that list fails its case.
 */
#include <state/ExtraState.h>
#include <state/SettingsFolder.h>
#include <state/TextCodec.h>

#include <gtest/gtest.h>

namespace
{
using nlohmann::json;
using quenz::Voice;
using quenz::state::ExtraState;

TEST (ExtraState, AFreshStateHoldsTheDefaults)
{
    const ExtraState extra;
    // The default is compared exactly as a double, and an accepted editor_size case below uses
    // this same text, so the default also passes the deserialize range check.
    EXPECT_EQ (extra.editor_size.get(), 0.6330000162124634);
    EXPECT_EQ (extra.edit_voice.get(), Voice::Kick_A);
    EXPECT_TRUE (extra.export_with_fx.get());
    EXPECT_EQ (extra.voice_pitch_states.get(), 0u);
    EXPECT_FALSE (extra.preset_dirty_state.get());
    EXPECT_TRUE (extra.preset_packs_state.get().is_null());
    for (const auto& name : extra.voice_preset_states.get())
        EXPECT_EQ (name, "init");
    EXPECT_FALSE (extra.editor_open.load());
    EXPECT_FALSE (extra.loading);

    // export_with_fx, editor_open and loading are checked above but are not in the expected list,
    // so getValues holds exactly these seven values in this order.
    std::vector<std::string_view> keys;
    for (const auto* value : extra.getValues())
        keys.push_back (value->key);
    EXPECT_EQ (keys, (std::vector<std::string_view> { "editor_size", "edit_voice", "voice_pitch_states", "preset_state",
                                                      "preset_packs_state", "preset_dirty_state", "voice_preset_states" }));
}

TEST (ExtraState, PresetStateStartsAsTheInitPresetWhenItCanBeRead)
{
    const auto folder = quenz::getSettingsFolder();
    ASSERT_TRUE (folder.createDirectory());
    const auto init = folder.getChildFile ("INIT.vesk");
    init.deleteFile(); // an instance built earlier in this process may have installed one

    // With no INIT.vesk in the settings folder, a new ExtraState leaves preset_state null.
    EXPECT_TRUE (ExtraState {}.preset_state.get().is_null());

    // UTF-16 like the state document, with a character beyond the basic plane.
    const auto bytes = qlib::state::text::utf8ToUtf16LE ("{\"name\": \"INIT \U0001D11E\", \"state\": {}}", true);
    ASSERT_TRUE (init.replaceWithData (bytes.data(), bytes.size()));
    // Each construction reads the file again, and the UTF-16 bytes, surrogate pair included, must
    // decode to the same JSON as this UTF-8 text.
    EXPECT_EQ (ExtraState {}.preset_state.get(), json::parse (R"({"name": "INIT 𝄞", "state": {}})"));

    ASSERT_TRUE (init.replaceWithText ("{\"name\": "));
    // Unparsable text does not throw out of the constructor; preset_state falls back to null.
    EXPECT_TRUE (ExtraState {}.preset_state.get().is_null());
    // Removed so that later constructions in this process read no INIT preset.
    init.deleteFile();
}

TEST (ExtraState, LoadingBracketsRestoreTheOuterValue)
{
    ExtraState extra;
    {
        const ExtraState::ScopedLoading outer { extra };
        EXPECT_TRUE (extra.loading);
        try
        {
            const ExtraState::ScopedLoading inner { extra };
            // The inner bracket is destroyed during unwinding and must restore true, the value it
            // found on entry, not false.
            throw std::runtime_error ("work failed");
        }
        catch (const std::runtime_error&)
        {
        }
        EXPECT_TRUE (extra.loading);
    }
    // Only the outermost bracket brings back the false value from before loading.
    EXPECT_FALSE (extra.loading);
}

struct ValueCase
{
    const char* key;
    const char* jsonText;
    bool accepted;
};

// Google Test calls this to print a case in failure messages.
void PrintTo (const ValueCase& c, std::ostream* os)
{
    *os << c.key << " = " << c.jsonText << (c.accepted ? " accepted" : " rejected");
}

class ExtraStateValueRules : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P (ExtraStateValueRules, AcceptOnlyWhatTheEditorAndVoicesCanUse)
{
    const auto& c = GetParam();
    ExtraState extra;
    auto* value = [&]() -> qlib::state::StateValueBase* {
        for (auto* v : extra.getValues())
            if (v->key == c.key)
                return v;
        return nullptr;
    }();
    // A key absent from getValues fails here rather than letting the case pass without testing
    // anything.
    ASSERT_NE (value, nullptr);

    const auto input = json::parse (c.jsonText);
    if (c.accepted)
        EXPECT_NO_THROW (value->deserialize (input)) << c.key << " " << c.jsonText;
    else
        EXPECT_THROW (value->deserialize (input), std::exception) << c.key << " " << c.jsonText;
}

// edit_voice takes a whole number from 0 to 17, integral floats such as 5.0 included.
// voice_pitch_states takes true and values up to 262143 (0x3ffff, 18 bits). editor_size accepts
// 364/1822 (about 0.19978) but not 0.1997, and nothing above 1. preset_dirty_state takes only a
// boolean. preset_state and preset_packs_state take any JSON. voice_preset_states accepts 18
// entries, even with a number among them, but refuses 17.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    ExtraStateValueRules,
    ::testing::Values (ValueCase { "edit_voice", "0", true },
                       ValueCase { "edit_voice", "17", true },
                       ValueCase { "edit_voice", "5.0", true },
                       ValueCase { "edit_voice", "18", false },
                       ValueCase { "edit_voice", "-1", false },
                       ValueCase { "edit_voice", "3.5", false },
                       ValueCase { "edit_voice", "1e30", false },
                       ValueCase { "edit_voice", "true", false },
                       ValueCase { "edit_voice", "\"3\"", false },
                       ValueCase { "editor_size", "1", true },
                       ValueCase { "editor_size", "0.6330000162124634", true },
                       ValueCase { "editor_size", "0.1997", false },
                       ValueCase { "editor_size", "0", false },
                       ValueCase { "editor_size", "-0.5", false },
                       ValueCase { "editor_size", "1.0000001", false },
                       ValueCase { "editor_size", "1e308", false },
                       ValueCase { "editor_size", "null", false },
                       ValueCase { "voice_pitch_states", "0", true },
                       ValueCase { "voice_pitch_states", "262143", true },
                       ValueCase { "voice_pitch_states", "12.0", true },
                       ValueCase { "voice_pitch_states", "true", true },
                       ValueCase { "voice_pitch_states", "262144", false },
                       ValueCase { "voice_pitch_states", "4294967296", false },
                       ValueCase { "voice_pitch_states", "-1", false },
                       ValueCase { "voice_pitch_states", "1.5", false },
                       ValueCase { "preset_dirty_state", "true", true },
                       ValueCase { "preset_dirty_state", "1", false },
                       ValueCase { "preset_state", "{\"a\": [null]}", true },
                       ValueCase { "preset_packs_state", "7", true },
                       ValueCase { "voice_preset_states", "[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"l\",\"m\",\"n\",\"o\",\"p\",\"q\",\"r\",1]", true },
                       ValueCase { "voice_preset_states", "[\"a\",\"b\",\"c\",\"d\",\"e\",\"f\",\"g\",\"h\",\"i\",\"j\",\"k\",\"l\",\"m\",\"n\",\"o\",\"p\",\"q\"]", false }));

TEST (ExtraState, SmallestEditorSizeIsAcceptedInBothPrecisions)
{
    ExtraState extra;
    // The float quotient widened to double and the double quotient are both accepted at the lower
    // bound, and the value kept is the last one deserialized.
    EXPECT_NO_THROW (extra.editor_size.deserialize (static_cast<double> (364.0f / 1822.0f)));
    EXPECT_NO_THROW (extra.editor_size.deserialize (364.0 / 1822.0));
    EXPECT_EQ (extra.editor_size.get(), 364.0 / 1822.0);
}
} // namespace
