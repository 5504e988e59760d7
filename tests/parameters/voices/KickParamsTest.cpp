/*
 * Pins down the two kick voices' parameter groups as a host sees them: the order and count of
 * their identifiers, each parameter's class, name, range, skew and exact default, the texts they
 * show and parse, and that a reset lands on the stored default. Both voices are built on one
 * shared root holder in the fixture. Each test reads them through the table checks, which walk a
 * group in host order and look parameters up by identifier. The two voices share the 23
 * effect-block identifiers from kickBlockIds and end with their mixer channel group.
 */
#include "parameters/voices/KickParams.h"

#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
using namespace quenz;
using namespace quenz::test;

// Builds the 23 effect-block identifiers that both kick voices register after their own synthesis
// parameters: seven sub, four exciter, and three each for tilt, saturation, transients and filter.
// The order of the blocks, and of the suffixes in each block, must match registration order,
// because the result is compared element by element with idsOf.
std::vector<std::string> kickBlockIds (const std::string& prefix)
{
    return joined ({
        prefixed (prefix + "sub_", { "amount", "depth", "inhpf", "inlpf", "outlpf", "attack", "release" }),
        prefixed (prefix + "exciter_", { "mix", "tone", "drive", "depth" }),
        prefixed (prefix + "tilt_", { "tilt", "gain", "tone" }),
        prefixed (prefix + "sat_", { "saturation", "bassboost", "bias" }),
        prefixed (prefix + "transients_", { "trans", "pump", "speed" }),
        prefixed (prefix + "filter_", { "lpf_freq_hz", "hpf_freq_hz", "resonance" }),
    });
}

// Each test gets a fresh root holder and both voices built on it. Members are constructed in
// declaration order, so kickA registers before kickB, and every parameter still holds its default
// when a test starts.
struct KickParamsTest : ::testing::Test
{
    qlib::params::ParamHolder root;
    dsp::KickAParams kickA { root };
    dsp::KickBParams kickB { root };
};

TEST_F (KickParamsTest, GroupsRegisterInHostOrder)
{
    // Expected host order for the first voice: ten synthesis identifiers, then the 23 block
    // identifiers, then the mixer channel identifiers.
    const auto kickAIds = joined ({
        prefixed ("kick_a_", { "frequency", "length", "q_val", "tone", "cutoff", "drive0", "drive1", "drive2", "portamento", "damp_range" }),
        kickBlockIds ("kick_a_"),
        mixerChannelIds ("kick_a_"),
    });
    const auto kickBIds = joined ({
        prefixed ("kick_b_",
                  { "frequency", "decay", "pitch_mod", "tone", "trig_amp", "pulse_cutoff", "pulse_width", "pitch_mod_scale",
                    "pitch_mod_decay", "res_rfb", "res_rg" }),
        kickBlockIds ("kick_b_"),
        mixerChannelIds ("kick_b_"),
    });
    EXPECT_EQ (idsOf (kickA), kickAIds);
    EXPECT_EQ (idsOf (kickB), kickBIds);
    // 58 is 10 synthesis plus 23 block parameters plus the 25 of the mixer channel. The second
    // voice has one more synthesis parameter, so 11 + 23 + 25 = 59.
    EXPECT_EQ (kickA.count(), 58);
    EXPECT_EQ (kickB.count(), 59);

    // Unnamed voice groups; the mixer channel is the nested group named after the voice.
    EXPECT_EQ (kickA.getName(), "");
    EXPECT_EQ (kickA.mixerParams.getName(), "kick a");
    EXPECT_EQ (kickB.mixerParams.getName(), "kick b");
}

TEST_F (KickParamsTest, KickASynthesisParameters)
{
    // Besides each row's class, name, range and exact default, the skew is compared within 1e-6.
    // With a skew s, a normalised 0.5 maps to start + (end - start) * 0.5^(1/s). For
    // kick_a_frequency that is 25 + 175 * 0.5^(1/0.8180679) ≈ 25 + 175 * 0.4286 ≈ 100, which the
    // loop below checks to a relative 1e-4.
    expectRows (kickA,
                {
                    { "kick_a_frequency", "kick a frequency", Kind::Freq, 25.0f, 200.0f, skewOf (0.8180679f), 50.0f },
                    { "kick_a_length", "kick a length", Kind::Percent, 0.0f, 1.0f, linear(), 0.41f },
                    { "kick_a_q_val", "kick a shape", Kind::Plain, 0.1f, 3.0f, skewOf (0.4432563f), 0.45f },
                    { "kick_a_tone", "kick a click", Kind::Freq, 300.0f, 7000.0f, skewOf (0.2670825f), 3000.0f },
                    { "kick_a_cutoff", "kick a tame", Kind::Freq, 50.0f, 10000.0f, skewOf (0.2238789f), 1800.0f },
                    { "kick_a_drive0", "kick a resonator drive drive  1", Kind::Plain, 0.5f, 4.0f, skewOf (0.8180679f), 2.0f },
                    { "kick_a_drive1", "kick a resonator drive drive  2", Kind::Plain, 0.5f, 4.0f, skewOf (0.8180679f), 2.0f },
                    { "kick_a_drive2", "kick a resonator drive drive  3", Kind::Plain, 0.5f, 4.0f, skewOf (0.8180679f), 2.0f },
                    { "kick_a_portamento", "kick a resonator portam", Kind::TweakTimeMs, 1.0f, 200.0f, skewOf (0.4945807f), 50.1f },
                    { "kick_a_damp_range", "kick a resonator damp", Kind::Plain, 0.1f, 10.0f, skewOf (0.2890648f), 0.5f },
                });
    // The stored skews put these values at mid-travel.
    for (const auto& [id, centre] : std::vector<std::pair<const char*, float>> {
             { "kick_a_frequency", 100.0f },
             { "kick_a_q_val", 0.7071f },
             { "kick_a_tone", 800.0f },
             { "kick_a_cutoff", 500.0f },
             { "kick_a_drive0", 2.0f },
             { "kick_a_portamento", 50.0f },
             { "kick_a_damp_range", 1.0f } })
        EXPECT_NEAR (floatParameter (kickA, id).convertFrom0to1 (0.5f), centre, centre * 1.0e-4f) << id;
}

TEST_F (KickParamsTest, KickBSynthesisParameters)
{
    // The second voice's rows are checked the same way. kick_b_res_rfb defaults to the top of its
    // range, and the frequency default is 55.001 rather than 55, which the reset test relies on.
    expectRows (kickB,
                {
                    { "kick_b_frequency", "kick b frequency", Kind::Freq, 32.0f, 200.0f, skewOf (0.5532948f), 55.001f },
                    { "kick_b_decay", "kick b length", Kind::Percent, 0.0f, 1.0f, linear(), 0.3f },
                    { "kick_b_pitch_mod", "kick b body", Kind::Percent, 0.0f, 1.0f, linear(), 0.7f },
                    { "kick_b_tone", "kick b click", Kind::Freq, 300.0f, 7000.0f, skewOf (0.2670825f), 1900.0f },
                    { "kick_b_trig_amp", "kick b drive", Kind::Percent, 0.0f, 1.0f, linear(), 0.65f },
                    { "kick_b_pulse_cutoff", "kick b pulse cutoff", Kind::TweakFreq, 20.0f, 20000.0f, skewOf (0.1471797f), 500.0f },
                    { "kick_b_pulse_width", "kick b pulse width", Kind::TweakTimeMs, 0.1f, 10.0f, skewOf (0.2890648f), 1.0f },
                    { "kick_b_pitch_mod_scale", "kick b pitch mod scale", Kind::Plain, 0.0f, 25.0f, linear(), 12.5f },
                    { "kick_b_pitch_mod_decay", "kick b pitch mod decay", Kind::TweakTimeMs, 1.0f, 100.0f, skewOf (0.2890648f), 8.5f },
                    { "kick_b_res_rfb", "kick b resonator feedback", Kind::Plain, 500000.0f, 1000000.0f, linear(), 1000000.0f },
                    { "kick_b_res_rg", "kick b resonator res gain", Kind::Plain, 53500.0f, 75000.0f, linear(), 53800.0f },
                });
    // The named members point at the same registered parameters that the table found by
    // identifier.
    EXPECT_EQ (kickB.resonatorRfb->paramID, "kick_b_res_rfb");
    EXPECT_EQ (kickB.resonatorRg->paramID, "kick_b_res_rg");
}

TEST_F (KickParamsTest, KickBHoldsTheFixedDecayRange)
{
    // decayRange is a plain range member: it spans 0 to 0.0144, is continuous, and its large skew
    // pushes most of the value toward the top of the travel.
    EXPECT_EQ (kickB.decayRange.start, 0.0f);
    EXPECT_EQ (kickB.decayRange.end, 0.0144f);
    EXPECT_EQ (kickB.decayRange.interval, 0.0f);
    EXPECT_FLOAT_EQ (kickB.decayRange.skew, 10.740065f);
    // 0.0144 * 0.5^(1/10.740065) ≈ 0.0144 * 0.9375 = 0.0135, so half the normalised travel already
    // covers about 94% of the span.
    EXPECT_NEAR (kickB.decayRange.convertFrom0to1 (0.5f), 0.0135f, 1.0e-6f);
    // It is no parameter: nothing in the group answers to it.
    EXPECT_EQ (idsOf (kickB).size(), 59u);
}

// expectDefaults compares both the stored default and the current value with EXPECT_EQ, so values
// such as 250.01 or 0.1000001 must be stored exactly, not rounded to the whole number beside them.
// The two voices share the block layout but not all of its defaults.
TEST_F (KickParamsTest, EffectBlockDefaults)
{
    expectDefaults (kickA,
                    {
                        { "kick_a_sub_amount", 0.45f },
                        { "kick_a_sub_depth", 0.7f },
                        { "kick_a_sub_inhpf", 5.0f },
                        { "kick_a_sub_inlpf", 250.01f },
                        { "kick_a_sub_outlpf", 110.01f },
                        { "kick_a_sub_attack", 0.1000001f },
                        { "kick_a_sub_release", 10.0f },
                        { "kick_a_exciter_mix", 0.4f },
                        { "kick_a_exciter_tone", 550.01f },
                        { "kick_a_exciter_drive", 0.5f },
                        { "kick_a_exciter_depth", 0.33f },
                        { "kick_a_tilt_tilt", 0.0f },
                        { "kick_a_tilt_gain", 6.0f },
                        { "kick_a_tilt_tone", 500.01f },
                        { "kick_a_sat_saturation", 0.2f },
                        { "kick_a_sat_bassboost", 6.0f },
                        { "kick_a_sat_bias", 0.01f },
                        { "kick_a_transients_trans", 0.5f },
                        { "kick_a_transients_pump", 0.5f },
                        { "kick_a_transients_speed", 0.25f },
                        { "kick_a_filter_lpf_freq_hz", 20000.0f },
                        { "kick_a_filter_hpf_freq_hz", 20.0f },
                        { "kick_a_filter_resonance", 0.5f },
                    });
    expectDefaults (kickB,
                    {
                        { "kick_b_sub_amount", 0.31f },
                        { "kick_b_sub_depth", 0.6667f },
                        { "kick_b_sub_inhpf", 30.0f },
                        { "kick_b_sub_inlpf", 80.0f },
                        { "kick_b_sub_outlpf", 90.0f },
                        { "kick_b_sub_attack", 0.25f },
                        { "kick_b_sub_release", 13.0f },
                        { "kick_b_exciter_mix", 0.17f },
                        { "kick_b_exciter_tone", 550.01f },
                        { "kick_b_exciter_drive", 0.5f },
                        { "kick_b_exciter_depth", 0.33f },
                        { "kick_b_tilt_tilt", 0.0f },
                        { "kick_b_tilt_gain", 6.0f },
                        { "kick_b_tilt_tone", 500.01f },
                        { "kick_b_sat_saturation", 0.0f },
                        { "kick_b_sat_bassboost", 7.00001f },
                        { "kick_b_sat_bias", 0.66f },
                        { "kick_b_transients_trans", 0.5f },
                        { "kick_b_transients_pump", 0.5f },
                        { "kick_b_transients_speed", 0.0f },
                        { "kick_b_filter_lpf_freq_hz", 20000.0f },
                        { "kick_b_filter_hpf_freq_hz", 20.0f },
                        { "kick_b_filter_resonance", 0.5f },
                    });
    // getName with a limit of 100 gives the full display name, which says subharmonics and hi-cut
    // where the identifiers say sub and lpf_freq_hz.
    EXPECT_EQ (kickA.chainParams.subharmonics.depth->getName (100), "kick a subharmonics depth");
    EXPECT_EQ (kickB.chainParams.filter.lpfFreqHz->getName (100), "kick b filter hi-cut");
}

TEST_F (KickParamsTest, Texts)
{
    // Each value is converted to its normalised place and passed to the host-facing getText, so
    // these are the texts a host shows. 0.45 shows two decimals, while the frequency 50 shows none
    // and 3000 switches to kHz.
    expectTexts (kickA,
                 {
                     { "kick_a_q_val", 0.45f, "0.45" },
                     { "kick_a_drive0", 2.0f, "2.00" },
                     { "kick_a_damp_range", 0.5f, "0.50" },
                     { "kick_a_portamento", 50.1f, "50 ms" },
                     { "kick_a_frequency", 50.0f, "50 Hz" },
                     { "kick_a_tone", 3000.0f, "3.0 kHz" },
                 });
    expectTexts (kickB,
                 {
                     { "kick_b_res_rg", 53800.0f, "53.8 k\xce\xa9" },
                     { "kick_b_res_rg", 75000.0f, "75.0 k\xce\xa9" },
                     { "kick_b_res_rfb", 500000.0f, "500 k\xce\xa9" },
                     { "kick_b_res_rfb", 1000000.0f, "1 M\xce\xa9" },
                     { "kick_b_pitch_mod_scale", 12.5f, "12.50" },
                     { "kick_b_frequency", 55.001f, "55 Hz" },
                     { "kick_b_pulse_width", 1.0f, "1.0 ms" },
                 });
    // expectParses reads the text through getValueForText and maps the normalised result back with
    // convertFrom0to1, so a value outside the range would come back limited to it. A short form
    // without the unit parses to the same value as the full form.
    expectParses (kickB,
                  {
                      { "kick_b_res_rg", 53800.0f, "53.8k" },
                      { "kick_b_res_rg", 53800.0f, "53.8 k\xce\xa9" },
                      { "kick_b_res_rfb", 750000.0f, "750k" },
                      { "kick_b_res_rfb", 1000000.0f, "1M" },
                      { "kick_b_pitch_mod_scale", 3.25f, "3.25" },
                  });
    // A time typed in seconds is read into the millisecond range, so 0.15 s comes back as 150.
    expectParses (kickA, { { "kick_a_q_val", 1.5f, "1.5" }, { "kick_a_portamento", 150.0f, "0.15 s" } });
}

// Both parameters are first moved to normalised 0.9, then set to their normalised default. The
// check passes only if the round trip through the range returns the stored value within a relative
// 1e-5.
TEST_F (KickParamsTest, ResetToDefaultRestoresTheValuesBesideWholeNumbers)
{
    // A reset goes through the normalised default; it must land on the stored value, not on
    // the whole number next to it.
    for (auto* parameter : { static_cast<FloatParameterBase*> (kickB.frequency.get()),
                             static_cast<FloatParameterBase*> (kickA.portamento.get()) })
    {
        const float defaultValue = parameter->getDefaultPlainValue();
        parameter->setValueNotifyingHost (0.9f);
        // The ASSERT stops the test if 0.9 happens to map onto the default, since the reset would
        // then prove nothing.
        ASSERT_NE (parameter->get(), defaultValue);
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        EXPECT_NEAR (parameter->get(), defaultValue, defaultValue * 1.0e-5f) << parameter->paramID;
    }
    // 55.001 and 50.1 must survive the round trip rather than collapse to 55 and 50.
    EXPECT_NE (kickB.frequency->get(), 55.0f);
    EXPECT_NE (kickA.portamento->get(), 50.0f);
}
} // namespace
