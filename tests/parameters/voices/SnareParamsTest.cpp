/*
 * Checks the two snare voices' parameter groups: the identifiers in host order, each synthesis
 * parameter's name, class, range and default, the defaults of the effect blocks, and how values
 * print and parse. One fixture builds both groups on a single ParamHolder. snareBlockIds gives the
 * effect block identifiers that both voices register after their synthesis parameters and before
 * their mixer channel, so the same list serves both once the voice prefix is set.
 */
#include "parameters/voices/SnareParams.h"

#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

#include <numbers>
#include <utility>

namespace
{
using namespace quenz;
using namespace quenz::test;

/** The blocks in host order: the compressor comes before the transient shaper, unlike the chain. */
std::vector<std::string> snareBlockIds (const std::string& prefix)
{
    // Returns 19 identifiers, 3 + 4 + 3 + 3 + 3 + 3, each formed from the voice prefix, the block
    // name and the parameter name, in the order the voice registers them.
    return joined ({
        prefixed (prefix + "disperser_", { "dispersion", "freq", "q" }),
        prefixed (prefix + "exciter_", { "mix", "tone", "drive", "depth" }),
        prefixed (prefix + "sat_", { "saturation", "bassboost", "bias" }),
        prefixed (prefix + "compressor_", { "amount", "speed", "ratio" }),
        prefixed (prefix + "transients_", { "trans", "pump", "speed" }),
        prefixed (prefix + "filter_", { "lpf_freq_hz", "hpf_freq_hz", "resonance" }),
    });
}

struct SnareParamsTest : ::testing::Test
{
    qlib::params::ParamHolder root;
    // Built after root in declaration order, so root exists when each group's constructor receives
    // it; the two groups share that holder and keep distinct identifiers through their snare_a_
    // and snare_b_ prefixes.
    dsp::SnareAParams snareA { root };
    dsp::SnareBParams snareB { root };
};

TEST_F (SnareParamsTest, GroupsRegisterInHostOrder)
{
    // The repitch parameter stands fifth, after the first four synthesis parameters.
    const auto snareAIds = joined ({
        prefixed ("snare_a_", { "noise_level", "noise_decay", "snare_size", "snare_decay01", "repitch_repitch" }),
        prefixed ("snare_a_",
                  { "noise_cutoff", "noise_sizzle", "noise_attack", "noise_q", "modes01_range", "modes01_m1mult", "modes01_pitch",
                    "modes01_pitchspeed", "exmodes_f0", "exmodes_f1", "exmodes_decay", "exmodes_level" }),
        snareBlockIds ("snare_a_"),
        mixerChannelIds ("snare_a_"),
    });
    // Snare B has frequency and body where snare A has size and ring, and 11 rather than 12
    // further synthesis identifiers, which is why its count comes out one lower.
    const auto snareBIds = joined ({
        prefixed ("snare_b_", { "noise_level", "noise_decay", "snare_freq", "snare_decay", "repitch_repitch" }),
        prefixed ("snare_b_",
                  { "noise_cutoff", "noise_sizzle", "noise_attack", "noise_low_cut", "pulse_width", "pulse_attack", "pulse_decay",
                    "pitchmod_decay", "pitchmod_scale", "tone_damp", "tone_low_cut" }),
        snareBlockIds ("snare_b_"),
        mixerChannelIds ("snare_b_"),
    });
    // The identifiers are compared as whole ordered lists, so a parameter moved to another place
    // fails even when the set of identifiers is unchanged.
    EXPECT_EQ (idsOf (snareA), snareAIds);
    EXPECT_EQ (idsOf (snareB), snareBIds);
    // Worked count: snare A has 5 + 12 synthesis identifiers and 19 block identifiers, 36 in all,
    // so its mixer channel adds 25 to reach 61; snare B has 5 + 11 + 19 = 35, reaching 60.
    EXPECT_EQ (snareA.count(), 61);
    EXPECT_EQ (snareB.count(), 60);

    // The repitch parameter lives in its own unnamed group, nested at that place.
    EXPECT_EQ (snareA.repitchParams.getName(), "");
    // An empty name with a single member means the repitch group adds no name of its own; the
    // mixer group, by contrast, carries the voice name "snare b".
    EXPECT_EQ (snareA.repitchParams.count(), 1);
    EXPECT_EQ (snareB.mixerParams.getName(), "snare b");
}

TEST_F (SnareParamsTest, SnareASynthesisParameters)
{
    // Each row gives identifier, full display name, class, start, end, mid-travel value and
    // default; the rows are not in host order here, e.g. noise_decay comes before noise_level,
    // which registers first.
    expectRows (snareA,
                {
                    { "snare_a_noise_decay", "snare a sizzle", Kind::TimeMs, 25.0f, 250.0f, centredOn (125.0f), 140.0f },
                    { "snare_a_noise_level", "snare a spark", Kind::Gain, -30.0f, 6.0f, centredOn (0.0f), -3.0f },
                    { "snare_a_snare_size", "snare a size", Kind::Percent, 0.0f, 1.0f, linear(), 0.7f },
                    { "snare_a_snare_decay01", "snare a ring", Kind::TimeMs, 50.0f, 300.0f, centredOn (100.0f), 95.0f },
                    { "snare_a_noise_cutoff", "snare a noise cutoff", Kind::TweakFreq, 500.0f, 20000.0f, centredOn (8000.0f), 8000.0f },
                    { "snare_a_noise_sizzle", "snare a noise scale", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "snare_a_noise_attack", "snare a noise attack", Kind::TweakTimeMs, 0.01f, 1.0f, linear(), 0.01f },
                    { "snare_a_noise_q", "snare a noise q", Kind::Plain, 0.25f, 5.0f, centredOn (std::numbers::sqrt2_v<float>), 1.0f },
                    { "snare_a_modes01_range", "snare a low modes range", Kind::TweakFreq, 200.0f, 400.0f, centredOn (250.0f), 250.0f },
                    { "snare_a_modes01_m1mult", "snare a low modes offset", Kind::Plain, 1.0f, 4.0f, centredOn (2.0f), 1.95f },
                    { "snare_a_modes01_pitch", "snare a low modes mod", Kind::Plain, 0.0f, 20.0f, linear(), 13.0f },
                    { "snare_a_modes01_pitchspeed", "snare a low modes env", Kind::TweakTimeMs, 1.0f, 10.0f, centredOn (4.0f), 4.0f },
                    { "snare_a_exmodes_f0", "snare a high modes osc 1", Kind::TweakFreq, 100.0f, 400.0f, centredOn (200.0f), 186.0f },
                    { "snare_a_exmodes_f1", "snare a high modes osc 2", Kind::TweakFreq, 200.0f, 800.0f, centredOn (400.0f), 335.0f },
                    { "snare_a_exmodes_decay", "snare a high modes decay", Kind::TweakTimeMs, 10.0f, 50.0f, centredOn (25.0f), 25.0f },
                    { "snare_a_exmodes_level", "snare a high modes level", Kind::TweakGain, -12.0f, 12.0f, linear(), 0.0f },
                    { "snare_a_repitch_repitch", "snare a repitch", Kind::Plain, -1.0f, 1.0f, linear(), 0.23f },
                });
}

TEST_F (SnareParamsTest, SnareBSynthesisParameters)
{
    // Snare B's rows follow the same pattern with its own ranges; snare_freq is a Freq parameter
    // with 180 at mid travel of 150 to 250, where snare A's size in that place is a linear
    // percent.
    expectRows (snareB,
                {
                    { "snare_b_noise_decay", "snare b sizzle", Kind::TimeMs, 20.0f, 200.0f, centredOn (75.0f), 95.0f },
                    { "snare_b_noise_level", "snare b spark", Kind::Gain, -30.0f, 6.0f, centredOn (0.0f), 0.0f },
                    { "snare_b_snare_freq", "snare b frequency", Kind::Freq, 150.0f, 250.0f, centredOn (180.0f), 174.6f },
                    { "snare_b_snare_decay", "snare b body", Kind::Percent, 0.0f, 1.0f, linear(), 0.33f },
                    { "snare_b_noise_cutoff", "snare b noise cutoff", Kind::TweakFreq, 500.0f, 20000.0f, centredOn (2000.0f), 10000.0f },
                    { "snare_b_noise_sizzle", "snare b noise scale", Kind::Percent, 0.0f, 1.0f, linear(), 0.9f },
                    { "snare_b_noise_attack", "snare b noise attack", Kind::TweakTimeMs, 0.01f, 1.0f, linear(), 0.2f },
                    { "snare_b_noise_low_cut", "snare b noise low cut", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 1000.1f },
                    { "snare_b_pulse_width", "snare b pulse width", Kind::TweakTimeMs, 0.1f, 1.0f, centredOn (0.45f), 0.5f },
                    { "snare_b_pulse_attack", "snare b pulse attack", Kind::TweakTimeMs, 0.1f, 2.0f, centredOn (0.7f), 0.35f },
                    { "snare_b_pulse_decay", "snare b pulse decay", Kind::TweakTimeMs, 0.5f, 10.0f, centredOn (4.0f), 1.0f },
                    { "snare_b_pitchmod_decay", "snare b pitch mod decay", Kind::TweakTimeMs, 0.1f, 2.0f, centredOn (0.7f), 0.5f },
                    { "snare_b_pitchmod_scale", "snare b pitch mod scale", Kind::Plain, 0.0f, 20.0f, linear(), 10.0f },
                    { "snare_b_tone_damp", "snare b tone damp", Kind::TweakFreq, 10.0f, 125.0f, centredOn (25.0f), 100.0f },
                    { "snare_b_tone_low_cut", "snare b tone low cut", Kind::TweakFreq, 20.0f, 200.0f, centredOn (64.0f), 80.0f },
                    { "snare_b_repitch_repitch", "snare b repitch", Kind::Plain, -1.0f, 1.0f, linear(), 0.0f },
                });
}

TEST_F (SnareParamsTest, EffectBlockDefaults)
{
    // Defaults are checked as plain values by identifier; the same block identifiers take
    // different defaults per voice, e.g. exciter_mix is 0.02 for snare A and 0.25 for snare B.
    expectDefaults (snareA,
                    {
                        { "snare_a_disperser_dispersion", 0.0f },
                        { "snare_a_disperser_freq", 350.0f },
                        { "snare_a_disperser_q", 0.3f },
                        { "snare_a_exciter_mix", 0.02f },
                        { "snare_a_exciter_tone", 1000.0f },
                        { "snare_a_exciter_drive", 0.5f },
                        { "snare_a_exciter_depth", 0.5f },
                        { "snare_a_sat_saturation", 0.05f },
                        { "snare_a_sat_bassboost", 0.0f },
                        { "snare_a_sat_bias", 0.01f },
                        { "snare_a_compressor_amount", 0.25f },
                        { "snare_a_compressor_speed", 15.01f },
                        { "snare_a_compressor_ratio", 4.5f },
                        { "snare_a_transients_trans", 0.3f },
                        { "snare_a_transients_pump", 0.8f },
                        { "snare_a_transients_speed", 0.15f },
                        { "snare_a_filter_lpf_freq_hz", 20000.0f },
                        { "snare_a_filter_hpf_freq_hz", 20.0f },
                        { "snare_a_filter_resonance", 0.5f },
                    });
    // Snare B's compressor amount defaults to 0, and in both voices the filter defaults to a
    // hi-cut of 20000 and a lo-cut of 20.
    expectDefaults (snareB,
                    {
                        { "snare_b_disperser_dispersion", 0.0f },
                        { "snare_b_disperser_freq", 400.01f },
                        { "snare_b_disperser_q", 0.35f },
                        { "snare_b_exciter_mix", 0.25f },
                        { "snare_b_exciter_tone", 1100.0f },
                        { "snare_b_exciter_drive", 0.5f },
                        { "snare_b_exciter_depth", 0.33f },
                        { "snare_b_sat_saturation", 0.5f },
                        { "snare_b_sat_bassboost", 0.0f },
                        { "snare_b_sat_bias", 1.0f },
                        { "snare_b_compressor_amount", 0.0f },
                        { "snare_b_compressor_speed", 12.01f },
                        { "snare_b_compressor_ratio", 4.5f },
                        { "snare_b_transients_trans", 0.4f },
                        { "snare_b_transients_pump", 0.6f },
                        { "snare_b_transients_speed", 0.6f },
                        { "snare_b_filter_lpf_freq_hz", 20000.0f },
                        { "snare_b_filter_hpf_freq_hz", 20.0f },
                        { "snare_b_filter_resonance", 0.5f },
                    });
    // Bias defaults at either end of its range.
    EXPECT_EQ (snareA.chainParams.saturation.bias->getNormalisableRange().start, 0.01f);
    // Snare A's bias default of 0.01 equals its range start and snare B's 1.0 equals its range
    // end, so each voice is checked at the end its default sits on.
    EXPECT_EQ (snareB.chainParams.saturation.bias->getNormalisableRange().end, 1.0f);
}

// Also checks text in the other direction: the noise decay text "0.2 s" parses back to 200 ms, so
// values shown in seconds are read as seconds, and a bare "-0.5" reads directly as the repitch
// value.
TEST_F (SnareParamsTest, TextsAndParses)
{
    // Each case formats a plain value and compares the text; the classes differ in form, e.g. the
    // TimeMs noise decay of 140 ms prints in seconds as 0.14 s, and the Gain level prints -3.0dB
    // with no blank while the TweakGain level prints 0.0 dB with one.
    expectTexts (snareA,
                 {
                     { "snare_a_modes01_m1mult", 1.95f, "1.95" },
                     { "snare_a_noise_q", 1.0f, "1.00" },
                     { "snare_a_repitch_repitch", 0.23f, "0.23" },
                     { "snare_a_noise_decay", 140.0f, "0.14 s" },
                     { "snare_a_noise_level", -3.0f, "-3.0dB" },
                     { "snare_a_exmodes_level", 0.0f, "0.0 dB" },
                     { "snare_a_noise_cutoff", 8000.0f, "8.00k" },
                 });
    // Snare B shows further forms: 174.6 Hz prints as 174 Hz, so the frequency text drops the
    // fraction rather than rounding up; a pulse width of 0.5 ms prints as .50 ms with no leading
    // zero; and 1000.1 Hz prints as 1.00k.
    expectTexts (snareB,
                 {
                     { "snare_b_noise_low_cut", 1000.1f, "1.00k" },
                     { "snare_b_snare_freq", 174.6f, "174 Hz" },
                     { "snare_b_pitchmod_scale", 10.0f, "10.00" },
                     { "snare_b_pulse_width", 0.5f, ".50 ms" },
                 });
    // The two-decimal parameters read the text's leading number; none reads as 0, which the
    // range then limits.
    expectParses (snareA,
                  {
                      { "snare_a_modes01_m1mult", 2.5f, "2.5x" },
                      { "snare_a_modes01_m1mult", 1.0f, "abc" },
                      { "snare_a_repitch_repitch", -0.5f, "-0.5" },
                      { "snare_a_noise_decay", 200.0f, "0.2 s" },
                  });
}
} // namespace
