/*
 * Tests the per-voice duck switches: one boolean parameter for each voice that can duck a channel.
 * makeDuckSwitches fills a DuckSourceFlags set of slots that own their switches until a group adds
 * them, and it must leave the group's chained arena exactly where it was, even when its scratch
 * texts spill into a new block. ArenaPosition snapshots the arena before and after each call for
 * that comparison. Other tests check the id suffixes against the voice table, clearing the slots,
 * replacing the set through VoiceMixerParams, and registration in voice order.
 */
#include "parameters/blocks/DuckSwitches.h"
#include "parameters/blocks/VoiceMixerParams.h"
#include "support/ParamTableChecks.h"

#include <string>

namespace
{
using namespace quenz;
using namespace quenz::dsp;
using qlib::core::StringLiteral;
using qlib::params::ParamHolder;

// Checked at compile time, so the suffix function is constexpr. The suffix is the enumerator name
// with its underscores removed.
static_assert (getDuckSourceIdSuffix (Voice::Kick_A) == "KickA");
static_assert (getDuckSourceIdSuffix (Voice::High_Hat_Closed_A) == "HighHatClosedA");
static_assert (getDuckSourceIdSuffix (Voice::Crash) == "Crash");
// Crash is the last voice, so loops to numVoices cover every enumerator up to it.
static_assert (toIndex (Voice::Crash) == numVoices - 1);

TEST (DuckSwitches, IdSuffixesAreTheEnumeratorNamesWithoutUnderscores)
{
    for (std::size_t j = 0; j < numVoices; ++j)
    {
        std::string expected { voiceTable[j].enumeratorName };
        // std::erase on a string (C++20) removes every underscore, e.g. "High_Hat_Closed_A"
        // becomes "HighHatClosedA".
        std::erase (expected, '_');
        EXPECT_EQ (getDuckSourceIdSuffix (static_cast<Voice> (j)), expected);
    }
}

/** Where a chained arena stands: block and fill level. */
struct ArenaPosition
{
    std::size_t block;
    std::size_t bytesInBlock;
    std::size_t totalUsed;

    // Snapshots block index, fill of the current block and total use. If the three are equal, no
    // allocation survived the call.
    explicit ArenaPosition (const qlib::core::ChainedArenaAllocator& arena)
        : block (arena.getCurrentBlockIndex()),
          bytesInBlock (arena.getBytesUsedInCurrentBlock()),
          totalUsed (arena.getTotalBytesUsed())
    {
    }

    bool operator== (const ArenaPosition&) const = default;
};

TEST (DuckSwitches, MakingAChannelsSwitchesLeavesItsArenaWhereItStarted)
{
    ParamHolder root;
    ParamHolder duckGroup { &root, "kick a Duck" };
    auto& arena = duckGroup.getArena();

    const ArenaPosition before { arena };
    DuckSourceFlags flags;
    // Arguments: id prefix, display prefix, version hint and the group whose arena serves as
    // scratch. The switch ids become prefix + "dk" + suffix.
    makeDuckSwitches ("kick_a_mixer_", "kick a", 10000, duckGroup, flags);
    EXPECT_EQ (ArenaPosition { arena }, before);

    for (std::size_t j = 0; j < numVoices; ++j)
    {
        ASSERT_NE (flags[j].get(), nullptr);
        EXPECT_TRUE (flags[j].isOwner()); // nothing registered yet
        EXPECT_EQ (flags[j]->paramID, juce::String ("kick_a_mixer_dk") + juce::String (std::string { getDuckSourceIdSuffix (static_cast<Voice> (j)) }));
        EXPECT_EQ (flags[j]->getVersionHint(), 10000);
        EXPECT_FALSE (flags[j]->get());
    }
    // The call only fills the slots and adds nothing to the group. Registration is a separate add.
    EXPECT_EQ (duckGroup.count(), 0);
}

TEST (DuckSwitches, ScratchTextThatSpillsIntoAFreshBlockIsRolledBackToo)
{
    ParamHolder root;
    auto& arena = root.getArena();
    // Leave a few bytes in the current block, so every scratch text needs the next block.
    const auto left = arena.getBlockSize() - arena.getBytesUsedInCurrentBlock();
    ASSERT_GT (left, 8u);
    (void) arena.allocateBytes (left - 8, 1);

    const ArenaPosition before { arena };
    DuckSourceFlags flags;
    makeDuckSwitches ("conga_high_long_prefix_mixer_", "conga high", 10000, root, flags);
    EXPECT_EQ (ArenaPosition { arena }, before);
    // Switch names are display prefix + " duck " + the source voice's note name.
    EXPECT_EQ (flags[Voice::Tonal]->getName (100), "conga high duck tonal");
}

TEST (DuckSwitches, CreateDuckFlagsThroughTheChannelLeavesTheArenaAlone)
{
    ParamHolder voice;
    VoiceMixerParams mixer { voice, StringLiteral { "tonal_mixer_" }, StringLiteral { "tonal" } };
    auto& arena = voice.getArena();

    // Making the switches again (a second set, owned by the slots) must not move the arena either.
    auto* registered = mixer.duck.sources[Voice::Crash].get();
    const ArenaPosition before { arena };
    // createDuckFlags fills the same slots with a new set. The slots own the new switches, and the
    // previously held pointer is gone from the slot.
    VoiceMixerParams::createDuckFlags (StringLiteral { "tonal_mixer_" }, StringLiteral { "tonal" }, 10000, mixer.duck);
    EXPECT_EQ (ArenaPosition { arena }, before);
    EXPECT_NE (mixer.duck.sources[Voice::Crash].get(), registered);
    EXPECT_TRUE (mixer.duck.sources[Voice::Crash].isOwner());
    EXPECT_EQ (mixer.duck.sources[Voice::Crash]->paramID, "tonal_mixer_dkCrash");
    EXPECT_EQ (mixer.duck.sources[Voice::Crash]->getName (100), "tonal duck crash");
}

TEST (DuckSwitches, ClearEmptiesEverySlot)
{
    ParamHolder root;
    DuckSourceFlags flags;
    makeDuckSwitches ("rim_mixer_", "rim", 10000, root, flags);
    flags.clear(); // deletes the eighteen switches the slots own
    for (const auto& slot : flags)
    {
        EXPECT_EQ (slot.get(), nullptr);
        EXPECT_FALSE (slot.isOwner());
    }
}

TEST (DuckSwitches, TheDuckGroupRegistersTheSlotsInVoiceOrder)
{
    ParamHolder root;
    ParamHolder duckGroup { &root, "rim Duck" };
    DuckSourceFlags flags;
    makeDuckSwitches ("rim_mixer_", "rim", 10000, duckGroup, flags);
    // Adding the slot set hands each switch to the group, so the slots stop owning them but still
    // point at them.
    duckGroup.add (flags);

    const auto seen = quenz::test::parametersOf (duckGroup);
    ASSERT_EQ (seen.size(), numVoices);
    for (std::size_t j = 0; j < numVoices; ++j)
    {
        EXPECT_EQ (seen[j]->paramID.toStdString(), "rim_mixer_dk" + std::string { getDuckSourceIdSuffix (static_cast<Voice> (j)) });
        EXPECT_EQ (seen[j]->getName (1000).toStdString(), "rim duck " + std::string { voiceTable[j].noteName });
        EXPECT_FALSE (flags[j].isOwner());
    }
}
} // namespace
