/*
 * Tests ClapParams registered under a root holder. It checks the host order of the clap's own
 * parameters, then its effect chain, then its mixer channel. It checks ranges, skews and defaults,
 * including the chain and mixer values chosen for the clap. It also checks how the continuous
 * hands count, the resonator feedback in kΩ and the other parameters are shown and parsed. A last
 * test shows the group owns every registered parameter while the members only refer to them.
 */
#include "parameters/voices/ClapParams.h"

#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using namespace quenz;
using namespace quenz::dsp;
using namespace quenz::test;

// The clap registers into root when it is constructed, so root must be declared before clap.
struct ClapParamsTest : ::testing::Test
{
    qlib::params::ParamHolder root;
    ClapParams clap { root };
};

TEST_F (ClapParamsTest, HostOrder)
{
    // The clap's own group has an empty name, while its mixer channel is named "clap".
    EXPECT_EQ (clap.getName(), "");
    expectHostOrderThenMixer (clap,
                              {
                                  "clap_resfreq",
                                  "clap_num_hands",
                                  "clap_spread",
                                  "clap_early_decay",
                                  "clap_late_decay",
                                  "clap_hands_off0",
                                  "clap_hands_off1",
                                  "clap_hands_off2",
                                  "clap_hands_off3",
                                  "clap_env_early_att",
                                  "clap_env_late_att",
                                  // registered in the reverse of their declaration order
                                  "clap_res_rmult",
                                  "clap_res_rfb",
                                  "clap_disperser_dispersion",
                                  "clap_disperser_freq",
                                  "clap_disperser_q",
                                  "clap_exciter_mix",
                                  "clap_exciter_tone",
                                  "clap_exciter_drive",
                                  "clap_exciter_depth",
                                  "clap_sat_saturation",
                                  "clap_sat_bassboost",
                                  "clap_sat_bias",
                                  // the compressor before the transient shaper
                                  "clap_compressor_amount",
                                  "clap_compressor_speed",
                                  "clap_compressor_ratio",
                                  "clap_transients_trans",
                                  "clap_transients_pump",
                                  "clap_transients_speed",
                                  "clap_filter_lpf_freq_hz",
                                  "clap_filter_hpf_freq_hz",
                                  "clap_filter_resonance",
                              },
                              "clap_");
    // 57 is the 32 parameters listed above plus the 25 of the mixer channel.
    EXPECT_EQ (clap.count(), 57);
    EXPECT_EQ (clap.mixerParams.getName(), "clap");
}

TEST_F (ClapParamsTest, SynthesisParameters)
{
    expectRows (clap,
                {
                    { "clap_resfreq", "clap pitch", Kind::Freq, 150.0f, 8000.0f, centredOn (1000.0f), 1000.0f },
                    { "clap_num_hands", "clap hands", Kind::Plain, 2.0f, 8.0f, linear(), 5.0f },
                    { "clap_spread", "clap spread", Kind::TimeMs, 5.0f, 50.0f, centredOn (30.0f), 40.01f },
                    { "clap_early_decay", "clap early decay", Kind::TimeMs, 4.0f, 30.0f, centredOn (8.0f), 7.4f },
                    { "clap_late_decay", "clap late decay", Kind::TimeMs, 4.0f, 400.0f, centredOn (40.0f), 35.01f },
                    { "clap_hands_off0", "clap hands offset 1", Kind::Plain, 0.5f, 2.0f, linear(), 1.1f },
                    { "clap_hands_off1", "clap hands offset 2", Kind::Plain, 0.5f, 2.0f, linear(), 1.2f },
                    { "clap_hands_off2", "clap hands offset 3", Kind::Plain, 0.5f, 2.0f, linear(), 0.985f },
                    { "clap_hands_off3", "clap hands offset 4", Kind::Plain, 0.5f, 2.0f, linear(), 1.05f },
                    { "clap_env_early_att", "clap envelope att early", Kind::TweakTimeMs, 0.01f, 10.0f, centredOn (1.25f), 0.051f },
                    { "clap_env_late_att", "clap envelope att late", Kind::TweakTimeMs, 0.01f, 10.0f, centredOn (1.25f), 0.051f },
                    { "clap_res_rfb", "clap resonator feedback", Kind::Plain, 50000.0f, 500000.0f, centredOn (150000.0f), 80000.0f },
                    { "clap_res_rmult", "clap resonator scale", Kind::Percent, 0.0f, 1.0f, linear(), 0.6f },
                });

    // The dereferenced members are the same parameters the rows found by id.
    EXPECT_EQ (clap.numHands->paramID, "clap_num_hands");
    EXPECT_EQ (clap.resonatorRfb->paramID, "clap_res_rfb");
    // Only the frequency kinds map their value to a frequency.
    EXPECT_TRUE (static_cast<bool> (clap.resfreq->toFrequency));
    EXPECT_FALSE (static_cast<bool> (clap.numHands->toFrequency));
    EXPECT_FALSE (static_cast<bool> (clap.resonatorRfb->toFrequency));
}

TEST_F (ClapParamsTest, EffectBlockValues)
{
    expectRows (clap,
                {
                    { "clap_disperser_dispersion", "clap dispersion", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "clap_disperser_freq", "clap dispersion freq", Kind::TweakFreq, 100.0f, 1000.0f, centredOn (400.0f), 400.01f },
                    { "clap_disperser_q", "clap dispersion q", Kind::Plain, 0.1f, 2.0f, centredOn (0.2f), 0.2f },
                    { "clap_exciter_mix", "clap exciter", Kind::Percent, 0.0f, 1.0f, linear(), 0.25f },
                    { "clap_exciter_tone", "clap exciter tone", Kind::TweakFreq, 20.0f, 20000.0f, centredOn (2000.0f), 1200.0f },
                    { "clap_exciter_drive", "clap exciter drive", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "clap_exciter_depth", "clap exciter depth", Kind::Percent, 0.0f, 1.0f, linear(), 0.33f },
                    { "clap_sat_saturation", "clap saturation", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "clap_sat_bassboost", "clap saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), 0.0f },
                    { "clap_sat_bias", "clap saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), 1.0f },
                    { "clap_compressor_amount", "clap compression", Kind::Percent, 0.0f, 1.0f, linear(), 0.1f },
                    { "clap_compressor_speed", "clap compression env", Kind::TweakTimeMs, 1.0f, 100.0f, centredOn (25.0f), 10.0f },
                    { "clap_compressor_ratio", "clap compression ratio", Kind::TweakRatio, 1.0f, 20.0f, centredOn (4.0f), 4.5f },
                    { "clap_transients_trans", "clap transient shaper transients", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "clap_transients_pump", "clap transient shaper pump", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "clap_transients_speed", "clap transient shaper env", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "clap_filter_lpf_freq_hz", "clap filter hi-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20000.0f },
                    { "clap_filter_hpf_freq_hz", "clap filter lo-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20.0f },
                    { "clap_filter_resonance", "clap filter resonance", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "clap_mixer_gain", "clap gain", Kind::MixerGain, -36.0f, 12.0f, linear(), 0.0f },
                    { "clap_mixer_sends_level_1", "clap reverb level", Kind::Gain, -45.0f, 0.0f, linear(), -45.0f },
                });
}

// The hands count is continuous; its text is the count it rounds to (halves to even).
TEST_F (ClapParamsTest, HandsCountTexts)
{
    // Both ends of the 2 to 8 range show as themselves.
    expectTexts (clap,
                 {
                     { "clap_num_hands", 5.0f, "5" },
                     { "clap_num_hands", 4.5f, "4" },
                     { "clap_num_hands", 5.5f, "6" },
                     { "clap_num_hands", 6.7f, "7" },
                     { "clap_num_hands", 2.0f, "2" },
                     { "clap_num_hands", 8.0f, "8" },
                 });
    // Parsing reads leading digits after any blanks and limits the result to 2 to 8, so "12" gives
    // 8 and "  4 hands" gives 4.
    expectParses (clap,
                  {
                      { "clap_num_hands", 7.0f, "7" },
                      { "clap_num_hands", 3.0f, "3.9" }, // reading stops at the point
                      { "clap_num_hands", 4.0f, "  4 hands" },
                      { "clap_num_hands", 2.0f, "many" }, // no digits: 0, limited to 2
                      { "clap_num_hands", 8.0f, "12" },
                  });
}

TEST_F (ClapParamsTest, ResonatorFeedbackTexts)
{
    // Feedback is shown in kΩ with no decimals, so 123456 shows as "123 kΩ".
    expectTexts (clap,
                 {
                     { "clap_res_rfb", 80000.0f, "80 kΩ" },
                     { "clap_res_rfb", 50000.0f, "50 kΩ" },
                     { "clap_res_rfb", 500000.0f, "500 kΩ" },
                     { "clap_res_rfb", 123456.0f, "123 kΩ" },
                 });
    // A "k" suffix multiplies by 1000, and a bare number is taken as ohms and then limited to the
    // 50000 to 500000 range. Unlike the hands count, a leading blank here reads as no number.
    expectParses (clap,
                  {
                      { "clap_res_rfb", 200000.0f, "200k" },
                      { "clap_res_rfb", 80000.0f, "80 kΩ" },
                      { "clap_res_rfb", 50000.0f, "200" }, // 200 Ω, limited to the range
                      { "clap_res_rfb", 50000.0f, " 200k" }, // a leading blank reads as no number
                  });
    // fromUTF8 decodes the Ω sign from UTF-8, so the comparison matches the text the parameter
    // builds.
    EXPECT_EQ (clap.resonatorRfb->getCurrentValueAsText(), juce::String::fromUTF8 ("80 kΩ"));
}

TEST_F (ClapParamsTest, OtherTexts)
{
    // Hand offsets use three decimals. Times of 10 ms or more drop the decimal, 7.4 ms keeps one,
    // and values under 1 ms show two decimals with no leading zero. resfreq shows 1000 as "1000
    // Hz" but 8000 as "8.0 kHz".
    expectTexts (clap,
                 {
                     { "clap_hands_off0", 1.1f, "1.100" },
                     { "clap_hands_off2", 0.985f, "0.985" },
                     { "clap_spread", 40.01f, "40 ms" },
                     { "clap_late_decay", 35.01f, "35 ms" },
                     { "clap_early_decay", 7.4f, "7.4 ms" },
                     { "clap_env_early_att", 0.051f, ".05 ms" },
                     { "clap_resfreq", 1000.0f, "1000 Hz" },
                     { "clap_resfreq", 8000.0f, "8.0 kHz" },
                     { "clap_disperser_freq", 400.01f, "400 Hz" },
                     { "clap_disperser_q", 0.2f, "0.200" },
                     { "clap_res_rmult", 0.6f, "60%" },
                 });
    // "2k" reads as 2000 Hz, and "20 ms" parses with its unit.
    expectParses (clap, { { "clap_hands_off1", 1.25f, "1.25" }, { "clap_resfreq", 2000.0f, "2k" }, { "clap_spread", 20.0f, "20 ms" } });
}

TEST_F (ClapParamsTest, TheGroupOwnsEveryParameterItRegistered)
{
    EXPECT_FALSE (clap.resfreq.isOwner());
    EXPECT_FALSE (clap.hands_off[3].isOwner());
    EXPECT_FALSE (clap.resonatorRfb.isOwner());
    EXPECT_FALSE (clap.chainParams.filter.resonance.isOwner());
    EXPECT_FALSE (clap.mixerParams.gain.isOwner());
    // Looking a parameter up by id in the group returns the same object the member refers to,
    // including those of the effect chain.
    EXPECT_EQ (&floatParameter (clap, "clap_hands_off2"), clap.hands_off[2].get());
    EXPECT_EQ (&floatParameter (clap, "clap_compressor_amount"), clap.chainParams.compressor.amount.get());
}
} // namespace
