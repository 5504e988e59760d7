/*
 * Checks how the drum voice groups register their parameters under one root holder: the host index
 * each identifier gets, the names and arena the nested groups share, the two velocity parameters
 * at the end, and what happens when the root hands everything to a processor. Each test builds a
 * fresh fixture, whose constructor adds the voices group to the root, so identifier lists read
 * from the root come in the order the host will see them. The expected layout comes from the table
 * of group prefixes and counts. Summing the counts gives every group's first index, and 1008 voice
 * parameters plus two velocity parameters make 1010. Version loading is checked through the voices
 * group's legacy fixup hook, which is called once, with kick A.
 */
#include "parameters/DrumVoicesParams.h"

#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>
#include "support/TestProcessor.h"

namespace
{
using namespace quenz;
using namespace quenz::test;

/** The voice groups in host order: identifier prefix and registered parameters. */
struct VoiceGroup
{
    const char* prefix;
    int count;
};

// Order matters here: a group's first expected index is the sum of the counts above it. For
// example, kick B starts at 58 and snare A at 58 + 59 = 117. No prefix in this table is the start
// of another, so counting ids by prefix never mixes two groups.
constexpr std::array<VoiceGroup, 18> voiceGroups { {
    { "kick_a_", 58 },
    { "kick_b_", 59 },
    { "snare_a_", 61 },
    { "snare_b_", 60 },
    { "clap_", 57 },
    { "hat_a_", 54 },
    { "hat_b_", 58 },
    { "hat_open_", 61 },
    { "ride_", 55 },
    { "crash_", 54 },
    { "tom_low_", 56 },
    { "tom_high_", 56 },
    { "cong_low_", 52 },
    { "cong_hi_", 52 },
    { "rim_", 61 },
    { "block_", 50 },
    { "cowbell_", 53 },
    { "tonal_", 51 },
} };

// rfind from position 0 can only match at the very start, so this is a prefix test that never
// scans the rest of the string.
bool startsWith (const std::string& text, const char* prefix)
{
    return text.rfind (prefix, 0) == 0;
}

struct DrumVoicesParamsTest : ::testing::Test
{
    // Adding the voices group is what puts its parameters into the root's list. Voices needs a
    // constructed root for its own constructor, which the member order below provides.
    DrumVoicesParamsTest() { root.add (voices); }

    // Declared first, destroyed last: after registration it owns the parameters, and the
    // groups only refer to them.
    TestProcessor processor;
    qlib::params::ParamHolder root;
    DrumVoicesParams voices { root };
};

TEST_F (DrumVoicesParamsTest, VoiceGroupsTakeTheirHostIndicesInTableOrder)
{
    const auto ids = idsOf (root);

    // Each group's first index follows from the sizes of the groups before it.
    int expectedFirst = 0;
    int present = 0;
    for (const auto& group : voiceGroups)
    {
        SCOPED_TRACE (group.prefix);
        // Counts every id carrying the prefix, wherever it sits, so a group split into two runs
        // still shows its full count here and is caught by the contiguity loop instead.
        const auto matching = std::count_if (ids.begin(), ids.end(), [&] (const auto& id) { return startsWith (id, group.prefix); });
        // A group with no ids at all is skipped without moving expectedFirst, so the groups after
        // it are still checked where they actually sit. The missing group shows up only as a
        // shortfall in present below.
        if (matching == 0)
            continue;

        ++present;
        ASSERT_EQ (matching, group.count);
        // Guards the index loop below, so a list shorter than the table fails here instead of
        // reading past its end.
        ASSERT_LE (expectedFirst + group.count, static_cast<int> (ids.size()));
        // One contiguous run, starting where the groups before it end.
        for (int i = expectedFirst; i < expectedFirst + group.count; ++i)
            EXPECT_TRUE (startsWith (ids[static_cast<std::size_t> (i)], group.prefix)) << "index " << i << ": " << ids[static_cast<std::size_t> (i)];
        expectedFirst += group.count;
    }

    EXPECT_EQ (present, static_cast<int> (voiceGroups.size()));
    // Everything after the last voice group must be exactly the two velocity parameters, in this
    // order.
    ASSERT_EQ (static_cast<int> (ids.size()), expectedFirst + 2);
    EXPECT_EQ (ids[ids.size() - 2], "velocity_mode");
    EXPECT_EQ (ids.back(), "velocity_low_trigger");
    // The root holds only the voices group, so the group's own count must agree with the root's
    // list.
    EXPECT_EQ (voices.count(), expectedFirst + 2);
    EXPECT_EQ (ids.size(), 1010u); // 1008 voice parameters, then the two velocity parameters

    // The leading groups' first indices are fixed however many groups follow.
    const auto firstIndexOf = [&ids] (const char* id) { return std::find (ids.begin(), ids.end(), id) - ids.begin(); };
    // Spot checks inside groups, worked from the table. kick_a_cutoff at 4 is kick A's fifth
    // parameter. hat_b_ring_mod_ringmod at 361 lies inside hat B, which starts at 295 + 54 = 349.
    EXPECT_EQ (firstIndexOf ("kick_a_frequency"), 0);
    EXPECT_EQ (firstIndexOf ("kick_a_cutoff"), 4);
    EXPECT_EQ (firstIndexOf ("kick_b_frequency"), 58);
    EXPECT_EQ (firstIndexOf ("kick_b_trig_amp"), 62);
    EXPECT_EQ (firstIndexOf ("snare_a_noise_level"), 117);
    EXPECT_EQ (firstIndexOf ("snare_a_repitch_repitch"), 121);
    EXPECT_EQ (firstIndexOf ("snare_b_noise_level"), 178);
    EXPECT_EQ (firstIndexOf ("snare_b_repitch_repitch"), 182);
    {
        EXPECT_EQ (firstIndexOf ("clap_resfreq"), 238);
        EXPECT_EQ (firstIndexOf ("hat_a_brightness"), 295);
        EXPECT_EQ (firstIndexOf ("hat_a_res_rmult"), 302);
        EXPECT_EQ (firstIndexOf ("hat_a_exciter_mix"), 304);
        EXPECT_EQ (firstIndexOf ("hat_a_ring_mod_ringmod"), 308);
        EXPECT_EQ (firstIndexOf ("hat_b_ring_mod_ringmod"), 361);
        EXPECT_EQ (firstIndexOf ("hat_b_exciter_mix"), 365);
        EXPECT_EQ (firstIndexOf ("hat_b_fm_depth"), 406);
        EXPECT_EQ (firstIndexOf ("hat_open_mixer_gain"), 439);
        EXPECT_EQ (firstIndexOf ("hat_open_attack"), 464);
        EXPECT_EQ (firstIndexOf ("hat_open_bal_cutoff"), 467);
        // The first index of every other group (the first five are checked above).
        for (const auto& [prefix, first] : std::initializer_list<std::pair<const char*, long>> {
                 { "ride_", 468 },
                 { "crash_", 523 },
                 { "tom_low_", 577 },
                 { "tom_high_", 633 },
                 { "cong_low_", 689 },
                 { "cong_hi_", 741 },
                 { "rim_", 793 },
                 { "block_", 854 },
                 { "cowbell_", 904 },
                 { "tonal_", 957 } })
        {
            // The first id carrying the prefix. For example, ride_ at 468 is where hat open ends
            // (407 + 61), and tonal's 957 + 51 = 1008 is the end of all voice parameters.
            const auto at = std::find_if (ids.begin(), ids.end(), [p = prefix] (const auto& id) { return startsWith (id, p); }) - ids.begin();
            EXPECT_EQ (at, first) << prefix;
        }
    }
}

TEST_F (DrumVoicesParamsTest, VoiceGroupsAreUnnamedAndNested)
{
    // Neither the voices group nor any of the 18 groups listed carries a name, and each shares the
    // root's arena, compared by address.
    EXPECT_EQ (voices.getName(), "");
    for (const qlib::params::ParamHolder* group : std::initializer_list<const qlib::params::ParamHolder*> {
             &voices.kickA, &voices.kickB, &voices.snareA, &voices.snareB, &voices.clap, &voices.hatA, &voices.hatB, &voices.hatOpen,
             &voices.ride, &voices.crash, &voices.tomLow, &voices.tomHigh, &voices.congaLow, &voices.congaHigh, &voices.rim,
             &voices.block, &voices.cowbell, &voices.tonal })
    {
        EXPECT_EQ (group->getName(), "");
        EXPECT_EQ (&group->getArena(), &root.getArena());
    }
}

TEST_F (DrumVoicesParamsTest, VelocityParameters)
{
    // Each row gives id, name, kind, range start and end, skew and default. velocity_mode's
    // default of 0 is its first choice, On.
    expectRows (voices,
                {
                    { "velocity_mode", "velocity mode", Kind::EnumChoice, 0.0f, 1.0f, linear(), 0.0f },
                    { "velocity_low_trigger", "velocity low trigger", Kind::Plain, 0.1f, 0.5f, linear(), 0.25f },
                });
    EXPECT_EQ (voices.velocity_mode->choices, (juce::StringArray { "On", "Off" }));
    EXPECT_EQ (voices.velocity_mode->get(), Velocity_Mode::On);
    EXPECT_EQ (voices.velocity_mode->getCurrentValueAsText(), "On");
    // Normalised 1 is the end of the choice range, which is the second choice, Off.
    voices.velocity_mode->setValueNotifyingHost (1.0f);
    EXPECT_EQ (voices.velocity_mode->get(), Velocity_Mode::Off);

    expectTexts (voices, { { "velocity_low_trigger", 0.25f, "0.25" }, { "velocity_low_trigger", 0.5f, "0.50" } });
    // Text with no number lands on the range start, 0.1, not on 0.
    expectParses (voices, { { "velocity_low_trigger", 0.3f, "0.3" }, { "velocity_low_trigger", 0.1f, "none" } });
}

TEST_F (DrumVoicesParamsTest, RegistrationHandsEveryRegisteredParameterToTheProcessor)
{
    // Read before connecting, so the root's order can be compared with the processor's list
    // position for position.
    const auto expectedIds = idsOf (root);
    root.connectParametersToProcessor (processor);

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), static_cast<int> (expectedIds.size()));
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        // Each parameter's index is its position in the processor's list.
        EXPECT_EQ (parameter->getParameterIndex(), i);
        EXPECT_EQ (parameter->paramID.toStdString(), expectedIds[static_cast<std::size_t> (i)]);
    }
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[0])->paramID, "kick_a_frequency");

    // The three hat b parameters nobody uses never reach the host, and stay the group's to delete.
    for (auto* parameter : parameters)
    {
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        EXPECT_TRUE (id != "hat_b_attack" && id != "hat_b_bal_extra_noise" && id != "hat_b_bal_cutoff") << id;
    }
    EXPECT_TRUE (voices.hatB.attack.isOwner());
    EXPECT_TRUE (voices.hatB.bal_extra_noise.isOwner());
    EXPECT_TRUE (voices.hatB.bal_cutoff.isOwner());
    // An index of -1 marks a parameter that no processor has taken.
    EXPECT_EQ (voices.hatB.attack->getParameterIndex(), -1);

    // The members keep pointing at what the processor now owns.
    EXPECT_EQ (voices.kickA.frequency.get(), parameters[0]);
    // After connecting, the member no longer owns the object but still points at it.
    EXPECT_FALSE (voices.kickA.frequency.isOwner());
    EXPECT_EQ (voices.velocity_low_trigger.get(), parameters.getLast());
}

TEST_F (DrumVoicesParamsTest, OnlyTheKickAGroupForwardsTheLoadedVersion)
{
    int calls = 0;
    const dsp::KickAParams* migrated = nullptr;
    qlib::core::Version seen;
    // The hook receives the kick A group itself and the version being loaded. Recording both lets
    // the checks below prove it ran once with exactly those arguments.
    voices.legacyStateFixups = [&] (dsp::KickAParams& kickA, const qlib::core::Version& version) {
        ++calls;
        migrated = &kickA;
        seen = version;
    };

    root.applyVersionStreaming (qlib::core::Version { 0, 2, 22 });
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (migrated, &voices.kickA);
    EXPECT_EQ (seen, (qlib::core::Version { 0, 2, 22 }));

    // Neither the voices group nor any group listed here has a version callback of its own. Kick A
    // is the one group left out of the list.
    EXPECT_FALSE (static_cast<bool> (voices.versionStreamingCallback));
    for (const qlib::params::ParamHolder* group : std::initializer_list<const qlib::params::ParamHolder*> {
             &voices.kickB, &voices.snareA, &voices.snareB, &voices.clap, &voices.hatA, &voices.hatB, &voices.hatOpen,
             &voices.ride, &voices.crash, &voices.tomLow, &voices.tomHigh, &voices.congaLow, &voices.congaHigh, &voices.rim,
             &voices.block, &voices.cowbell, &voices.tonal })
        EXPECT_FALSE (static_cast<bool> (group->versionStreamingCallback));
}

TEST_F (DrumVoicesParamsTest, WithoutAMigrationLoadingLeavesValuesAlone)
{
    // With no hook set, loading an old version must neither throw nor move kick A's length from
    // the 0.41 it starts with.
    ASSERT_FALSE (static_cast<bool> (voices.legacyStateFixups));
    EXPECT_NO_THROW (root.applyVersionStreaming (qlib::core::Version { 0, 1, 0 }));
    EXPECT_EQ (voices.kickA.length->get(), 0.41f);
}
} // namespace
