/*
 * Tests BlockParams, the block voice's parameter group, registered under a root holder. It checks
 * the host order of the voice's 25 own parameters followed by its mixer channel, and the range,
 * skew and default of each parameter. It also checks the display texts and parsing, and the
 * separate decay and tone value ranges. A last test places the group inside the full ParamsState
 * tree.
 */
#include "parameters/voices/BlockParams.h"

#include "support/ParamTableChecks.h"
#include <state/ParamsState.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace quenz;
using namespace quenz::dsp;
using namespace quenz::test;

// The block registers into root when it is constructed, so root must be declared before block.
struct BlockParamsTest : ::testing::Test
{
    qlib::params::ParamHolder root;
    BlockParams block { root };
};

TEST_F (BlockParamsTest, HostOrder)
{
    expectHostOrderThenMixer (block,
                              {
                                  // decay before cutoff, the reverse of their declaration order
                                  "block_freq",
                                  "block_fb",
                                  "block_decay",
                                  "block_cutoff",
                                  "block_tone",
                                  "block_pulse_width",
                                  "block_disperser_dispersion",
                                  "block_disperser_freq",
                                  "block_disperser_q",
                                  "block_exciter_mix",
                                  "block_exciter_tone",
                                  "block_exciter_drive",
                                  "block_exciter_depth",
                                  "block_sat_saturation",
                                  "block_sat_bassboost",
                                  "block_sat_bias",
                                  "block_compressor_amount",
                                  "block_compressor_speed",
                                  "block_compressor_ratio",
                                  "block_transients_trans",
                                  "block_transients_pump",
                                  "block_transients_speed",
                                  "block_filter_lpf_freq_hz",
                                  "block_filter_hpf_freq_hz",
                                  "block_filter_resonance",
                              },
                              "block_");
    // 50 is the 25 voice parameters listed above plus the 25 of the mixer channel.
    EXPECT_EQ (block.count(), 50);
    EXPECT_EQ (block.mixerParams.getName(), "block");
}

TEST_F (BlockParamsTest, Parameters)
{
    expectRows (block,
                {
                    { "block_freq", "block frequency", Kind::Freq, 100.0f, 2000.0f, centredOn (500.0f), 1500.01f },
                    { "block_fb", "block resonance", Kind::Percent, 0.0f, 1.0f, linear(), 0.7f },
                    { "block_cutoff", "block cutoff", Kind::Freq, 200.0f, 2000.0f, centredOn (600.0f), 450.0f },
                    { "block_decay", "block decay", Kind::Percent, 0.0f, 1.0f, linear(), 0.72f },
                    { "block_tone", "block tone", Kind::Percent, 0.0f, 1.0f, linear(), 0.7f },
                    { "block_pulse_width", "block pulse width", Kind::TweakTimeMs, 0.1f, 10.0f, centredOn (1.0f), 2.0f },
                    { "block_disperser_dispersion", "block dispersion", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "block_disperser_freq", "block dispersion freq", Kind::TweakFreq, 100.0f, 1000.0f, centredOn (400.0f), 500.01f },
                    { "block_disperser_q", "block dispersion q", Kind::Plain, 0.1f, 2.0f, centredOn (0.2f), 0.50001f },
                    { "block_exciter_mix", "block exciter", Kind::Percent, 0.0f, 1.0f, linear(), 0.25f },
                    { "block_exciter_tone", "block exciter tone", Kind::TweakFreq, 20.0f, 20000.0f, centredOn (2000.0f), 800.0f },
                    { "block_exciter_drive", "block exciter drive", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "block_exciter_depth", "block exciter depth", Kind::Percent, 0.0f, 1.0f, linear(), 0.3f },
                    { "block_sat_saturation", "block saturation", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "block_sat_bassboost", "block saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), 0.0f },
                    { "block_sat_bias", "block saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), 0.01f },
                    { "block_compressor_amount", "block compression", Kind::Percent, 0.0f, 1.0f, linear(), 0.25f },
                    { "block_compressor_speed", "block compression env", Kind::TweakTimeMs, 1.0f, 100.0f, centredOn (25.0f), 12.01f },
                    { "block_compressor_ratio", "block compression ratio", Kind::TweakRatio, 1.0f, 20.0f, centredOn (4.0f), 4.5f },
                    { "block_transients_trans", "block transient shaper transients", Kind::Percent, 0.0f, 1.0f, linear(), 1.0f },
                    { "block_transients_pump", "block transient shaper pump", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "block_transients_speed", "block transient shaper env", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "block_filter_lpf_freq_hz", "block filter hi-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20000.0f },
                    { "block_filter_hpf_freq_hz", "block filter lo-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20.0f },
                    { "block_filter_resonance", "block filter resonance", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                });
}

TEST_F (BlockParamsTest, Texts)
{
    // 1500.01 Hz shows as "1.5 kHz", while 12.01 ms shows as "12 ms" and 2.0 ms keeps one decimal
    // as "2.0 ms".
    expectTexts (block,
                 {
                     { "block_disperser_q", 0.50001f, "0.500" },
                     { "block_freq", 1500.01f, "1.5 kHz" },
                     { "block_cutoff", 450.0f, "450 Hz" },
                     { "block_compressor_speed", 12.01f, "12 ms" },
                     { "block_disperser_freq", 500.01f, "500 Hz" },
                     { "block_fb", 0.7f, "70%" },
                     { "block_pulse_width", 2.0f, "2.0 ms" },
                 });
    // Parsing accepts a kHz suffix: "1.2 kHz" reads as 1200.
    expectParses (block, { { "block_disperser_q", 1.5f, "1.5" }, { "block_freq", 1200.0f, "1.2 kHz" } });
}

// These are value ranges held by the voice, not parameters. The decay skew puts 0.25 at the middle
// of 0.01 to 1: (0.25 - 0.01) / 0.99 = 0.2424, and log(0.5) / log(0.2424) is about 0.4891. The
// tone skew does the same for 1 within 0.05 to 10.
TEST_F (BlockParamsTest, ValueRangesOfTheVoice)
{
    EXPECT_NEAR (block.decayRange.skew, 0.489142f, 1.0e-6f);
    EXPECT_FLOAT_EQ (block.decayRange.start, 0.01f);
    EXPECT_FLOAT_EQ (block.decayRange.end, 1.0f);
    EXPECT_NEAR (block.decayRange.convertFrom0to1 (0.5f), 0.25f, 1.0e-6f);
    EXPECT_NEAR (block.toneRange.skew, 0.295099f, 1.0e-6f);
    EXPECT_FLOAT_EQ (block.toneRange.start, 0.05f);
    EXPECT_FLOAT_EQ (block.toneRange.end, 10.0f);
    EXPECT_NEAR (block.toneRange.convertFrom0to1 (0.5f), 1.0f, 1.0e-5f);
    EXPECT_EQ (block.decayRange.interval, 0.0f);
    EXPECT_FALSE (block.toneRange.symmetricSkew);
}

// Positions are relative to block_freq, so they hold whatever precedes the block group. The mixer
// gain comes right after the voice's 25 parameters, at first + 25.
TEST (BlockParamsInTheTree, HostIndices)
{
    const quenz::state::ParamsState tree;
    const auto ids = idsOf (tree);
    const int first = positionOf (ids, "block_freq");
    ASSERT_LT (first, static_cast<int> (ids.size()));
    EXPECT_EQ (positionOf (ids, "block_disperser_dispersion"), first + 6);
    EXPECT_EQ (positionOf (ids, "block_compressor_amount"), first + 16);
    EXPECT_EQ (positionOf (ids, "block_mixer_gain"), first + 25);
    // With every voice group in place the block group is host parameters 854 to 903.
    if (ids.size() == 1041)
    {
        // 854 to 903 inclusive is the group's 50 parameters, ending with the mixer's last duck
        // switch.
        EXPECT_EQ (first, 854);
        EXPECT_EQ (ids[903], "block_mixer_dkCrash");
    }
}
} // namespace
