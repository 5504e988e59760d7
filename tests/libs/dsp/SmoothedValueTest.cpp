/*
 * Tests two smoothers. SmoothedValue ramps toward a target in a set number of steps, either
 * linearly or geometrically. SmoothedBufferValue reads a parameter through a FakeParameter, passes
 * it through a mapping function and turns a ramp length in seconds into whole samples at the rate
 * given to prepare. For each block it writes one value per sample, into its own buffer or into one
 * taken from an arena, or with advance it moves the value without writing any buffer. prepare
 * comes first: it snaps the value to the mapped parameter, and later process calls ramp toward any
 * change.
 */
#include <dsp/SmoothedBufferValue.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace qlib::dsp;

TEST (SmoothedValue, LinearRampEndsExactlyOnTheTarget)
{
    SmoothedValue<float> value { 0.0f };
    // reset (4) sets a four-step ramp, so each getNextValue adds (1 - 0) / 4 = 0.25.
    value.reset (4);
    value.setTargetValue (1.0f);
    EXPECT_FLOAT_EQ (value.getNextValue(), 0.25f);
    EXPECT_FLOAT_EQ (value.getNextValue(), 0.5f);
    EXPECT_FLOAT_EQ (value.getNextValue(), 0.75f);
    // EXPECT_EQ rather than FLOAT_EQ: the last step must land on the target itself, and later
    // calls must hold it there.
    EXPECT_EQ (value.getNextValue(), 1.0f);
    EXPECT_FALSE (value.isSmoothing());
    EXPECT_EQ (value.getNextValue(), 1.0f);
}

TEST (SmoothedValue, ATargetEqualWithinFloatPrecisionStartsNoNewRamp)
{
    SmoothedValue<float> value { 0.0f };
    value.reset (100);
    value.setTargetValue (1000.0f);
    // Halfway through 100 steps from 0 to 1000, the value is 500 with 50 steps left.
    value.skip (50);
    const auto halfway = value.getCurrentValue();

    // The float just below 1000 counts as the same target, so the running ramp is left alone.
    value.setTargetValue (std::nextafter (1000.0f, 0.0f));
    EXPECT_EQ (value.getStepsRemaining(), 50); // the ramp goes on as it was
    EXPECT_EQ (value.getCurrentValue(), halfway);

    value.setTargetValue (999.0f);
    EXPECT_EQ (value.getStepsRemaining(), 100); // a real change restarts from where it is
}

TEST (SmoothedValue, SkipLandsOnTheTargetWhenTheRampIsShorter)
{
    SmoothedValue<float> value { 1.0f };
    value.reset (10);
    value.setTargetValue (0.0f);
    // Steps of 0.1 from 1 toward 0: four steps give 0.6, and the six that remain land exactly on
    // 0.
    EXPECT_FLOAT_EQ (value.skip (4), 0.6f);
    EXPECT_EQ (value.skip (6), 0.0f);
    EXPECT_FALSE (value.isSmoothing());
}

TEST (SmoothedValue, MultiplicativeRampIsGeometricAndJumpsWhereNoRatioExists)
{
    // Each multiplicative step multiplies by the same ratio: from 1 to 16 in four steps, the ratio
    // is 2.
    SmoothedValue<float, ValueSmoothingTypes::Multiplicative> value { 1.0f };
    value.reset (4);
    value.setTargetValue (16.0f);
    EXPECT_NEAR (value.getNextValue(), 2.0f, 1.0e-5f);
    EXPECT_NEAR (value.getNextValue(), 4.0f, 1.0e-5f);
    EXPECT_NEAR (value.getNextValue(), 8.0f, 1.0e-5f);
    EXPECT_EQ (value.getNextValue(), 16.0f);

    // No finite ratio leads from 16 to 0, or from 0 to 5, so each of these targets is taken at
    // once with no ramp.
    value.setTargetValue (0.0f);
    EXPECT_FALSE (value.isSmoothing());
    EXPECT_EQ (value.getCurrentValue(), 0.0f);
    value.setTargetValue (5.0f);
    EXPECT_EQ (value.getCurrentValue(), 5.0f);
}

namespace
{
// Only getCurrentValue is read by the smoother; the tests move the target by writing the value
// field directly.
struct FakeParameter
{
    float value = 0.0f;
    float getCurrentValue() const noexcept { return value; }
};
} // namespace

TEST (SmoothedBufferValue, FollowsItsParameterThroughTheMappingWithRampsOfWholeSamples)
{
    FakeParameter parameter { 0.5f };
    SmoothedBufferValue<float> smoother;
    smoother.setParameterHandle (&parameter);
    smoother.mappingFunction = [] (float x) { return 2.0f * x; };
    // prepare snaps to the mapped parameter, 2 × 0.5 = 1, so the first block has no ramp.
    smoother.prepare (48000.0, 1000);
    EXPECT_EQ (smoother.getCurrentValue(), 1.0f); // prepared on the mapped value

    smoother.process (1000);
    EXPECT_FALSE (smoother.isSmoothing());
    EXPECT_EQ (smoother.getSmoothedBuffer()[999], 1.0f);

    parameter.value = 1.0f; // a ramp of 0.05 s = 2400 samples from 1 to 2
    std::vector<float> output;
    for (int block = 0; block < 3; ++block)
    {
        smoother.process (1000);
        EXPECT_TRUE (smoother.isSmoothing());
        output.insert (output.end(), smoother.getSmoothedBuffer(), smoother.getSmoothedBuffer() + 1000);
    }
    // The first written sample is already one step in: 1 + 1/2400.
    EXPECT_NEAR (output[0], 1.0f + 1.0f / 2400.0f, 1.0e-6f);
    // Sample 1199 is the 1200th step: 1 + 1200/2400 = 1.5.
    EXPECT_NEAR (output[1199], 1.5f, 1.0e-4f);
    // Step 2400 lands exactly on 2. The third block still reports smoothing because the ramp ended
    // inside it.
    EXPECT_EQ (output[2399], 2.0f);
    EXPECT_EQ (output[2999], 2.0f);

    // The first block with no ramp left reports no smoothing.
    smoother.process (1000);
    EXPECT_FALSE (smoother.isSmoothing());
}

TEST (SmoothedBufferValue, ResetSnapsAndSetRampLengthAppliesToTheNextRamp)
{
    FakeParameter parameter { 0.25f };
    SmoothedBufferValue<float> smoother;
    smoother.setParameterHandle (&parameter);
    // Set before prepare, the length is converted at prepare's rate.
    smoother.setRampLength (0.01);
    smoother.prepare (48000.0, 480);

    parameter.value = 0.75f;
    smoother.process (480);
    EXPECT_TRUE (smoother.isSmoothing());
    EXPECT_EQ (smoother.getSmoothedBuffer()[479], 0.75f); // 0.01 s at 48 kHz: 480 samples

    smoother.reset (3.0f); // as given, not mapped
    EXPECT_EQ (smoother.getCurrentValue(), 3.0f);
    // With no mapping function set, the value read back equals the parameter's 0.75.
    smoother.reset(); // to the parameter
    EXPECT_EQ (smoother.getCurrentValue(), 0.75f);
}

TEST (SmoothedBufferValue, ValuesWithoutAParameterAreMappedToo)
{
    SmoothedBufferValue<float, ValueSmoothingTypes::Multiplicative> smoother;
    smoother.mappingFunction = [] (float x) { return x * 10.0f; };
    smoother.prepare (100.0, 8);
    smoother.reset (10.0f);
    smoother.setRampLength (0.04); // 4 samples at 100 Hz

    // 16 maps to 160. From 10 to 160 in four steps gives a ratio of 2: 20, 40, 80, 160.
    smoother.process (16.0f, 8); // target 160: ×2 per sample
    const auto* values = smoother.getSmoothedBuffer();
    EXPECT_NEAR (values[0], 20.0f, 1.0e-3f);
    EXPECT_NEAR (values[2], 80.0f, 1.0e-3f);
    EXPECT_EQ (values[3], 160.0f);
    EXPECT_EQ (values[7], 160.0f);

    smoother.process (8); // no parameter: holds its target
    EXPECT_FALSE (smoother.isSmoothing());
    EXPECT_EQ (smoother.getSmoothedBuffer()[0], 160.0f);
}

TEST (SmoothedBufferValue, ArenaBuffersAreAlignedAndWithoutRoomTheValueStillMoves)
{
    // The 3-byte allocation leaves the arena's next free byte off a 16-byte boundary.
    qlib::core::ArenaAllocator arena { 256 };
    (void) arena.allocate<char> (3);

    FakeParameter parameter { 0.0f };
    SmoothedBufferValue<float> smoother;
    smoother.setParameterHandle (&parameter);
    // The false argument gives the smoother no buffer of its own, so before any arena block there
    // is none.
    smoother.prepare (1000.0, 32, false); // ramps of 50 samples
    EXPECT_EQ (smoother.getSmoothedBuffer(), nullptr);

    parameter.value = 1.0f;
    smoother.process (25, arena);
    const auto* values = smoother.getSmoothedBuffer();
    ASSERT_NE (values, nullptr);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (values) % 16, 0u);
    // The 3 bytes padded to 16, then 25 floats of 4 bytes each: 116 bytes in all.
    EXPECT_EQ (arena.getBytesUsed(), 16u + 25u * 4u);
    // The 25th step of a 50-sample ramp from 0 to 1 gives 0.5.
    EXPECT_NEAR (values[24], 0.5f, 1.0e-6f);

    // 1000 floats need 4000 bytes against a 256-byte arena. No buffer is given, but the 1000
    // samples still cover the ramp's last 25 steps.
    smoother.process (1000, arena); // does not fit
    EXPECT_EQ (smoother.getSmoothedBuffer(), nullptr);
    EXPECT_EQ (smoother.getCurrentValue(), 1.0f);
}

TEST (SmoothedBufferValue, AdvancingMovesTheValueExactlyAsProcessingWouldWithoutABuffer)
{
    // Blocks of a ramp, processed by one smoother and advanced (every other block) by another:
    // the blocks both process hold the same values, for both kinds of ramp.
    const auto compare = [] (auto processed, auto advanced) {
        FakeParameter parameter { 0.5f };
        for (auto* smoother : { &processed, &advanced })
        {
            smoother->setParameterHandle (&parameter);
            smoother->prepare (48000.0, 700);
        }
        // At 0.05 s and 48 kHz the ramp spans 2400 samples, so it runs through blocks 0 to 3 and
        // ends inside block 3.
        parameter.value = 0.9f;
        for (int block = 0; block < 6; ++block)
        {
            processed.process (700);
            if (block % 2 == 0)
            {
                // Blocks 0, 2 and 4 are advanced only, and each must leave no buffer behind.
                advanced.advance (700);
                EXPECT_EQ (advanced.getSmoothedBuffer(), nullptr);
                EXPECT_EQ (advanced.isSmoothing(), processed.isSmoothing()) << block;
            }
            else
            {
                advanced.process (700);
                for (int i = 0; i < 700; ++i)
                    ASSERT_EQ (advanced.getSmoothedBuffer()[i], processed.getSmoothedBuffer()[i]) << block << " " << i;
            }
            EXPECT_EQ (advanced.getCurrentValue(), processed.getCurrentValue()) << block;
        }
        // Both smoothers finish exactly on the target.
        EXPECT_EQ (advanced.getCurrentValue(), 0.9f);
    };
    compare (SmoothedBufferValue<float> {}, SmoothedBufferValue<float> {});
    compare (SmoothedBufferValue<float, ValueSmoothingTypes::Multiplicative> {}, SmoothedBufferValue<float, ValueSmoothingTypes::Multiplicative> {});
}

TEST (SmoothedBufferValue, EveryBlockOfTheOwnBufferHoldsItsValuesWhateverTheBlocksBefore)
{
    // A value held still is written into the own buffer once; blocks of other lengths, ramps and
    // blocks taken from an arena between them must still leave every block's values right.
    qlib::core::ArenaAllocator arena { 4096 };
    FakeParameter parameter { 0.0f };
    SmoothedBufferValue<float> smoother;
    smoother.setParameterHandle (&parameter);
    // The own buffer is sized for 64 samples; ramps at 1000 Hz take 50 samples.
    smoother.prepare (1000.0, 64); // ramps of 50 samples
    struct Block
    {
        float value;
        int length;
        bool fromArena;
    };
    // The list mixes block lengths, a switch from 0.0 to -0.0, ramps up and down, and arena blocks
    // placed between own-buffer blocks.
    for (const auto block : { Block { 0.0f, 16, false }, Block { 0.0f, 64, false }, Block { 0.0f, 8, false }, Block { 0.0f, 64, false },
                              Block { -0.0f, 64, false }, Block { 1.0f, 64, false }, Block { 1.0f, 64, false }, Block { 1.0f, 32, false },
                              Block { 1.0f, 64, true }, Block { 1.0f, 64, false }, Block { 2.0f, 32, false }, Block { 1.0f, 64, false },
                              Block { 1.0f, 64, false }, Block { 2.0f, 64, true }, Block { 2.0f, 64, false } })
    {
        parameter.value = block.value;
        const auto frame = arena.createFrame();
        if (block.fromArena)
            smoother.process (block.length, arena);
        else
            smoother.process (block.length);
        const auto* values = smoother.getSmoothedBuffer();
        ASSERT_NE (values, nullptr);
        // Only blocks without a ramp are checked against the current value.
        if (smoother.isSmoothing())
            continue;
        // The sign bit is checked first because -0.0 == 0.0: a buffer still holding 0.0 after the
        // value became -0.0 would pass the equality check.
        for (int i = 0; i < block.length; ++i)
            ASSERT_EQ (std::signbit (values[i]), std::signbit (smoother.getCurrentValue())) << block.value << ", sample " << i;
        for (int i = 0; i < block.length; ++i)
            ASSERT_EQ (values[i], smoother.getCurrentValue()) << block.value << ", sample " << i;
    }
    EXPECT_EQ (smoother.getCurrentValue(), 2.0f);
}
