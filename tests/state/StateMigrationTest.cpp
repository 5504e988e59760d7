/*
 * Checks the legacy fixup that multiplies kick a length by 1.5384616 when a loaded document is
 * older than kickALengthRescaleVersion. A minimal parameter tree holds one PercentParameter with
 * the fixup installed, wrapped in a PluginStateImpl with ExtraState. Each test feeds serialized
 * documents to deserialize and reads the parameter back. Two document forms are covered: an object
 * with a numeric, text or missing version, and a legacy array whose first element is the version
 * text.
 */
#include "libs/state/StateTestSupport.h"

#include <parameters/FloatParameterKinds.h>
#include <state/ExtraState.h>
#include <state/StateMigration.h>
#include <state/PluginState.h>

#include <gtest/gtest.h>

namespace
{
using namespace quenz::state;
using qlib::core::Version;
using qlib::state::test::TestProcessor;

/** A stand-in for the kick a group: its length parameter carries the migration. */
struct KickGroup : qlib::params::ParamHolder
{
    explicit KickGroup (qlib::params::ParamHolder& parent)
        : qlib::params::ParamHolder (&parent)
    {
        add (length);
        // Hooks length into the version pass that runs on deserialize, which every test below
        // relies on.
        install_legacy_state_fixups (*this, *length);
    }

    qlib::core::OptionalPointer<quenz::PercentParameter> length {
        std::make_unique<quenz::PercentParameter> (juce::ParameterID { "kick_a_length", 10000 }, "kick a length", 0.41f)
    };
};

struct MigrationParams : qlib::params::ParamHolder
{
    MigrationParams() { add (kick); }
    KickGroup kick { *this };
};

using MigrationState = qlib::state::PluginStateImpl<MigrationParams, ExtraState>;

struct StateMigrationTest : ::testing::Test
{
    TestProcessor processor;
    MigrationState state { processor, Version { 1, 0, 0 } };

    float lengthAfterLoading (const std::string& document)
    {
        state.deserialize (juce::MemoryBlock { document.data(), document.size() });
        return state.params.kick.length->get();
    }
};

TEST_F (StateMigrationTest, TheThresholdIsTheTextOfThePresetParser)
{
    EXPECT_EQ (Version::fromPresetString ("0.2.23"), kickALengthRescaleVersion);
}

TEST_F (StateMigrationTest, OlderDocumentsRescaleKickALength)
{
    // 0.41 × 1.5384616 ≈ 0.6307692, the value every older document must produce exactly.
    const auto expected = 0.41f * 1.5384616f;
    EXPECT_NEAR (expected, 0.6307692f, 1.0e-6f);

    const std::vector<std::string> older {
        R"({"non-params": {}, "params": {"kick_a_length": 0.41}})",
        R"({"version": "1.0.0", "non-params": {}, "params": {"kick_a_length": 0.41}})",
        R"({"version": 222, "non-params": {}, "params": {"kick_a_length": 0.41}})",
        R"(["release 0.2.22 beta", [], ["kick_a_length", 0.41]])",
        R"(["0.2.23.1", [], ["kick_a_length", 0.41]])",
    };
    for (const auto& document : older)
        EXPECT_EQ (lengthAfterLoading (document), expected) << document;

    // 0.65 × 1.5384616 is just above 1 and 0.9 × 1.5384616 is well above it, so the stored result
    // is limited to 1.
    EXPECT_EQ (lengthAfterLoading (R"({"version": 100, "non-params": {}, "params": {"kick_a_length": 0.65}})"), 1.0f);
    EXPECT_EQ (lengthAfterLoading (R"({"version": 100, "non-params": {}, "params": {"kick_a_length": 0.9}})"), 1.0f);
}

TEST_F (StateMigrationTest, NewerDocumentsLeaveItAlone)
{
    // The number 223 is the first version left alone, and the array text "1.0" also counts as new.
    for (const auto* document : { R"({"version": 223, "non-params": {}, "params": {"kick_a_length": 0.41}})",
                                  R"({"version": 300, "non-params": {}, "params": {"kick_a_length": 0.41}})",
                                  R"({"version": 10000, "non-params": {}, "params": {"kick_a_length": 0.41}})",
                                  R"(["1.0", [], ["kick_a_length", 0.41]])" })
        EXPECT_EQ (lengthAfterLoading (document), 0.41f) << document;
}

TEST_F (StateMigrationTest, ScalesTheStoredValueNotTheHumanizedOne)
{
    // Humanize offset and host modulation pass with the next hit; the project keeps the value.
    state.params.kick.length->humanizeOffset = 0.3f;
    state.params.kick.length->applyMonophonicModulation (0.2);
    // The expected value is 0.3 × 1.5384616, so neither the humanize offset nor the modulation
    // enters the scaled value.
    EXPECT_EQ (lengthAfterLoading (R"({"version": 100, "non-params": {}, "params": {"kick_a_length": 0.3}})"), 0.3f * 1.5384616f);
}

TEST_F (StateMigrationTest, DamagedLegacyArraysAreNotMigrated)
{
    // The reset of the error path puts the default back; the version pass must not scale it.
    for (const auto* document : { "[]", R"(["0.1.0", []])", R"(["0.1.0", [], ["kick_a_length"]])" })
    {
        state.params.kick.length->setValueNotifyingHost (0.5f);
        // Each damaged array resets the length from 0.5 to its default 0.41, and the version pass
        // must then leave it unscaled.
        EXPECT_EQ (lengthAfterLoading (document), 0.41f) << document;
    }
}

TEST_F (StateMigrationTest, RunsDirectlyForPresets)
{
    auto& length = *state.params.kick.length;
    apply_legacy_state_fixups (length, Version { 0, 2, 22 });
    EXPECT_EQ (length.get(), 0.41f * 1.5384616f);
    // At 0.2.23 the pass leaves the already scaled value as it is.
    apply_legacy_state_fixups (length, Version { 0, 2, 23 });
    EXPECT_EQ (length.get(), 0.41f * 1.5384616f);
}
} // namespace
