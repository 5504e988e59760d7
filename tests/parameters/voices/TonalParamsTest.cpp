/*
 * Checks the tonal voice's parameter group, built on a holder of its own. It checks the 26 own
 * parameters in host order followed by the 25 mixer ones, and each row's name, kind, range, skew
 * and default. It also checks how the harmonics count and other values are shown as text and read
 * back, and that the group sits just before the velocity parameters in the full ParamsState tree.
 */
#include "parameters/voices/TonalParams.h"

#include "support/ParamTableChecks.h"
#include <state/ParamsState.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace quenz;
using namespace quenz::dsp;
using namespace quenz::test;

struct TonalParamsTest : ::testing::Test
{
    qlib::params::ParamHolder root;
    // The holder is declared first, so it exists when the group's constructor receives it.
    TonalParams tonal { root };
};

TEST_F (TonalParamsTest, HostOrder)
{
    // The 26 listed identifiers are expected first, then the mixer channel's 25 under the same
    // tonal_ prefix: 26 + 25 = 51, the count checked below.
    expectHostOrderThenMixer (tonal,
                              {
                                  "tonal_frequency",
                                  "tonal_decay",
                                  "tonal_harmonics",
                                  "tonal_pulse_cutoff",
                                  "tonal_tonality",
                                  "tonal_decay_scale",
                                  "tonal_amp_scale",
                                  "tonal_phase_accum",
                                  "tonal_tone_cutoff",
                                  "tonal_exciter_mix",
                                  "tonal_exciter_tone",
                                  "tonal_exciter_drive",
                                  "tonal_exciter_depth",
                                  "tonal_sat_amount",
                                  "tonal_sat_saturation",
                                  "tonal_sat_bassboost",
                                  "tonal_sat_bias",
                                  // the compressor before the transient shaper
                                  "tonal_compressor_amount",
                                  "tonal_compressor_speed",
                                  "tonal_compressor_ratio",
                                  "tonal_transients_trans",
                                  "tonal_transients_pump",
                                  "tonal_transients_speed",
                                  "tonal_filter_lpf_freq_hz",
                                  "tonal_filter_hpf_freq_hz",
                                  "tonal_filter_resonance",
                              },
                              "tonal_");
    EXPECT_EQ (tonal.count(), 51);
    // The mixer channel carries the bare voice name, without the trailing underscore of the
    // prefix.
    EXPECT_EQ (tonal.mixerParams.getName(), "tonal");
}

TEST_F (TonalParamsTest, Parameters)
{
    // Unlike the tom tables, these rows carry full identifiers and names and no default text;
    // tonality is named force and spans −1 to 1 as a percentage.
    expectRows (tonal,
                {
                    { "tonal_frequency", "tonal frequency", Kind::Freq, 60.0f, 999.0f, centredOn (330.0f), 150.01f },
                    { "tonal_decay", "tonal decay", Kind::TimeMs, 200.0f, 10000.0f, centredOn (750.0f), 750.0f },
                    { "tonal_harmonics", "tonal harmonics", Kind::Plain, 1.0f, 16.0f, linear(), 6.0f },
                    { "tonal_pulse_cutoff", "tonal pulse cutoff", Kind::Freq, 50.0f, 10000.0f, centredOn (500.0f), 500.01f },
                    { "tonal_tonality", "tonal force", Kind::Percent, -1.0f, 1.0f, linear(), 0.0f },
                    { "tonal_decay_scale", "tonal modes decay", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "tonal_amp_scale", "tonal modes amps", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "tonal_phase_accum", "tonal modes phases", Kind::Plain, -3.1415927f, 3.1415927f, linear(), 1.5707964f },
                    { "tonal_tone_cutoff", "tonal tone cutoff", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 2700.0f },
                    { "tonal_exciter_mix", "tonal exciter", Kind::Percent, 0.0f, 1.0f, linear(), 0.1f },
                    { "tonal_exciter_tone", "tonal exciter tone", Kind::TweakFreq, 20.0f, 20000.0f, centredOn (2000.0f), 1100.0f },
                    { "tonal_exciter_drive", "tonal exciter drive", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "tonal_exciter_depth", "tonal exciter depth", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "tonal_sat_amount", "tonal drive", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "tonal_sat_saturation", "tonal saturation", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "tonal_sat_bassboost", "tonal saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), 0.0f },
                    { "tonal_sat_bias", "tonal saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), 1.0f },
                    { "tonal_compressor_amount", "tonal compression", Kind::Percent, 0.0f, 1.0f, linear(), 0.3f },
                    { "tonal_compressor_speed", "tonal compression env", Kind::TweakTimeMs, 1.0f, 100.0f, centredOn (25.0f), 10.0f },
                    { "tonal_compressor_ratio", "tonal compression ratio", Kind::TweakRatio, 1.0f, 20.0f, centredOn (4.0f), 4.5f },
                    { "tonal_transients_trans", "tonal transient shaper transients", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "tonal_transients_pump", "tonal transient shaper pump", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "tonal_transients_speed", "tonal transient shaper env", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "tonal_filter_lpf_freq_hz", "tonal filter hi-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20000.0f },
                    { "tonal_filter_hpf_freq_hz", "tonal filter lo-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20.0f },
                    { "tonal_filter_resonance", "tonal filter resonance", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                });
    EXPECT_EQ (tonal.harmonics->paramID, "tonal_harmonics");
    // The same input gain value the tom group holds, here checked to a looser 1e-5.
    EXPECT_NEAR (tonal.chainParams.transistorDrive.inputGain, 1.26973f, 1.0e-5f);
}

// The harmonics count is continuous; its text is the count it rounds to (halves to even).
TEST_F (TonalParamsTest, HarmonicsTexts)
{
    // Each half goes to the even neighbour: 6.5 down to 6, 7.5 up to 8; 15.6 shows as 16, the
    // range end.
    expectTexts (tonal,
                 {
                     { "tonal_harmonics", 6.0f, "6" },
                     { "tonal_harmonics", 6.5f, "6" },
                     { "tonal_harmonics", 7.5f, "8" },
                     { "tonal_harmonics", 15.6f, "16" },
                     { "tonal_harmonics", 1.0f, "1" },
                 });
    // Leading spaces are skipped, and a count above 16, such as 20, is limited to the range end.
    expectParses (tonal,
                  {
                      { "tonal_harmonics", 12.0f, "12" },
                      { "tonal_harmonics", 12.0f, "12.9" }, // reading stops at the point
                      { "tonal_harmonics", 3.0f, "   3" },
                      { "tonal_harmonics", 16.0f, "20" },
                      { "tonal_harmonics", 1.0f, "lots" }, // no digits: 0, limited to 1
                  });
}

TEST_F (TonalParamsTest, OtherTexts)
{
    // Each kind formats its own way: 150.01 Hz rounds to 150 Hz, a 750 ms decay shows in seconds
    // as 0.75 s, and a TweakFreq of 2700 shows as 2.70k.
    expectTexts (tonal,
                 {
                     { "tonal_phase_accum", 1.5707964f, "1.57" },
                     { "tonal_tonality", 0.0f, "0%" },
                     { "tonal_decay_scale", 0.5f, "50%" },
                     { "tonal_amp_scale", 0.5f, "50%" },
                     { "tonal_frequency", 150.01f, "150 Hz" },
                     { "tonal_pulse_cutoff", 500.01f, "500 Hz" },
                     { "tonal_decay", 750.0f, "0.75 s" },
                     { "tonal_tone_cutoff", 2700.0f, "2.70k" },
                 });
    // A negative text parses back within the −π to π range.
    expectParses (tonal, { { "tonal_phase_accum", -3.14f, "-3.14" } });
    // Symmetric around 0 and linear: 0 sits in the middle of the control.
    EXPECT_FLOAT_EQ (tonal.phase_accum->convertTo0to1 (0.0f), 0.5f);
}

TEST (TonalParamsInTheTree, LastVoiceGroupBeforeTheVelocityParameters)
{
    // The whole parameter tree is used, so the positions here are absolute host indices rather
    // than positions within the group.
    const quenz::state::ParamsState tree;
    const auto ids = idsOf (tree);
    const int first = positionOf (ids, "tonal_frequency");
    // velocity_mode comes right after the tonal group's 51 parameters.
    EXPECT_EQ (positionOf (ids, "velocity_mode"), first + 51);
    // sat_amount and compressor_amount sit at positions 13 and 17 of the host order listed above.
    EXPECT_EQ (positionOf (ids, "tonal_sat_amount"), first + 13);
    EXPECT_EQ (positionOf (ids, "tonal_compressor_amount"), first + 17);
    // With every voice group in place the tonal group is host parameters 957 to 1007.
    if (ids.size() == 1041)
    {
        // Checked only when the tree holds its full 1041 identifiers; velocity_mode then sits at
        // 957 + 51 = 1008.
        EXPECT_EQ (first, 957);
    }
}
} // namespace
