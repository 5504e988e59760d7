/*
 * Checks the ride and crash voices' parameter groups: host order ending in the 25-parameter mixer
 * channel, each parameter's class, name, range, mid-travel value and exact default, and the texts
 * shown and parsed. It also checks several plain range members that are not parameters. Both
 * voices are built on one root holder in the fixture and read through the table checks, which find
 * parameters by identifier and walk groups in host order. A last test builds the whole state tree
 * and pins the absolute host positions of selected identifiers, so the order within each voice
 * also fixes where the later voices land.
 */
#include "parameters/voices/RideCrashParams.h"

#include "support/ParamTableChecks.h"
#include <state/ParamsState.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace quenz;
using namespace quenz::dsp;
using namespace quenz::test;

// Each test gets a fresh root with the ride built before the crash, so every parameter holds its
// default when the test starts.
struct RideCrashParamsTest : ::testing::Test
{
    qlib::params::ParamHolder root;
    RideParams ride { root };
    CrashParams crash { root };
};

TEST_F (RideCrashParamsTest, RideHostOrder)
{
    // The check asserts that the group holds these 30 identifiers plus 25 mixer parameters, that
    // these come first in exactly this order, and that the mixer channel follows in its own order.
    // The list follows registration order, not declaration or processing order, as the inline
    // notes mark.
    expectHostOrderThenMixer (ride,
                              {
                                  "ride_decay",
                                  "ride_ring",
                                  "ride_cutoff",
                                  "ride_repitch_repitch", // fourth, from its own nested group
                                  "ride_noise_cutoff",
                                  "ride_noise_q",
                                  "ride_noise_level",
                                  "ride_ring_osc",
                                  "ride_ring_cutoff",
                                  "ride_attack", // declared fifth, registered last of the synthesis parameters
                                  "ride_ring_mod_ringmod",
                                  "ride_ring_mod_rate",
                                  "ride_ring_mod_delay",
                                  "ride_ring_mod_lowcut",
                                  "ride_tilt_tilt",
                                  "ride_tilt_gain",
                                  "ride_tilt_tone",
                                  // saturation before the cymbal EQ, although the chain runs the cymbal EQ first
                                  "ride_sat_saturation",
                                  "ride_sat_bassboost",
                                  "ride_sat_bias",
                                  "ride_cymbal_eq_amount",
                                  "ride_cymbal_eq_body",
                                  "ride_cymbal_eq_hard",
                                  "ride_cymbal_eq_bright",
                                  "ride_transients_trans",
                                  "ride_transients_pump",
                                  "ride_transients_speed",
                                  "ride_filter_lpf_freq_hz",
                                  "ride_filter_hpf_freq_hz",
                                  "ride_filter_resonance",
                              },
                              "ride_");
    // The 30 synthesis and effect parameters plus the 25 of the mixer channel.
    EXPECT_EQ (ride.count(), 55);
    // The nested repitch group is unnamed and holds only its one parameter, while the mixer
    // channel group carries the voice's name.
    EXPECT_EQ (ride.repitchParams.getName(), "");
    EXPECT_EQ (ride.repitchParams.count(), 1);
    EXPECT_EQ (ride.mixerParams.getName(), "ride");
}

TEST_F (RideCrashParamsTest, CrashHostOrder)
{
    // The crash has no nested repitch group: nine synthesis parameters, then the same effect
    // blocks in the same order as the ride's.
    expectHostOrderThenMixer (crash,
                              {
                                  "crash_low_cut",
                                  "crash_decay",
                                  "crash_pitch",
                                  "crash_noise_q",
                                  "crash_warp",
                                  "crash_pulse_width",
                                  "crash_pulse_attack",
                                  "crash_noise_scale",
                                  "crash_resonance",
                                  "crash_ring_mod_ringmod",
                                  "crash_ring_mod_rate",
                                  "crash_ring_mod_delay",
                                  "crash_ring_mod_lowcut",
                                  "crash_tilt_tilt",
                                  "crash_tilt_gain",
                                  "crash_tilt_tone",
                                  "crash_sat_saturation",
                                  "crash_sat_bassboost",
                                  "crash_sat_bias",
                                  "crash_cymbal_eq_amount",
                                  "crash_cymbal_eq_body",
                                  "crash_cymbal_eq_hard",
                                  "crash_cymbal_eq_bright",
                                  "crash_transients_trans",
                                  "crash_transients_pump",
                                  "crash_transients_speed",
                                  "crash_filter_lpf_freq_hz",
                                  "crash_filter_hpf_freq_hz",
                                  "crash_filter_resonance",
                              },
                              "crash_");
    // The 29 leading identifiers plus the 25 mixer parameters.
    EXPECT_EQ (crash.count(), 54);
    EXPECT_EQ (crash.mixerParams.getName(), "crash");
}

TEST_F (RideCrashParamsTest, RideParameters)
{
    // expectRows looks each row up by identifier, so the rows need not follow host order.
    // centredOn checks the value at normalised 0.5 rather than the skew: ride_decay must reach 600
    // at mid-travel of 100 to 1500, within a relative 1e-5 plus 1e-6. Every row here is a float
    // kind, so each is also checked for interval 0 and no symmetric skew.
    expectRows (ride,
                {
                    { "ride_decay", "ride length", Kind::TimeMs, 100.0f, 1500.0f, centredOn (600.0f), 580.0f },
                    { "ride_ring", "ride bell", Kind::Plain, 0.0f, 1.0f, centredOn (0.65f), 0.5f },
                    { "ride_cutoff", "ride cutoff", Kind::Freq, 1000.0f, 12000.0f, centredOn (5500.0f), 5500.0f },
                    { "ride_noise_cutoff", "ride noise", Kind::TweakFreq, 600.0f, 20000.0f, centredOn (4000.0f), 20000.0f },
                    { "ride_attack", "ride noise attack", Kind::TweakTimeMs, 0.0f, 50.0f, centredOn (5.0f), 4.0001f },
                    { "ride_noise_q", "ride noise q", Kind::Plain, 0.5f, 5.0f, centredOn (1.0f), 1.0f },
                    { "ride_noise_level", "ride noise level", Kind::TweakGain, -24.0f, 6.0f, linear(), 0.0f },
                    { "ride_ring_osc", "ride bell oscillate", Kind::TweakFreq, 1000.0f, 5000.0f, centredOn (2000.0f), 4600.0f },
                    { "ride_ring_cutoff", "ride bell cutoff", Kind::TweakFreq, 200.0f, 20000.0f, centredOn (2000.0f), 2000.0f },
                    { "ride_repitch_repitch", "ride repitch", Kind::Plain, -1.0f, 1.0f, linear(), 0.0f },
                    { "ride_ring_mod_ringmod", "ride ring mod", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "ride_ring_mod_rate", "ride ring mod rate", Kind::TweakFreq, 1.0f, 150.0f, linear(), 24.0f },
                    { "ride_ring_mod_delay", "ride ring mod delay", Kind::TweakTimeMs, 0.1f, 10.0f, centredOn (1.0f), 1.0f },
                    { "ride_ring_mod_lowcut", "ride ring mod low cut", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 1000.01f },
                    { "ride_tilt_tilt", "ride tilt", Kind::Percent, -1.0f, 1.0f, linear(), 0.0f },
                    { "ride_tilt_gain", "ride tilt gain", Kind::TweakGain, 0.0f, 16.0f, linear(), 6.0f },
                    { "ride_tilt_tone", "ride tilt freq", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 8000.0f },
                    { "ride_cymbal_eq_amount", "ride shape", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "ride_cymbal_eq_body", "ride shape body", Kind::TweakGain, -9.0f, 9.0f, linear(), 3.5f },
                    { "ride_cymbal_eq_hard", "ride shape hard", Kind::TweakGain, -9.0f, 9.0f, linear(), -7.0f },
                    { "ride_cymbal_eq_bright", "ride shape bright", Kind::TweakGain, -9.0f, 9.0f, linear(), 5.5f },
                    { "ride_sat_saturation", "ride saturation", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "ride_sat_bassboost", "ride saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), 0.0f },
                    { "ride_sat_bias", "ride saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), 0.01f },
                    { "ride_transients_trans", "ride transient shaper transients", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "ride_transients_pump", "ride transient shaper pump", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "ride_transients_speed", "ride transient shaper env", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "ride_filter_lpf_freq_hz", "ride filter hi-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20000.0f },
                    { "ride_filter_hpf_freq_hz", "ride filter lo-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20.0f },
                    { "ride_filter_resonance", "ride filter resonance", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                });
}

TEST_F (RideCrashParamsTest, CrashParameters)
{
    // These rows are again in their own order. crash_low_cut is shown as frequency and
    // crash_noise_q as resonance, while crash_resonance is the noise comb's. Defaults such as
    // 0.800001, 25.01 and 0.42001 sit just beside round values and are compared exactly.
    expectRows (crash,
                {
                    { "crash_pitch", "crash pitch", Kind::Percent, 0.0f, 1.0f, linear(), 0.65f },
                    { "crash_decay", "crash length", Kind::TimeMs, 300.0f, 3000.0f, centredOn (500.0f), 870.0f },
                    { "crash_low_cut", "crash frequency", Kind::Freq, 1000.0f, 8000.0f, centredOn (3000.0f), 4200.0f },
                    { "crash_resonance", "crash noise comb reso", Kind::Percent, 0.0f, 1.0f, linear(), 0.36f },
                    { "crash_warp", "crash warp", Kind::Percent, 0.0f, 1.0f, linear(), 0.33f },
                    { "crash_pulse_width", "crash pulse width", Kind::TweakTimeMs, 0.5f, 2.0f, linear(), 1.8f },
                    { "crash_pulse_attack", "crash pulse attack", Kind::TweakTimeMs, 0.4f, 1.5f, centredOn (0.5f), 0.800001f },
                    { "crash_noise_scale", "crash noise scale", Kind::Plain, 0.1f, 10.0f, centredOn (1.0f), 1.0f },
                    { "crash_noise_q", "crash resonance", Kind::Plain, 0.5f, 5.0f, centredOn (1.0f), 1.0f },
                    { "crash_ring_mod_ringmod", "crash ring mod", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "crash_ring_mod_rate", "crash ring mod rate", Kind::TweakFreq, 1.0f, 150.0f, linear(), 25.01f },
                    { "crash_ring_mod_delay", "crash ring mod delay", Kind::TweakTimeMs, 0.1f, 10.0f, centredOn (1.0f), 0.42001f },
                    { "crash_ring_mod_lowcut", "crash ring mod low cut", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 1000.01f },
                    { "crash_tilt_tilt", "crash tilt", Kind::Percent, -1.0f, 1.0f, linear(), 0.2f },
                    { "crash_tilt_gain", "crash tilt gain", Kind::TweakGain, 0.0f, 16.0f, linear(), 6.0f },
                    { "crash_tilt_tone", "crash tilt freq", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 7000.0f },
                    { "crash_cymbal_eq_amount", "crash shape", Kind::Percent, 0.0f, 1.0f, linear(), 0.1f },
                    { "crash_cymbal_eq_body", "crash shape body", Kind::TweakGain, -9.0f, 9.0f, linear(), -4.0f },
                    { "crash_cymbal_eq_hard", "crash shape hard", Kind::TweakGain, -9.0f, 9.0f, linear(), 3.5f },
                    { "crash_cymbal_eq_bright", "crash shape bright", Kind::TweakGain, -9.0f, 9.0f, linear(), 1.5f },
                    { "crash_sat_saturation", "crash saturation", Kind::Percent, 0.0f, 1.0f, linear(), 0.4f },
                    { "crash_sat_bassboost", "crash saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), 0.0f },
                    { "crash_sat_bias", "crash saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), 0.01f },
                    { "crash_transients_trans", "crash transient shaper transients", Kind::Percent, 0.0f, 1.0f, linear(), 0.62f },
                    { "crash_transients_pump", "crash transient shaper pump", Kind::Percent, 0.0f, 1.0f, linear(), 0.89f },
                    { "crash_transients_speed", "crash transient shaper env", Kind::Percent, 0.0f, 1.0f, linear(), 0.93f },
                    { "crash_filter_lpf_freq_hz", "crash filter hi-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20000.0f },
                    { "crash_filter_hpf_freq_hz", "crash filter lo-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20.0f },
                    { "crash_filter_resonance", "crash filter resonance", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                });
}

TEST_F (RideCrashParamsTest, Texts)
{
    // Each text comes from the host-facing getText at the value's normalised place. ride_ring at
    // 0.999 must show 99%, not 100%. ride_decay is a millisecond kind, yet it shows 580 as 0.58 s.
    expectTexts (ride,
                 {
                     // A percentage on a skewed range shows the plain value.
                     { "ride_ring", 0.5f, "50%" },
                     { "ride_ring", 0.999f, "99%" },
                     { "ride_noise_q", 1.0f, "1.00" },
                     { "ride_attack", 4.0001f, "4.0 ms" },
                     { "ride_attack", 0.0f, "0 ms" },
                     { "ride_decay", 580.0f, "0.58 s" },
                     { "ride_noise_cutoff", 20000.0f, "20.00k" },
                     { "ride_ring_mod_lowcut", 1000.01f, "1.00k" },
                     { "ride_repitch_repitch", 0.0f, "0.00" },
                     { "ride_cymbal_eq_hard", -7.0f, "-7.0 dB" },
                 });
    // A bare 80 on ride_ring comes back as 0.8. 2.5 lies inside the 0.5 to 5 range of
    // ride_noise_q, so it returns unchanged.
    expectParses (ride,
                  {
                      { "ride_ring", 0.8f, "80" },
                      { "ride_noise_q", 0.5f, "q" }, // no number: 0, limited to 0.5
                      { "ride_noise_q", 2.5f, "2.5" },
                  });
    // Values below one millisecond drop the leading zero, and crash_ring_mod_rate shows 25.01 as a
    // whole 25 Hz.
    expectTexts (crash,
                 {
                     { "crash_pitch", 0.65f, "65%" },
                     { "crash_noise_scale", 1.0f, "1.00" },
                     { "crash_noise_q", 1.0f, "1.00" },
                     { "crash_pulse_attack", 0.800001f, ".80 ms" },
                     { "crash_ring_mod_rate", 25.01f, "25 Hz" },
                     { "crash_ring_mod_delay", 0.42001f, ".42 ms" },
                     { "crash_tilt_tilt", 0.2f, "20%" },
                     { "crash_low_cut", 4200.0f, "4.2 kHz" },
                 });
}

// Both tilt ranges run linearly from -1 to 1, so a default d sits at (d + 1) / 2: 0 gives 0.5 for
// the ride, and 0.2 gives 0.6 for the crash.
TEST_F (RideCrashParamsTest, BipolarTiltSitsAtItsNormalisedPlace)
{
    EXPECT_FLOAT_EQ (ride.chainParams.tilt.tilt->getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (crash.chainParams.tilt.tilt->getDefaultValue(), 0.6f);
}

TEST_F (RideCrashParamsTest, ValueRangesOfTheVoices)
{
    // bellLevelRange is a range member, not a parameter, and runs from -100 to -24. The ride_ring
    // default 0.5 is used as its normalised position: -100 + 76 * 0.5^(1/4.033437) ≈ -100 + 76 *
    // 0.842 ≈ -36.
    EXPECT_NEAR (ride.bellLevelRange.skew, 4.033437f, 1.0e-5f);
    EXPECT_NEAR (ride.bellLevelRange.convertFrom0to1 (ride.ring->getDefaultPlainValue()), -36.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (ride.bellLevelRange.convertFrom0to1 (0.0f), -100.0f);
    EXPECT_FLOAT_EQ (ride.bellLevelRange.convertFrom0to1 (1.0f), -24.0f);

    // The crash's cutoff, warp and pitch ranges are also range members, and warpRange's start is
    // compared exactly at 0.7071.
    EXPECT_NEAR (crash.cutoffRange.skew, 0.90947485f, 1.0e-6f);
    EXPECT_FLOAT_EQ (crash.cutoffRange.start, 5000.0f);
    EXPECT_FLOAT_EQ (crash.cutoffRange.end, 20000.0f);
    EXPECT_NEAR (crash.warpRange.skew, 0.57758671f, 1.0e-6f);
    EXPECT_EQ (crash.warpRange.start, 0.7071f);
    EXPECT_FLOAT_EQ (crash.warpRange.end, 5.0f);
    EXPECT_NEAR (crash.pitchRange.skew, 0.358094633f, 1.0e-6f);
    // The crash_pitch default 0.65 is fed to pitchRange as a normalised position and must map to
    // about 3213, within 1.
    EXPECT_NEAR (crash.pitchRange.convertFrom0to1 (crash.pitch->getDefaultPlainValue()), 3213.0f, 1.0f);

    // All four member ranges are continuous and use the plain, non-symmetric skew.
    for (const auto* range : { &ride.bellLevelRange, &crash.cutoffRange, &crash.warpRange, &crash.pitchRange })
    {
        EXPECT_EQ (range->interval, 0.0f);
        EXPECT_FALSE (range->symmetricSkew);
    }
}

// Builds the whole parameter state tree and checks absolute host indices, which follow from the
// voice lists above. ride_decay at 468 plus 3 gives repitch at 471, plus 9 gives ride_attack at
// 477, and plus 30 gives the mixer at 498. The crash starts at 468 + 55 = 523, and its mixer sits
// at 523 + 29 = 552. A parameter added or moved earlier in the tree shifts all of these.
TEST (RideCrashParamsInTheTree, HostIndices)
{
    const quenz::state::ParamsState tree;
    const auto ids = idsOf (tree);
    EXPECT_EQ (positionOf (ids, "ride_decay"), 468);
    EXPECT_EQ (positionOf (ids, "ride_repitch_repitch"), 471);
    EXPECT_EQ (positionOf (ids, "ride_attack"), 477);
    EXPECT_EQ (positionOf (ids, "ride_ring_mod_ringmod"), 478);
    // ride_sat_saturation at 485 and the cymbal EQ at 488 confirm that the three saturation
    // parameters register before the cymbal EQ.
    EXPECT_EQ (positionOf (ids, "ride_sat_saturation"), 485);
    EXPECT_EQ (positionOf (ids, "ride_cymbal_eq_amount"), 488);
    EXPECT_EQ (positionOf (ids, "ride_mixer_gain"), 498);
    EXPECT_EQ (positionOf (ids, "crash_low_cut"), 523);
    EXPECT_EQ (positionOf (ids, "crash_ring_mod_ringmod"), 532);
    EXPECT_EQ (positionOf (ids, "crash_cymbal_eq_amount"), 542);
    EXPECT_EQ (positionOf (ids, "crash_mixer_gain"), 552);
}
} // namespace
