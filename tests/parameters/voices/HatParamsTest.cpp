/*
 * Checks three hat voice groups built on one root ParamHolder: hat a and two instances of hat b,
 * the second of which uses the hat_open_ prefix and the hat op name. Helper functions assemble the
 * expected id lists in host order from block-sized pieces, and the tests compare these with what
 * each group registered. Further tests compare synthesis rows, effect-block defaults and display
 * texts, and check a fixed attack range member. Hat b builds attack, bal_extra_noise and
 * bal_cutoff without registering them and keeps owning them, while the open hat registers those
 * three and fm_depth after its mixer channel.
 */
#include "parameters/voices/HatParams.h"

#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace
{
using namespace quenz;
using namespace quenz::test;

// Ids of the ring mod block, four ids under the ring_mod_ stem in host order.
std::vector<std::string> ringModIds (const std::string& prefix)
{
    // delay before lowcut, the reverse of their member order
    return prefixed (prefix + "ring_mod_", { "ringmod", "rate", "delay", "lowcut" });
}

// Exciter block ids in the order mix, tone, drive and depth, shared by all three groups.
std::vector<std::string> exciterIds (const std::string& prefix)
{
    return prefixed (prefix + "exciter_", { "mix", "tone", "drive", "depth" });
}

// The twelve ids from tilt through filter. Every group registers them in this order after its ring
// mod and exciter blocks, in whichever order those two come.
std::vector<std::string> tiltToFilterIds (const std::string& prefix)
{
    return joined ({
        prefixed (prefix + "tilt_", { "tilt", "gain", "tone" }),
        prefixed (prefix + "sat_", { "saturation", "bassboost", "bias" }),
        prefixed (prefix + "transients_", { "trans", "pump", "speed" }),
        prefixed (prefix + "filter_", { "lpf_freq_hz", "hpf_freq_hz", "resonance" }),
    });
}

// Leading ids shared by hat b and the open hat: 12 synthesis ids, then ring mod, exciter,
// tilt-to-filter and the mixer channel, 57 in all. Each group then appends its own trailing ids.
std::vector<std::string> hatBLeadingIds (const std::string& prefix)
{
    return joined ({
        prefixed (prefix,
                  { "brightness", "lo_cut", "decay", "pitch", "metal_osc0", "metal_osc1", "metal_osc2", "metal_osc3", "pulse_width",
                    "pulse_attack", "res_rfb", "res_rmult" }),
        ringModIds (prefix),
        exciterIds (prefix),
        tiltToFilterIds (prefix),
        mixerChannelIds (prefix),
    });
}

// The three groups are built on one root; HatBParams<0> gives hat_b_ ids and HatBParams<1> gives
// hat_open_ ids.
struct HatParamsTest : ::testing::Test
{
    qlib::params::ParamHolder root;
    dsp::HatAParams<0> hatA { root };
    dsp::HatBParams<0> hatB { root };
    dsp::HatBParams<1> hatOpen { root };
};

TEST_F (HatParamsTest, GroupsRegisterInHostOrder)
{
    // Hat a: synthesis parameters out of declaration order, and the exciter ahead of the ring mod.
    const auto hatAIds = joined ({
        prefixed ("hat_a_", { "brightness", "pitch", "decay", "tone", "lo_cut", "pulse_width", "pulse_attack", "res_rmult", "res_rfb" }),
        exciterIds ("hat_a_"),
        ringModIds ("hat_a_"),
        tiltToFilterIds ("hat_a_"),
        mixerChannelIds ("hat_a_"),
    });
    // Compares the full registered id list element by element, so any change in order fails the
    // test.
    EXPECT_EQ (idsOf (hatA), hatAIds);
    // 54 = 9 synthesis + 4 exciter + 4 ring mod + 12 tilt-to-filter + 25 mixer.
    EXPECT_EQ (hatA.count(), 54);

    // Hat b registers one open-hat parameter, after the mixer channel.
    EXPECT_EQ (idsOf (hatB), joined ({ hatBLeadingIds ("hat_b_"), { "hat_b_fm_depth" } }));
    // 58 = the 57 shared ids + fm_depth.
    EXPECT_EQ (hatB.count(), 58);

    // The open hat registers all four, after the mixer channel.
    EXPECT_EQ (idsOf (hatOpen),
               joined ({ hatBLeadingIds ("hat_open_"),
                         prefixed ("hat_open_", { "attack", "fm_depth", "bal_extra_noise", "bal_cutoff" }) }));
    // 61 = the 57 shared ids + the four open-hat ids.
    EXPECT_EQ (hatOpen.count(), 61);

    // The mixer block takes the group's display name, which for the open hat is the short hat op.
    EXPECT_EQ (hatA.mixerParams.getName(), "hat a");
    EXPECT_EQ (hatB.mixerParams.getName(), "hat b");
    EXPECT_EQ (hatOpen.mixerParams.getName(), "hat op");
}

TEST_F (HatParamsTest, HatBKeepsItsThreeUnusedParametersOutOfTheTree)
{
    // Searches the registered ids for the three parameters that hat b builds but leaves out.
    const auto ids = idsOf (hatB);
    for (const auto* id : { "hat_b_attack", "hat_b_bal_extra_noise", "hat_b_bal_cutoff" })
        EXPECT_EQ (std::find (ids.begin(), ids.end(), id), ids.end()) << id;

    // They exist, with their values, and the group still owns them (nobody else would delete them).
    const std::vector<std::pair<FloatParameterBase*, float>> unregistered {
        { hatB.attack.get(), 0.1f },
        { hatB.bal_extra_noise.get(), 0.5f },
        { hatB.bal_cutoff.get(), 12000.0f }
    };
    // Each one must exist and hold its default: attack 0.1, balance noise 0.5 and balance cutoff
    // 12000.
    for (const auto& [parameter, value] : unregistered)
    {
        // ASSERT ends the test before a null pointer would be dereferenced on the next line.
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->get(), value) << parameter->paramID;
    }
    // Unregistered parameters still carry full ids and names with the group prefix.
    EXPECT_EQ (hatB.attack->paramID, "hat_b_attack");
    EXPECT_EQ (hatB.bal_extra_noise->getName (100), "hat b balance noise");
    EXPECT_EQ (hatB.bal_cutoff->getName (100), "hat b balance cutoff");
    // isOwner true: the member still holds its object, because no group took it.
    EXPECT_TRUE (hatB.attack.isOwner());
    EXPECT_TRUE (hatB.bal_extra_noise.isOwner());
    EXPECT_TRUE (hatB.bal_cutoff.isOwner());

    // Every registered parameter has passed to the group.
    EXPECT_FALSE (hatB.fm_depth.isOwner());
    EXPECT_FALSE (hatB.brightness.isOwner());
    // The open hat registers attack, so the same member there has handed its object over.
    EXPECT_FALSE (hatOpen.attack.isOwner());
}

TEST_F (HatParamsTest, HatASynthesisParameters)
{
    // These rows spell out full ids and names, since they do not go through withPrefix, and they
    // cover only the synthesis parameters. Note that lo_cut is named cutoff and pitch is named
    // repitch.
    expectRows (hatA,
                {
                    { "hat_a_brightness", "hat a brightness", Kind::Freq, 750.0f, 25000.0f, skewOf (0.3980179f), 10000.0f },
                    { "hat_a_lo_cut", "hat a cutoff", Kind::Freq, 750.0f, 15000.0f, skewOf (0.3305201f), 7000.0f },
                    { "hat_a_tone", "hat a tone", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "hat_a_pitch", "hat a repitch", Kind::Percent, -1.0f, 1.0f, linear(), 0.0f },
                    { "hat_a_decay", "hat a decay", Kind::TimeMs, 10.0f, 150.0f, skewOf (0.4499655f), 33.0f },
                    { "hat_a_pulse_width", "hat a pulse width", Kind::TweakTimeMs, 0.5f, 5.0f, skewOf (0.3154649f), 2.0f },
                    { "hat_a_pulse_attack", "hat a pulse attack", Kind::TweakTimeMs, 0.1f, 10.0f, skewOf (0.2890648f), 2.0f },
                    { "hat_a_res_rfb", "hat a resonator feedback", Kind::Plain, 10000.0f, 100000.0f, skewOf (0.4608454f), 82000.0f },
                    { "hat_a_res_rmult", "hat a resonator scale", Kind::Plain, 0.1f, 10.0f, skewOf (0.1820879f), 0.6f },
                });
}

TEST_F (HatParamsTest, HatBAndOpenHatSynthesisParameters)
{
    // Unlike hat a, hat b's lo_cut starts at 1000 rather than 750, its fm_depth is named depth,
    // and its pitch is unipolar, from 0 to 1, instead of -1 to 1.
    const std::vector<Row> hatBRows {
        { "hat_b_brightness", "hat b brightness", Kind::Freq, 750.0f, 25000.0f, skewOf (0.3980179f), 6000.0f },
        { "hat_b_lo_cut", "hat b cutoff", Kind::Freq, 1000.0f, 15000.0f, skewOf (0.3103284f), 2000.0f },
        { "hat_b_fm_depth", "hat b depth", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
        { "hat_b_pitch", "hat b repitch", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
        { "hat_b_decay", "hat b decay", Kind::TimeMs, 10.0f, 150.0f, skewOf (0.3562072f), 38.01f },
        { "hat_b_metal_osc0", "hat b metal osc 1", Kind::TweakFreq, 100.0f, 4000.0f, skewOf (0.3538607f), 1150.0f },
        { "hat_b_metal_osc1", "hat b metal osc 2", Kind::TweakFreq, 100.0f, 4000.0f, skewOf (0.3538607f), 820.0f },
        { "hat_b_metal_osc2", "hat b metal osc 3", Kind::TweakFreq, 100.0f, 4000.0f, skewOf (0.3538607f), 317.0f },
        { "hat_b_metal_osc3", "hat b metal osc 4", Kind::TweakFreq, 100.0f, 4000.0f, skewOf (0.3538607f), 465.0f },
        { "hat_b_pulse_width", "hat b pulse width", Kind::TweakTimeMs, 0.5f, 3.0f, linear(), 0.8f },
        { "hat_b_pulse_attack", "hat b pulse attack", Kind::TweakTimeMs, 0.1f, 1.5f, linear(), 1.0f },
        { "hat_b_res_rfb", "hat b resonator feedback", Kind::Plain, 10000.0f, 100000.0f, skewOf (0.4608454f), 75000.0f },
        { "hat_b_res_rmult", "hat b resonator scale", Kind::Plain, 0.1f, 10.0f, skewOf (0.2890648f), 0.6f },
    };
    // Hat b's rows do not include attack or the two balance parameters, which it keeps
    // unregistered.
    expectRows (hatB, hatBRows);

    // The open hat's metal oscillator and resonator rows match hat b's apart from the prefix, and
    // it adds rows for its four extra parameters. A skew above 1 moves mid-travel upward: for
    // bal_cutoff, 0.5 raised to 1/2.409421 is 0.75, and 4000 + 0.75 × 16000 = 16000, as the loop
    // below expects.
    expectRows (hatOpen,
                {
                    { "hat_open_brightness", "hat op brightness", Kind::Freq, 750.0f, 25000.0f, skewOf (0.3980179f), 7500.0f },
                    { "hat_open_lo_cut", "hat op cutoff", Kind::Freq, 1000.0f, 15000.0f, skewOf (0.3103284f), 5000.0f },
                    { "hat_open_attack", "hat op attack", Kind::Percent, 0.0f, 1.0f, linear(), 0.1f },
                    { "hat_open_fm_depth", "hat op balance metal", Kind::Percent, 0.0f, 1.0f, linear(), 0.4f },
                    { "hat_open_pitch", "hat op repitch", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "hat_open_decay", "hat op decay", Kind::TimeMs, 200.0f, 1400.0f, skewOf (0.791744f), 850.0f },
                    { "hat_open_metal_osc0", "hat op metal osc 1", Kind::TweakFreq, 100.0f, 4000.0f, skewOf (0.3538607f), 1150.0f },
                    { "hat_open_metal_osc1", "hat op metal osc 2", Kind::TweakFreq, 100.0f, 4000.0f, skewOf (0.3538607f), 820.0f },
                    { "hat_open_metal_osc2", "hat op metal osc 3", Kind::TweakFreq, 100.0f, 4000.0f, skewOf (0.3538607f), 317.0f },
                    { "hat_open_metal_osc3", "hat op metal osc 4", Kind::TweakFreq, 100.0f, 4000.0f, skewOf (0.3538607f), 465.0f },
                    { "hat_open_pulse_width", "hat op pulse width", Kind::TweakTimeMs, 0.5f, 3.0f, linear(), 0.8f },
                    { "hat_open_pulse_attack", "hat op pulse attack", Kind::TweakTimeMs, 0.1f, 1.5f, linear(), 0.700001f },
                    { "hat_open_res_rfb", "hat op resonator feedback", Kind::Plain, 10000.0f, 100000.0f, skewOf (0.4608454f), 75000.0f },
                    { "hat_open_res_rmult", "hat op resonator scale", Kind::Plain, 0.1f, 10.0f, skewOf (0.2890648f), 0.6f },
                    { "hat_open_bal_extra_noise", "hat op balance noise", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "hat_open_bal_cutoff", "hat op balance cutoff", Kind::TweakFreq, 4000.0f, 20000.0f, skewOf (2.409421f), 12000.0f },
                });

    // The stored skews put these values at mid-travel.
    for (const auto& [id, centre] : std::vector<std::pair<const char*, float>> {
             { "hat_open_bal_cutoff", 16000.0f },
             { "hat_open_decay", 700.0f },
             { "hat_open_res_rfb", 30000.0f },
             { "hat_open_metal_osc0", 650.0f },
             { "hat_open_lo_cut", 2500.0f },
             { "hat_open_res_rmult", 1.0f } })
        EXPECT_NEAR (floatParameter (hatOpen, id).convertFrom0to1 (0.5f), centre, centre * 1.0e-4f) << id;
}

// attackRange is a plain range held by both hat b and the open hat; it maps the attack's 0-to-1
// value onto 1 to 100.
TEST_F (HatParamsTest, AttackRangeTurnsTheOpenHatAttackIntoMilliseconds)
{
    for (const auto* range : { &hatOpen.attackRange, &hatB.attackRange })
    {
        EXPECT_EQ (range->start, 1.0f);
        EXPECT_EQ (range->end, 100.0f);
        EXPECT_EQ (range->interval, 0.0f);
        EXPECT_FALSE (range->symmetricSkew);
        // The shared skew is checked for both groups; the open hat's mapping is traced below.
        EXPECT_NEAR (range->skew, 0.4891425f, 1.0e-6f);
    }
    const auto& range = hatOpen.attackRange;
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (0.0f), 1.0f);
    // 0.5 raised to 1/0.4891425 is about 0.2424, and 1 + 0.2424 × 99 ≈ 25.
    EXPECT_NEAR (range.convertFrom0to1 (0.5f), 25.0f, 1.0e-3f);
    EXPECT_FLOAT_EQ (range.convertFrom0to1 (1.0f), 100.0f);
    // The attack's stored 0.1 maps through the same formula: 0.1 raised to 1/0.4891 is about
    // 0.009, and 1 + 0.009 × 99 ≈ 1.89.
    EXPECT_NEAR (range.convertFrom0to1 (hatOpen.attack->get()), 1.89f, 0.01f);
}

TEST_F (HatParamsTest, EffectBlockDefaults)
{
    // Each pair is an id and its expected default plain value.
    expectDefaults (hatA,
                    {
                        { "hat_a_ring_mod_ringmod", 0.0f },
                        { "hat_a_ring_mod_rate", 25.0f },
                        { "hat_a_ring_mod_delay", 0.5f },
                        { "hat_a_ring_mod_lowcut", 250.01f },
                        { "hat_a_exciter_mix", 0.15f },
                        { "hat_a_exciter_tone", 2500.0f },
                        { "hat_a_exciter_drive", 0.65f },
                        { "hat_a_exciter_depth", 0.3f },
                        { "hat_a_tilt_tilt", 0.0f },
                        { "hat_a_tilt_gain", 6.0f },
                        { "hat_a_tilt_tone", 4000.0f },
                        { "hat_a_sat_saturation", 0.0f },
                        { "hat_a_sat_bassboost", 0.0f },
                        { "hat_a_sat_bias", 0.5f },
                        { "hat_a_transients_trans", 0.5f },
                        { "hat_a_transients_pump", 0.5f },
                        { "hat_a_transients_speed", 0.0f },
                        { "hat_a_filter_lpf_freq_hz", 20000.0f },
                        { "hat_a_filter_hpf_freq_hz", 20.0f },
                        { "hat_a_filter_resonance", 0.5f },
                    });
    // Hat b differs from hat a in a ring mod rate of 35, a lowcut of 1000.01, all four exciter
    // values, a tilt tone of 4000.01 and a transients speed of 0.5.
    expectDefaults (hatB,
                    {
                        { "hat_b_ring_mod_ringmod", 0.0f },
                        { "hat_b_ring_mod_rate", 35.0f },
                        { "hat_b_ring_mod_delay", 0.5f },
                        { "hat_b_ring_mod_lowcut", 1000.01f },
                        { "hat_b_exciter_mix", 0.10001f },
                        { "hat_b_exciter_tone", 5000.0f },
                        { "hat_b_exciter_drive", 0.5f },
                        { "hat_b_exciter_depth", 0.2700001f },
                        { "hat_b_tilt_tilt", 0.0f },
                        { "hat_b_tilt_gain", 6.0f },
                        { "hat_b_tilt_tone", 4000.01f },
                        { "hat_b_sat_saturation", 0.0f },
                        { "hat_b_sat_bassboost", 0.0f },
                        { "hat_b_sat_bias", 0.5f },
                        { "hat_b_transients_trans", 0.5f },
                        { "hat_b_transients_pump", 0.5f },
                        { "hat_b_transients_speed", 0.5f },
                        { "hat_b_filter_lpf_freq_hz", 20000.0f },
                        { "hat_b_filter_hpf_freq_hz", 20.0f },
                        { "hat_b_filter_resonance", 0.5f },
                    });
    // The open hat keeps hat b's exciter defaults but has its own ring mod rate of 25 and delay of
    // 0.90001, a tilt of 0.25 and transients at 0.
    expectDefaults (hatOpen,
                    {
                        { "hat_open_ring_mod_ringmod", 0.0f },
                        { "hat_open_ring_mod_rate", 25.0f },
                        { "hat_open_ring_mod_delay", 0.90001f },
                        { "hat_open_ring_mod_lowcut", 1000.01f },
                        { "hat_open_exciter_mix", 0.10001f },
                        { "hat_open_exciter_tone", 5000.0f },
                        { "hat_open_exciter_drive", 0.5f },
                        { "hat_open_exciter_depth", 0.2700001f },
                        { "hat_open_tilt_tilt", 0.25f },
                        { "hat_open_tilt_gain", 6.0f },
                        { "hat_open_tilt_tone", 4000.01f },
                        { "hat_open_sat_saturation", 0.0f },
                        { "hat_open_sat_bassboost", 0.0f },
                        { "hat_open_sat_bias", 0.5f },
                        { "hat_open_transients_trans", 0.0f },
                        { "hat_open_transients_pump", 0.5f },
                        { "hat_open_transients_speed", 0.5f },
                        { "hat_open_filter_lpf_freq_hz", 20000.0f },
                        { "hat_open_filter_hpf_freq_hz", 20.0f },
                        { "hat_open_filter_resonance", 0.5f },
                    });
    // Chain parameter names carry the group's display name, which is hat op for the open hat.
    EXPECT_EQ (hatA.chainParams.transientShaper.trans->getName (100), "hat a transient shaper transients");
    EXPECT_EQ (hatOpen.chainParams.transientShaper.trans->getName (100), "hat op transient shaper transients");
}

TEST_F (HatParamsTest, Texts)
{
    // Each triple is an id, a plain value and the expected text. For res_rfb, 99000 still shows a
    // decimal while 99500 and 100000 show none, which pins where the format changes.
    expectTexts (hatA,
                 {
                     { "hat_a_res_rfb", 82000.0f, "82.0 k\xce\xa9" },
                     { "hat_a_res_rfb", 10000.0f, "10.0 k\xce\xa9" },
                     { "hat_a_res_rfb", 100000.0f, "100 k\xce\xa9" },
                     { "hat_a_res_rfb", 99000.0f, "99.0 k\xce\xa9" },
                     { "hat_a_res_rfb", 99500.0f, "99 k\xce\xa9" },
                     { "hat_a_pitch", -1.0f, "-100%" },
                     { "hat_a_pitch", 1.0f, "100%" },
                     { "hat_a_pitch", 0.0f, "0%" },
                     { "hat_a_brightness", 10000.0f, "10.0 kHz" },
                     { "hat_a_decay", 33.0f, "33 ms" },
                     { "hat_a_res_rmult", 0.6f, "0.60" },
                 });
    // Hat b's unipolar pitch shows 0.5 as 50%. A pulse width of 0.8 drops the leading zero and
    // shows as .80 ms, while 1.0 shows as 1.0 ms.
    expectTexts (hatB,
                 {
                     { "hat_b_pitch", 0.0f, "0%" },
                     { "hat_b_pitch", 0.5f, "50%" },
                     { "hat_b_pitch", 1.0f, "100%" },
                     { "hat_b_res_rmult", 0.6f, "0.60" },
                     { "hat_b_lo_cut", 2000.0f, "2.0 kHz" },
                     { "hat_b_metal_osc0", 1150.0f, "1.15k" },
                     { "hat_b_metal_osc1", 820.0f, "820 Hz" },
                     { "hat_b_pulse_width", 0.8f, ".80 ms" },
                     { "hat_b_pulse_attack", 1.0f, "1.0 ms" },
                 });
    // The open hat's decay is shown in seconds: 850 becomes 0.85 s, with two decimals at both ends
    // of the range.
    expectTexts (hatOpen,
                 {
                     { "hat_open_decay", 850.0f, "0.85 s" },
                     { "hat_open_decay", 200.0f, "0.20 s" },
                     { "hat_open_decay", 1400.0f, "1.40 s" },
                     { "hat_open_pulse_attack", 0.700001f, ".70 ms" },
                     { "hat_open_ring_mod_delay", 0.90001f, ".90 ms" },
                     { "hat_open_ring_mod_lowcut", 1000.01f, "1.00k" },
                     { "hat_open_tilt_tilt", 0.25f, "25%" },
                 });
    // expectParses reads typed text back to a plain value: 82k gives 82000 and 2.5 gives 2.5.
    expectParses (hatA, { { "hat_a_res_rfb", 82000.0f, "82k" }, { "hat_a_res_rmult", 2.5f, "2.5" } });
    // 1.2 s reads back as 1200, matching the seconds display.
    expectParses (hatOpen, { { "hat_open_decay", 1200.0f, "1.2 s" } });
}
} // namespace
