/*
 * Tests a bypass switch. processBlockIn says whether the effect should run, and processBlockOut
 * crossfades the processed block with a dry copy when the state has just changed. The fixture's
 * effect zeroes the block, so an output of 1 is fully dry and 0 is fully wet.
 */
#include <dsp/BypassProcessor.h>

#include <gtest/gtest.h>

#include <array>

using namespace qlib::dsp;

namespace
{
struct Fixture
{
    qlib::core::ArenaAllocator arena { 1024 };
    std::array<float, 4> samples {};
    BufferView<float> block { samples.data(), 4 };
    BypassProcessor<float> bypass;

    /** Runs one block of input 1 through an "effect" that turns everything into 0. */
    std::array<float, 4> run (bool on)
    {
        samples.fill (1.0f);
        const auto frame = arena.createFrame();
        if (bypass.processBlockIn (block, on, arena))
        {
            block.clear();
            bypass.processBlockOut (block, on);
        }
        return samples;
    }
};
} // namespace

TEST (BypassProcessor, OffAndWasOffLeavesTheBlockAlone)
{
    Fixture f;
    f.bypass.setState (false);
    EXPECT_EQ (f.run (false), (std::array<float, 4> { 1, 1, 1, 1 }));
    EXPECT_EQ (f.arena.getBytesUsed(), 0u);
}

TEST (BypassProcessor, SwitchingCrossfadesLinearlyOverOneBlock)
{
    Fixture f;
    f.bypass.setState (false);
    // Over 4 samples the dry gain falls by 1/4 per sample, from 1 down to 0.25, never reaching 0
    // inside the block.
    EXPECT_EQ (f.run (true), (std::array<float, 4> { 1.0f, 0.75f, 0.5f, 0.25f })); // dry fades out
    EXPECT_TRUE (f.bypass.getState());
    EXPECT_EQ (f.run (true), (std::array<float, 4> { 0, 0, 0, 0 }));
    EXPECT_EQ (f.run (false), (std::array<float, 4> { 0.0f, 0.25f, 0.5f, 0.75f })); // wet fades out
    EXPECT_EQ (f.run (false), (std::array<float, 4> { 1, 1, 1, 1 }));
}

TEST (BypassProcessor, WithoutRoomForTheDryCopyTheStateFlipsAtTheBlockEdge)
{
    Fixture f;
    // Eight bytes cannot hold four floats of dry signal, so there is no crossfade and the first
    // bypassed block is already fully wet.
    f.arena.reset (8);
    f.bypass.setState (false);
    EXPECT_EQ (f.run (true), (std::array<float, 4> { 0, 0, 0, 0 }));
    EXPECT_TRUE (f.bypass.getState());
}
