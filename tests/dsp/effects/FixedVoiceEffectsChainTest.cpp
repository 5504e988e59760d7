/*
 * Tests a fixed chain of three recording effects placed in an arena: what prepare reports, the
 * order of calls, how scratch memory is used while processing, and what the parameter queries
 * return. They also check where the chain and its effects land in memory, that a full arena leaves
 * nothing half built, and that placedChainBytes is always enough. Every effect writes "name:call"
 * strings into one shared log, so a test checks the order of calls by comparing that log. A last
 * test covers quenz::Array's append.
 */
#include "TestEffects.h"

#include <parameters/FloatParameterKinds.h>

#include <gtest/gtest.h>

using quenz::test::LastSectionEffect;
using quenz::test::OtherRecordingEffect;
using quenz::test::RecordingEffect;
using quenz::test::RecordingEffectParams;

namespace
{
using ThreeChain = quenz::dsp::FixedVoiceEffectsChain<LastSectionEffect, RecordingEffect, OtherRecordingEffect>;

// Gives the three parameter sets their names and one shared log, then places the chain in its own
// 4096-byte arena. Each test changes the parameter sets after construction.
struct ChainRig
{
    ChainRig()
    {
        first.name = "first";
        second.name = "second";
        third.name = "third";
        for (auto* p : { &first, &second, &third })
            p->log = &log;
        chain = quenz::dsp::placeEffectsChain<ThreeChain> (objects, first, second, third);
    }

    // The chain lives in arena memory and nothing else owns it, so its destructor is called here
    // by hand. This runs before the members are destroyed, so the log and parameter sets still
    // exist while the effects record their destruction.
    ~ChainRig() { chain->~ThreeChain(); }

    std::vector<std::string> log;
    RecordingEffectParams first, second, third;
    qlib::core::ArenaAllocator objects { 4096 };
    ThreeChain* chain = nullptr;
};
} // namespace

TEST (FixedVoiceEffectsChain, PrepareReportsTheLargestNeedNotTheSum)
{
    ChainRig rig;
    rig.first.bytesPerSample = 4;
    rig.second.bytesPerSample = 12;
    rig.third.bytesPerSample = 8;
    // The test expects the largest per-sample need times the block size: max(4, 12, 8) × 480 =
    // 5760. The sum would be 24 × 480 = 11520. The log shows that prepare reached every effect in
    // order.
    EXPECT_EQ (rig.chain->prepare (48000.0, 480), 12u * 480u);
    EXPECT_EQ (rig.log, (std::vector<std::string> { "first:prepare", "second:prepare", "third:prepare" }));
    EXPECT_EQ (rig.chain->getName(), "Fixed Effects Chain");
}

TEST (FixedVoiceEffectsChain, EachEffectRunsInOrderFromTheSameScratchLevelWhichIsGivenBack)
{
    ChainRig rig;
    rig.first.gain = 0.5f;
    rig.second.gain = 0.5f;
    // Only the second effect takes scratch, so the level it leaves behind is the one that must be
    // undone before the third runs.
    rig.second.bytesPerSample = 12;
    rig.third.gain = 3.0f;
    rig.chain->prepare (48000.0, 64);
    rig.log.clear();

    qlib::core::ArenaAllocator scratch { 4096 };
    (void) scratch.allocate<float> (5, 16);
    // The floats allocated just above make the starting level non-zero, so going back to zero
    // would not count as restoring it.
    const auto mark = scratch.getBytesUsed();

    std::vector<float> left (64, 1.0f), right (64, 2.0f);
    float* channels[] { left.data(), right.data() };
    rig.chain->process (qlib::dsp::BufferView<float> { channels, 2, 64 }, scratch);

    // Each effect must see the arena at the same level, so the chain gives back what one effect
    // took before the next starts. When the chain is done, that level is given back too.
    EXPECT_EQ (rig.log, (std::vector<std::string> { "first:process", "second:process", "third:process" }));
    for (const auto* p : { &rig.first, &rig.second, &rig.third })
        EXPECT_EQ (p->arenaLevelsAtEntry, std::vector<std::size_t> { mark });
    EXPECT_EQ (scratch.getBytesUsed(), mark);
    // The gains multiply: 0.5 × 0.5 × 3 = 0.75. Left goes from 1 to 0.75 and right from 2 to 1.5.
    EXPECT_FLOAT_EQ (left[63], 0.75f);
    EXPECT_FLOAT_EQ (right[0], 1.5f);
}

TEST (FixedVoiceEffectsChain, ResetIdleRefreshAndTheQueriesGoThroughEveryEffectInOrder)
{
    ChainRig rig;
    auto a = std::make_unique<quenz::PercentParameter> (juce::ParameterID { "a", 1 }, "a", 0.5f);
    auto b = std::make_unique<quenz::PercentParameter> (juce::ParameterID { "b", 1 }, "b", 0.5f);
    rig.second.amount = a.get();
    rig.third.amount = b.get();
    rig.first.sections = { quenz::TweakParams { "Last", {} } };
    rig.second.sections = { quenz::TweakParams { "Second", { a.get() } } };
    rig.third.sections = { quenz::TweakParams { "Third A", {} }, quenz::TweakParams { "Third B", { a.get(), b.get() } } };

    rig.chain->reset();
    rig.chain->idleRefresh();
    EXPECT_EQ (rig.log, (std::vector<std::string> { "first:reset", "second:reset", "third:reset", "first:idleRefresh", "second:idleRefresh", "third:idleRefresh" }));

    // Only the second and third effects set an amount, so two parameters come back, in chain
    // order.
    const auto amounts = rig.chain->getAmountParameters();
    ASSERT_EQ (amounts.size(), 2u);
    EXPECT_EQ (amounts[0], a.get());
    EXPECT_EQ (amounts[1], b.get());

    // The first effect's section goes last, as the transient shaper's does.
    const auto sections = rig.chain->getParameterSection();
    ASSERT_EQ (sections.size(), 4u);
    EXPECT_EQ (sections[0].name, "Second");
    EXPECT_EQ (sections[1].name, "Third A");
    EXPECT_EQ (sections[2].name, "Third B");
    EXPECT_EQ (sections[3].name, "Last");
    // The second "Third" section keeps both parameters it was given.
    EXPECT_EQ (sections[2].params.size(), 2u);
}

TEST (FixedVoiceEffectsChain, PlacedInTheArenaChainFirstEffectsAlignedAndDestroyedFirstFirst)
{
    std::vector<std::string> log;
    RecordingEffectParams first, second, third;
    first.name = "first";
    second.name = "second";
    third.name = "third";
    for (auto* p : { &first, &second, &third })
        p->log = &log;

    qlib::core::ArenaAllocator objects { 4096 };
    (void) objects.allocate<char> (1);
    auto* chain = quenz::dsp::placeEffectsChain<ThreeChain> (objects, first, second, third);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (chain) % 16, 0u);
    // The chain object comes first in the arena, and its effects follow it in order.
    EXPECT_LT (reinterpret_cast<std::uintptr_t> (chain), reinterpret_cast<std::uintptr_t> (chain->get<0>()));
    EXPECT_LT (reinterpret_cast<std::uintptr_t> (chain->get<0>()), reinterpret_cast<std::uintptr_t> (chain->get<1>()));
    for (const auto address : { reinterpret_cast<std::uintptr_t> (chain->get<0>()),
                                reinterpret_cast<std::uintptr_t> (chain->get<1>()),
                                reinterpret_cast<std::uintptr_t> (chain->get<2>()) })
        EXPECT_EQ (address % 32, 0u);

    // Bytes used do not drop after destruction, because the arena does not reclaim memory.
    const auto used = objects.getBytesUsed();
    chain->~ThreeChain();
    EXPECT_EQ (log, (std::vector<std::string> { "first:destroyed", "second:destroyed", "third:destroyed" }));
    EXPECT_EQ (objects.getBytesUsed(), used);
}

TEST (FixedVoiceEffectsChain, AFullArenaThrowsAndLeavesNothingHalfBuilt)
{
    RecordingEffectParams first, second, third;
    // There is room for the chain and two effects plus 64 spare bytes, so placing the third effect
    // fails.
    qlib::core::ArenaAllocator objects { sizeof (ThreeChain) + 2 * sizeof (RecordingEffect) + 64 };
    EXPECT_THROW ((void) quenz::dsp::placeEffectsChain<ThreeChain> (objects, first, second, third), std::bad_alloc);
    // numDestroyed is counted on the parameter sets. The first two effects were built, so they
    // must be destroyed again. Bytes used going back to zero shows the placement gives its memory
    // back.
    EXPECT_EQ (first.numDestroyed + second.numDestroyed, 2); // the two that were built are gone again
    EXPECT_EQ (objects.getBytesUsed(), 0u);
}

TEST (FixedVoiceEffectsChain, TryingAFullArenaGivesNullAndLeavesNothingHalfBuilt)
{
    RecordingEffectParams first, second, third;
    qlib::core::ArenaAllocator objects { sizeof (ThreeChain) + 2 * sizeof (RecordingEffect) + 64 };
    // The try variant reports the same failure as nullptr instead of throwing, and undoes the
    // partial build the same way.
    EXPECT_EQ (quenz::dsp::tryPlaceEffectsChain<ThreeChain> (objects, first, second, third), nullptr);
    EXPECT_EQ (first.numDestroyed + second.numDestroyed, 2);
    EXPECT_EQ (objects.getBytesUsed(), 0u);
}

TEST (FixedVoiceEffectsChain, PlacedChainBytesHoldTheChainAtAnyFillLevel)
{
    // Owners size their object arenas from placedChainBytes: whatever was placed before, a chain
    // must fit in that many more bytes, with any padding its alignments cost there.
    for (std::size_t before = 0; before < 64; ++before)
    {
        RecordingEffectParams first, second, third;
        qlib::core::ArenaAllocator objects { before + quenz::dsp::placedChainBytes<ThreeChain> };
        (void) objects.allocateBytes (before, 1);
        auto* chain = quenz::dsp::tryPlaceEffectsChain<ThreeChain> (objects, first, second, third);
        ASSERT_NE (chain, nullptr) << before;
        chain->~ThreeChain();
    }
}

TEST (Array, AppendsInOrderUpToItsCapacity)
{
    quenz::Array<int, 4> values { 1, 2 };
    // An Array of capacity 4 takes two more elements after its own two, filling it exactly.
    values.append (quenz::Array<int, 2> { 3, 4 });
    EXPECT_EQ (values.size(), 4u);
    EXPECT_EQ (std::vector<int> (values.begin(), values.end()), (std::vector<int> { 1, 2, 3, 4 }));
    // A default-constructed Array holds nothing, whatever its capacity.
    EXPECT_EQ ((quenz::Array<int, 3> {}).size(), 0u);
}
