// Groups whose members make and register their own parameters: the declaration order is the host
// order, nested groups take their place in it, and what the unregistered factory makes stays
// with its member.

#include "parameters/ParamGroup.h"
#include "parameters/ParameterRanges.h"
#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using namespace quenz;
using namespace quenz::test;
using qlib::params::ParamHolder;

// Built under a parent group, so the parameter it makes goes into the parent's arena at the point
// where the Nested member sits in the parent's declaration. The test expects both groups to share
// one arena.
struct Nested : ParamGroup
{
    explicit Nested (ParamGroup& parent)
        : ParamGroup (parent, "kick a Send")
    {
    }

    // The id takes the voice's "kick_a_" prefix, not this group's name: the test expects
    // "kick_a_sends_level_1".
    Param<GainParameter> level = make.gain ("sends_level_1", " reverb level", createLinearRange (-45.0f, 0.0f), -45.0f);
};

struct VoiceLike : ParamGroup
{
    explicit VoiceLike (ParamHolder& parent)
        : ParamGroup (parent, Voice::Kick_A)
    {
        // Members are initialised before the body runs, so late joins the host order only after
        // every member the factory registered. The test expects it last.
        add (late);
    }

    // 0.8180679 is the skew the ranges table lists for centre 100 on 25 to 200.
    Param<FreqParameter> frequency = make.freq ("frequency", " frequency", createSkewedRange (25.0f, 200.0f, 0.8180679f), 50.0f);
    Nested send { *this };
    Param<PercentParameter> length = make.percent ("length", " length", 0.41f);
    // Made without joining the group, so the member owns it until the add above hands it over.
    Param<qlib::params::BoolParameter> late = unregistered.toggle ("late", " late", true);
};

TEST (ParamGroup, MembersRegisterInDeclarationOrderWithNestedGroupsInTheirPlace)
{
    ParamHolder root;
    VoiceLike voice { root };

    EXPECT_EQ (idsOf (voice), (std::vector<std::string> { "kick_a_frequency", "kick_a_sends_level_1", "kick_a_length", "kick_a_late" }));
    EXPECT_EQ (voice.send.getName(), "kick a Send");
    EXPECT_EQ (&voice.send.getArena(), &voice.getArena());
    EXPECT_FALSE (voice.frequency.isOwner()); // the group owns it
    EXPECT_FALSE (voice.send.level.isOwner());
    EXPECT_EQ (voice.frequency->getName (100), "kick a frequency");
    EXPECT_EQ (voice.frequency->getVersionHint(), 10000);
}

TEST (ParamGroup, TheUnregisteredFactoryLeavesTheParameterWithItsMember)
{
    ParamHolder root;
    ParamGroup group { root, "tonal_", "tonal" };
    auto made = group.unregistered.percent ("tonality", " force", 0.0f);
    EXPECT_TRUE (made.isOwner());
    EXPECT_EQ (group.count(), 0);
    EXPECT_EQ (made->paramID, "tonal_tonality");

    group.add (made);
    EXPECT_FALSE (made.isOwner());
    EXPECT_EQ (group.count(), 1);
}

TEST (ParamFactory, JoinPutsANestedGroupWhereTheNextParameterWouldGo)
{
    ParamHolder group;
    const ParamFactory make { "snare_a_", "snare a", group };
    auto first = make.percent ("snare_size", " size", 0.7f);
    ParamHolder nested { &group };
    // registeringIn(nested) puts this parameter in nested instead of group. The join below then
    // places nested in group between first and last, as the expected id order shows.
    auto inside = make.registeringIn (nested).twoDecimals ("repitch_repitch", " repitch", createLinearRange (-1.0f, 1.0f), 0.23f);
    make.join (nested);
    auto last = make.percent ("noise_sizzle", " noise scale", 0.5f);

    EXPECT_EQ (idsOf (group), (std::vector<std::string> { "snare_a_snare_size", "snare_a_repitch_repitch", "snare_a_noise_sizzle" }));
    EXPECT_EQ (inside->getCurrentValueAsText(), "0.23");

    // Unbound, the factory joins nothing.
    ParamHolder other { &group };
    // unregistered() gives a factory tied to no holder, so its join leaves group at three entries.
    make.unregistered().join (other);
    EXPECT_EQ (group.count(), 3);
}
} // namespace
