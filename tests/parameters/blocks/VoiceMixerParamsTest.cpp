/*
 * Tests the mixer channel that every voice carries, for each of the 18 channels in host order.
 * Each test builds a voice holder and adds a VoiceMixerParams to it, as the voice builders do. It
 * then checks the channel's 25 parameters: gain, pan, bus, mute, solo, reverb send level, duck
 * gain and one duck switch per duck source. Further tests check that the channel, its Send and its
 * Duck groups share the voice's arena and own their parameters. They also cover the bus choices,
 * the level texts, where chosen duck switches sit and that all ids are distinct.
 */
#include "parameters/blocks/VoiceMixerParams.h"
#include "support/ParamTableChecks.h"

#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>

#include <set>

namespace
{
using namespace quenz::test;
using namespace quenz;
using namespace quenz::dsp;
using qlib::core::StringLiteral;
using qlib::params::BoolParameter;
using qlib::params::ChoiceParameter;
using qlib::params::ParamHolder;

// The id prefix already ends in "_mixer_", so parameter ids are built by appending suffixes to it
// directly.
struct Channel
{
    const char* mixerIdPrefix;
    const char* displayPrefix;
};

// Host order of the voice groups.
const Channel channels[] {
    { "kick_a_mixer_", "kick a" },
    { "kick_b_mixer_", "kick b" },
    { "snare_a_mixer_", "snare a" },
    { "snare_b_mixer_", "snare b" },
    { "clap_mixer_", "clap" },
    { "hat_a_mixer_", "hat a" },
    { "hat_b_mixer_", "hat b" },
    { "hat_open_mixer_", "hat op" },
    { "ride_mixer_", "ride" },
    { "crash_mixer_", "crash" },
    { "tom_low_mixer_", "tom low" },
    { "tom_high_mixer_", "tom high" },
    { "cong_low_mixer_", "conga low" },
    { "cong_hi_mixer_", "conga high" },
    { "rim_mixer_", "rim" },
    { "block_mixer_", "block" },
    { "cowbell_mixer_", "cowbell" },
    { "tonal_mixer_", "tonal" },
};

/** A voice group holding one channel, as the voice builders leave it. */
struct VoiceWithChannel
{
    // The mixer is built with the voice so it can use the voice's arena. This relies on voice
    // being declared before mixer, so that voice is constructed first.
    explicit VoiceWithChannel (const Channel& c)
        : mixer (voice, literal (c.mixerIdPrefix), literal (c.displayPrefix))
    {
        voice.add (mixer);
    }

    ParamHolder voice;
    VoiceMixerParams mixer;
};

// Seven fixed rows, then one switch per entry of duckSources; with 18 sources that makes the 25
// rows checked below.
std::vector<Row> expectedChannel (const Channel& c)
{
    const std::string p = c.mixerIdPrefix;
    const std::string n = c.displayPrefix;
    std::vector<Row> rows {
        { p + "gain", n + " gain", Kind::MixerGain, -36.0f, 12.0f, linear(), 0.0f, "0.0dB" },
        { p + "pan", n + " pan", Kind::Percent, -1.0f, 1.0f, linear(), 0.0f, "0%" },
        { p + "bus", n + " bus", Kind::Choice, 0.0f, 16.0f, linear(), 0.0f, "main" },
        { p + "mute", n + " mute", Kind::Bool, 0.0f, 1.0f, linear(), 0.0f, "Off" },
        { p + "solo", n + " solo", Kind::Bool, 0.0f, 1.0f, linear(), 0.0f, "Off" },
        { p + "sends_level_1", n + " reverb level", Kind::Gain, -45.0f, 0.0f, linear(), -45.0f, "-45dB" },
        { p + "duck_gain", n + " duck gain", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f, "0%" },
    };
    // Every duck switch is a Bool that starts off, with id p + "dk" + suffix and name n + " duck "
    // + short name.
    for (const auto& [suffix, shortName] : duckSources)
        rows.push_back ({ p + "dk" + suffix, n + " duck " + shortName, Kind::Bool, 0.0f, 1.0f, linear(), 0.0f, "Off" });
    return rows;
}

TEST (VoiceMixerChannel, EveryChannelHasTheSame25ParametersInHostOrder)
{
    for (const auto& c : channels)
    {
        SCOPED_TRACE (c.displayPrefix);
        VoiceWithChannel v { c };
        expectTable (v.voice, expectedChannel (c));
    }
}

TEST (VoiceMixerChannel, FormsThreeNestedGroupsInTheVoicesArena)
{
    VoiceWithChannel v { { "cong_hi_mixer_", "conga high" } };
    const auto& mixer = v.mixer;

    EXPECT_EQ (mixer.getName(), "conga high");
    EXPECT_EQ (mixer.send.getName(), "conga high Send");
    EXPECT_EQ (mixer.duck.getName(), "conga high Duck");
    for (const ParamHolder* group : { static_cast<const ParamHolder*> (&mixer), static_cast<const ParamHolder*> (&mixer.send), static_cast<const ParamHolder*> (&mixer.duck) })
    {
        EXPECT_TRUE (group->isOwning());
        EXPECT_EQ (&group->getArena(), &v.voice.getArena());
    }
    // mixer.count() includes the nested groups: gain, pan, bus, mute and solo (5), plus Send (1),
    // plus Duck (duck gain and 18 switches, 19), gives 25.
    EXPECT_EQ (mixer.count(), 25);
    EXPECT_EQ (mixer.send.count(), 1);
    EXPECT_EQ (mixer.duck.count(), 19);

    // Registered: the groups own everything, the members only refer.
    EXPECT_FALSE (mixer.gain.isOwner());
    EXPECT_FALSE (mixer.solo.isOwner());
    EXPECT_FALSE (mixer.send.level.isOwner());
    EXPECT_FALSE (mixer.duck.duckGain.isOwner());
    // There is one slot per duck source, and each must be filled after construction.
    for (const auto& slot : mixer.duck.sources)
    {
        ASSERT_NE (slot.get(), nullptr);
        EXPECT_FALSE (slot.isOwner());
    }
}

// The 17 choices, "main" then "bus 1" to "bus 16", match the 0 to 16 range in the channel table,
// and the bus starts on "main".
TEST (VoiceMixerChannel, BusOffersMainAndSixteenBuses)
{
    VoiceWithChannel v { { "kick_a_mixer_", "kick a" } };
    const auto& choices = v.mixer.bus->choices;
    ASSERT_EQ (choices.size(), 17);
    EXPECT_EQ (choices[0], "main");
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ (choices[i], "bus " + juce::String (i));
    EXPECT_EQ (v.mixer.bus->getIndex(), 0);
}

// The gain's bottom, -36 dB, reads "-inf". The texts here show -12 and 12 with no decimal but 0 as
// "0.0dB".
TEST (VoiceMixerChannel, LevelTexts)
{
    VoiceWithChannel v { { "tom_low_mixer_", "tom low" } };
    const auto& gain = *v.mixer.gain;
    EXPECT_EQ (gain.minusInfinityDb, -36.0f);
    EXPECT_EQ (textFor (gain, -36.0f), "-inf");
    EXPECT_EQ (textFor (gain, -12.0f), "-12dB");
    EXPECT_EQ (textFor (gain, 0.0f), "0.0dB");
    EXPECT_EQ (textFor (gain, 12.0f), "12dB");
    EXPECT_EQ (textFor (*v.mixer.send.level, -45.0f), "-45dB"); // no "-inf" on the send
    EXPECT_EQ (textFor (*v.mixer.pan, -1.0f), "-100%");
    EXPECT_EQ (textFor (*v.mixer.pan, 1.0f), "100%");
}

// positionInChannel counts from the channel's gain. The 7 skips the seven fixed rows, and the rest
// is the source's place in Voice order; for example Kick_A gives 40 - 33 = 7, the first switch.
TEST (VoiceMixerChannel, SwitchesSitAfterTheDuckGainInVoiceOrder)
{
    struct Case
    {
        Channel channel;
        quenz::Voice source;
        const char* id;
        const char* name;
        std::size_t positionInChannel; // host index minus the channel's gain index
    };
    const Case cases[] {
        { { "cong_hi_mixer_", "conga high" }, Voice::Conga_High, "cong_hi_mixer_dkCongaHigh", "conga high duck conga h", 787 - 768 },
        { { "rim_mixer_", "rim" }, Voice::Rimshot, "rim_mixer_dkRimshot", "rim duck rimshot", 846 - 829 },
        { { "tonal_mixer_", "tonal" }, Voice::Crash, "tonal_mixer_dkCrash", "tonal duck crash", 1007 - 983 },
        { { "kick_a_mixer_", "kick a" }, Voice::High_Hat_Closed_A, "kick_a_mixer_dkHighHatClosedA", "kick a duck hat a", 44 - 33 },
        { { "kick_a_mixer_", "kick a" }, Voice::Clap, "kick_a_mixer_dkClap", "kick a duck clap", 49 - 33 },
        { { "kick_a_mixer_", "kick a" }, Voice::Kick_A, "kick_a_mixer_dkKickA", "kick a duck kick a", 40 - 33 },
        { { "hat_open_mixer_", "hat op" }, Voice::Tom_High, "hat_open_mixer_dkTomHigh", "hat op duck tom h", 7 + 8 },
        { { "hat_open_mixer_", "hat op" }, Voice::High_Hat_Open, "hat_open_mixer_dkHighHatOpen", "hat op duck hat op", 7 + 6 },
        { { "cong_low_mixer_", "conga low" }, Voice::Rimshot, "cong_low_mixer_dkRimshot", "conga low duck rimshot", 7 + 10 },
        { { "tom_high_mixer_", "tom high" }, Voice::Conga_Low, "tom_high_mixer_dkCongaLow", "tom high duck conga l", 7 + 11 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        VoiceWithChannel v { c.channel };
        const auto seen = parametersOf (v.voice);
        ASSERT_EQ (seen.size(), 25u);
        EXPECT_EQ (seen[c.positionInChannel]->paramID, c.id);
        EXPECT_EQ (seen[c.positionInChannel]->getName (1000), c.name);

        // sources is indexed by Voice, and the slot holds the same parameter the voice table lists
        // at that position, switched off.
        const auto& slot = v.mixer.duck.sources[c.source];
        ASSERT_NE (slot.get(), nullptr);
        EXPECT_EQ (slot->paramID, c.id);
        EXPECT_FALSE (slot->get());
    }
}

// insert returns false for an id already present, and the failure message prints that id.
TEST (VoiceMixerChannel, AllParameterIdentifiersOfAChannelAreDistinct)
{
    VoiceWithChannel v { { "hat_b_mixer_", "hat b" } };
    std::set<std::string> ids;
    for (const auto& id : idsOf (v.voice))
        EXPECT_TRUE (ids.insert (id).second) << id;
}
} // namespace
