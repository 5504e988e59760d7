/*
 * Checks the mixer parameter group. It covers the twenty-five identifiers in host order, how they
 * nest under send effects and reverb, each parameter's table row and the skew centres. It also
 * covers the master filter's Q range, the limiter and clipper that the auxiliary buses share, and
 * the texts shown and read back. Last comes the pre-delay rhythm parameter, whose plain value
 * picks an entry from the rhythm table. Most tests use a fixture whose mixer is built on a root it
 * is never added to. The last two build their own trees: one destroys an unregistered mixer, and
 * one places the global groups at the end of the whole parameter state and counts the host's 1041
 * parameters.
 */
#include "parameters/MixerParams.h"

#include "support/ParamTableChecks.h"
#include <state/ParamsState.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using namespace quenz;
using namespace quenz::dsp;
using namespace quenz::test;

struct MixerParamsTest : ::testing::Test
{
    qlib::params::ParamHolder root;
    // The mixer takes the root at construction. idsOf on the mixer itself gives its order without
    // adding it to the root.
    MixerParams mixer { root };
};

TEST_F (MixerParamsTest, RegistersItsTwentyFiveParametersInHostOrder)
{
    EXPECT_EQ (mixer.count(), 25);
    // This is host order: the ten reverb parameters and the two send filters, then master filter,
    // limiter, clipper, duck release, master gain and bypass.
    EXPECT_EQ (idsOf (mixer),
               (std::vector<std::string> {
                   "reverb_send_decay",
                   "reverb_send_size",
                   "reverb_mod_amount",
                   "reverb_damp_amount",
                   "reverb_trans_freq",
                   "reverb_send_predelay",
                   "reverb_send_predelay_rhythm",
                   "reverb_send_predelay_sync",
                   "reverb_damp_width",
                   "reverb_level",
                   "send_low_cut",
                   "send_high_cut",
                   "master_filter_lpf_freq_hz",
                   "master_filter_hpf_freq_hz",
                   "master_filter_resonance",
                   "master_limiter_drive",
                   "master_limiter_release",
                   "master_limiter_drive_offset",
                   "master_limiter_knee",
                   "master_limiter_hpf",
                   "master_clipper_ceiling",
                   "master_clipper_gain",
                   "duck_release",
                   "master_gain",
                   "bypass",
               }));
}

TEST_F (MixerParamsTest, GroupsNestAsMixerSendEffectsReverb)
{
    EXPECT_EQ (mixer.getName(), "Mixer");
    EXPECT_EQ (mixer.sendEffects.getName(), "Send Effects");
    EXPECT_EQ (mixer.sendEffects.reverb.getName(), "Reverb");
    // Send effects counts the reverb's ten plus send_low_cut and send_high_cut. That is why its
    // list runs from reverb_send_decay to send_high_cut.
    EXPECT_EQ (mixer.sendEffects.count(), 12);
    EXPECT_EQ (mixer.sendEffects.reverb.count(), 10);
    EXPECT_EQ (idsOf (mixer.sendEffects).front(), "reverb_send_decay");
    EXPECT_EQ (idsOf (mixer.sendEffects).back(), "send_high_cut");
}

TEST_F (MixerParamsTest, ParametersMatchTheirTable)
{
    // Each row gives id, display name, kind, range start and end, skew and default. Bool rows
    // leave range and skew empty. Skews are compared as numbers here and as centres in the next
    // test.
    expectRows (mixer,
                {
                    { "reverb_send_decay", "reverb send decay", Kind::TweakTimeMs, 300.0f, 5000.0f, skewOf (0.6816047f), 1500.0f },
                    { "reverb_send_size", "reverb send size", Kind::Percent, 0.0f, 1.0f, linear(), 0.3f },
                    { "reverb_mod_amount", "reverb send mod", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "reverb_damp_amount", "reverb send damp", Kind::Percent, 0.0f, 1.0f, linear(), 0.25f },
                    { "reverb_trans_freq", "reverb send crossover", Kind::TweakFreq, 400.0f, 4000.0f, skewOf (0.4802008f), 2000.1f },
                    { "reverb_send_predelay", "reverb send predelay time", Kind::TweakTimeMs, 0.0f, 330.0f, linear(), 0.0f },
                    { "reverb_send_predelay_rhythm", "reverb send predelay rhythm", Kind::Plain, -1.0f, 5.0f, linear(), 4.0f },
                    { "reverb_send_predelay_sync", "reverb send predelay sync", Kind::Bool, 0, 0, {}, 0.0f },
                    { "reverb_damp_width", "reverb send width", Kind::Percent, 0.0f, 1.0f, linear(), 1.0f },
                    { "reverb_level", "reverb send level", Kind::MixerGain, -60.0f, 0.0f, linear(), -18.0f },
                    { "send_low_cut", "send low cut", Kind::TweakFreq, 20.0f, 1000.0f, skewOf (0.8414356f), 180.01f },
                    { "send_high_cut", "send high cut", Kind::TweakFreq, 100.0f, 20000.0f, skewOf (0.2950987f), 9000.0f },
                    { "master_filter_lpf_freq_hz", "- master filter lpf cutoff", Kind::Plain, 20.0f, 20000.0f, skewOf (0.2299045f), 20000.0f },
                    { "master_filter_hpf_freq_hz", "- master filter hpf cutoff", Kind::Plain, 20.0f, 20000.0f, skewOf (0.2299045f), 20.0f },
                    { "master_filter_resonance", "- master filter resonance", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f },
                    { "master_limiter_drive", "- master limiter drive", Kind::Gain, -12.0f, 12.0f, linear(), 0.0f },
                    { "master_limiter_release", "master limiter release", Kind::TweakTimeMs, 10.0f, 500.0f, skewOf (0.4090340f), 100.0f },
                    { "master_limiter_drive_offset", "master limiter drive offset", Kind::TweakGain, -24.0f, 24.0f, linear(), 4.0f },
                    { "master_limiter_knee", "master limiter knee", Kind::TweakGain, 0.0f, 24.0f, linear(), 6.0f },
                    { "master_limiter_hpf", "master limiter hpf", Kind::TweakFreq, 10.0f, 500.0f, skewOf (0.3300605f), 100.01f },
                    { "master_clipper_ceiling", "master clipper ceiling", Kind::TweakGain, -12.0f, 12.0f, linear(), -0.1f },
                    { "master_clipper_gain", "- master clipper gain", Kind::TweakGain, -12.0f, 6.0f, linear(), 0.0f },
                    { "duck_release", "duck release", Kind::TweakTimeMs, 1.0f, 1000.0f, skewOf (0.2998515f), 40.0f },
                    { "master_gain", "- master level", Kind::MixerGain, -25.0f, 6.0f, linear(), 0.0f },
                    { "bypass", "bypass", Kind::Bool, 0, 0, {}, 0.0f },
                });
}

TEST_F (MixerParamsTest, StoredSkewsPutTheirCentresAtTheMiddle)
{
    // The same rows again, with each skew given as the plain value that must sit at normalised
    // 0.5. Both tests pass only if each stored skew puts that centre in the middle.
    expectRows (mixer,
                {
                    { "reverb_send_decay", "reverb send decay", Kind::TweakTimeMs, 300.0f, 5000.0f, centredOn (2000.0f), 1500.0f },
                    { "reverb_trans_freq", "reverb send crossover", Kind::TweakFreq, 400.0f, 4000.0f, centredOn (1250.0f), 2000.1f },
                    { "send_low_cut", "send low cut", Kind::TweakFreq, 20.0f, 1000.0f, centredOn (450.0f), 180.01f },
                    { "send_high_cut", "send high cut", Kind::TweakFreq, 100.0f, 20000.0f, centredOn (2000.0f), 9000.0f },
                    { "master_filter_lpf_freq_hz", "- master filter lpf cutoff", Kind::Plain, 20.0f, 20000.0f, centredOn (1000.0f), 20000.0f },
                    { "master_limiter_release", "master limiter release", Kind::TweakTimeMs, 10.0f, 500.0f, centredOn (100.0f), 100.0f },
                    { "master_limiter_hpf", "master limiter hpf", Kind::TweakFreq, 10.0f, 500.0f, centredOn (70.0f), 100.01f },
                    { "duck_release", "duck release", Kind::TweakTimeMs, 1.0f, 1000.0f, centredOn (100.0f), 40.0f },
                });
}

TEST_F (MixerParamsTest, MasterFilterIsCentredOnOneKilohertz)
{
    const auto& filter = mixer.masterEffects.filter;
    EXPECT_EQ (filter.cutoffCentreHz, 1000.0f);
    // The lpf cutoff's skew puts cutoffCentreHz exactly in the middle of its control.
    EXPECT_NEAR (filter.lpfFreqHz->convertTo0to1 (1000.0f), 0.5f, 1.0e-5f);

    // Q from resonance: 0.5 to 2.5 with 1/sqrt(2) in the middle.
    EXPECT_NEAR (filter.qRange.skew, 0.30566519f, 1.0e-6f);
    // Q runs from 0.5 at resonance 0 to 2.5 at resonance 1. The skew makes the middle 1/sqrt(2)
    // instead of the linear midpoint 1.5.
    EXPECT_NEAR (filter.qRange.convertFrom0to1 (0.5f), 0.70710678f, 1.0e-5f);
    EXPECT_FLOAT_EQ (filter.qRange.convertFrom0to1 (0.0f), 0.5f);
    EXPECT_FLOAT_EQ (filter.qRange.convertFrom0to1 (1.0f), 2.5f);
}

TEST_F (MixerParamsTest, AuxiliaryBusesShareTheMasterLimiterAndClipper)
{
    // Pointer equality: the auxiliary buses hold no limiter or clipper parameters of their own.
    EXPECT_EQ (mixer.auxLimiterParams, &mixer.masterEffects.limiter);
    EXPECT_EQ (mixer.auxClipperParams, &mixer.masterEffects.clipper);

    // A change made through the master's parameters is what every auxiliary chain reads.
    auto& drive = *mixer.masterEffects.limiter.drive;
    auto& ceiling = *mixer.masterEffects.clipper.ceiling;
    // Plain values go through convertTo0to1 because setValueNotifyingHost takes a normalised
    // value.
    drive.setValueNotifyingHost (drive.convertTo0to1 (6.0f));
    ceiling.setValueNotifyingHost (ceiling.convertTo0to1 (-3.0f));
    // With no offset or modulation, the humanized value read through the auxiliary pointers is the
    // plain value just set: 6 dB and -3 dB.
    EXPECT_FLOAT_EQ (mixer.auxLimiterParams->drive->getHumanizedValue(), 6.0f);
    EXPECT_FLOAT_EQ (mixer.auxClipperParams->ceiling->getHumanizedValue(), -3.0f);
}

TEST_F (MixerParamsTest, ValueTexts)
{
    // MixerGain kinds show their range start as -inf. The rows expect two-digit dB values to drop
    // the decimal (-18dB, 12dB) while smaller ones keep one (-5.5dB, 0.0dB). Tweak frequencies
    // show Hz below 1000 and k with two decimals above, so 180.01 reads 180 Hz and 9000 reads
    // 9.00k. Tweak times switch from ms to seconds, so 1500 reads 1.50 s.
    expectTexts (mixer,
                 {
                     { "reverb_level", -60.0f, "-inf" },
                     { "reverb_level", -18.0f, "-18dB" },
                     { "reverb_level", -5.5f, "-5.5dB" },
                     { "master_gain", -25.0f, "-inf" },
                     { "master_gain", 6.0f, "6.0dB" },
                     { "master_gain", 0.0f, "0.0dB" },
                     { "master_filter_lpf_freq_hz", 1500.0f, "1.5 kHz" }, // Hz and kHz, not the voices' "1.50k"
                     { "master_filter_hpf_freq_hz", 20.0f, "20 Hz" },
                     { "send_low_cut", 180.01f, "180 Hz" },
                     { "send_high_cut", 9000.0f, "9.00k" },
                     { "master_limiter_hpf", 100.01f, "100 Hz" },
                     { "master_clipper_ceiling", -0.1f, "-0.1 dB" },
                     { "master_limiter_drive", 12.0f, "12dB" },
                     { "master_limiter_drive", 0.0f, "0.0dB" },
                     { "reverb_send_predelay", 0.0f, "0 ms" },
                     { "reverb_send_decay", 1500.0f, "1.50 s" },
                     { "reverb_trans_freq", 2000.1f, "2.00k" },
                     { "duck_release", 40.0f, "40 ms" },
                     { "reverb_damp_width", 1.0f, "100%" },
                 });
    // Both Bool defaults of 0 read as false.
    EXPECT_FALSE (mixer.bypass->get());
    EXPECT_FALSE (mixer.sendEffects.reverb.preDelaySync->get());
}

TEST_F (MixerParamsTest, TypedTexts)
{
    // Typed units are honoured: 2.5 s reads as 2500 and 4.5k as 4500. A bare 50 on a percent
    // parameter means 0.5.
    expectParses (mixer,
                  {
                      { "master_gain", -12.0f, "-12dB" },
                      { "reverb_send_decay", 2500.0f, "2.5 s" },
                      { "send_high_cut", 4500.0f, "4.5k" },
                      { "master_filter_lpf_freq_hz", 2000.0f, "2000" },
                      { "master_filter_lpf_freq_hz", 1500.0f, "1.5 kHz" }, // what it shows reads back
                      { "reverb_damp_width", 0.5f, "50" },
                  });
}

// The pre-delay rhythm parameter shows the label of the rhythm its value selects.
TEST_F (MixerParamsTest, PreDelayRhythmTexts)
{
    // Every row fits the rule entry = floor(value) + 1 in the seven-entry table. -1 and -0.5 both
    // select entry 0, 1/32. 4 and 4.99 select entry 5, 1/8. 5 selects entry 6, 1/8 D.
    expectTexts (mixer,
                 {
                     { "reverb_send_predelay_rhythm", 4.0f, "1/8" },
                     { "reverb_send_predelay_rhythm", -1.0f, "1/32" },
                     { "reverb_send_predelay_rhythm", -0.5f, "1/32" },
                     { "reverb_send_predelay_rhythm", 0.0f, "1/16 T" },
                     { "reverb_send_predelay_rhythm", 1.0f, "1/16" },
                     { "reverb_send_predelay_rhythm", 2.0f, "1/16 D" },
                     { "reverb_send_predelay_rhythm", 3.0f, "1/8 T" },
                     { "reverb_send_predelay_rhythm", 4.99f, "1/8" },
                     { "reverb_send_predelay_rhythm", 5.0f, "1/8 D" },
                 });
    // The default 4 selects entry 5.
    EXPECT_EQ (mixer.sendEffects.reverb.preDelayRhythm->getCurrentValueAsText(), "1/8");
}

// Typing a label selects that rhythm. (Every text used to read as 0, so typing "1/8" selected "1/16 T".)
TEST_F (MixerParamsTest, TypingARhythmLabelSelectsThatRhythm)
{
    // Entry i's label must read back as value i - 1, show as that same label, and select entry i
    // again. So typing, showing and indexing agree over the whole table.
    for (std::size_t index = 0; index < preDelayRhythms.size(); ++index)
    {
        // Built from data and size, so exactly the label's own characters are used.
        const auto label = juce::String (preDelayRhythms[index].label.data(), preDelayRhythms[index].label.size());
        const auto value = valueFor (mixer, "reverb_send_predelay_rhythm", label.toRawUTF8());
        EXPECT_EQ (value, static_cast<float> (index) - 1.0f) << label;
        EXPECT_EQ (textFor (mixer, "reverb_send_predelay_rhythm", value), label);
        EXPECT_EQ (getPreDelayRhythmIndex (value), static_cast<int> (index));
    }
    // Spaces around a label are ignored. An unknown word, a rhythm not in the table and empty text
    // all read as 0. That value selects entry 1, 1/16 T, not the range start -1.
    expectParses (mixer,
                  {
                      { "reverb_send_predelay_rhythm", 4.0f, " 1/8 " },
                      { "reverb_send_predelay_rhythm", 0.0f, "eighth" },
                      { "reverb_send_predelay_rhythm", 0.0f, "1/4" },
                      { "reverb_send_predelay_rhythm", 0.0f, "" },
                  });
    EXPECT_EQ (textFor (mixer, "reverb_send_predelay_rhythm", valueFor (mixer, "reverb_send_predelay_rhythm", "xyz")), "1/16 T");
}

TEST (PreDelayRhythms, TableAndIndexRule)
{
    // Seven entries cover the plain range -1 to 5, one for each whole value.
    ASSERT_EQ (preDelayRhythms.size(), 7u);
    EXPECT_EQ (preDelayRhythms[0].name, "Thirty-Second");
    EXPECT_EQ (preDelayRhythms[1].label, "1/16 T");
    EXPECT_EQ (preDelayRhythms[1].beats, 1.0 / 6.0);
    EXPECT_EQ (preDelayRhythms[4].beats, 1.0 / 3.0);
    EXPECT_EQ (preDelayRhythms[5].name, "Eighth");
    EXPECT_EQ (preDelayRhythms[6].beats, 0.75);

    EXPECT_EQ (getPreDelayRhythmIndex (-1.0f), 0);
    EXPECT_EQ (getPreDelayRhythmIndex (4.0f), 5);
    EXPECT_EQ (getPreDelayRhythmIndex (4.99f), 5);
    EXPECT_EQ (getPreDelayRhythmIndex (5.0f), 6);
}

// A value no range can hold still selects a real rhythm, never an index past the table.
TEST (PreDelayRhythms, ValuesOutsideTheRangeSelectAValidEntry)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();
    // NaN selects entry 0 and shows 1/32. Positive infinity and huge values select the last entry,
    // 1/8 D, and negative ones the first.
    EXPECT_EQ (getPreDelayRhythmIndex (nan), 0);
    EXPECT_EQ (getPreDelayRhythmIndex (inf), 6);
    EXPECT_EQ (getPreDelayRhythmIndex (-inf), 0);
    EXPECT_EQ (getPreDelayRhythmIndex (1.0e30f), 6);
    EXPECT_EQ (getPreDelayRhythmIndex (-7.0f), 0);
    EXPECT_EQ (preDelayRhythmToText (nan), "1/32");
    EXPECT_EQ (preDelayRhythmToText (inf), "1/8 D");
}

TEST (MixerParamsOwnership, DestroyingAnUnregisteredMixerGroupFreesEverything)
{
    // Built and destroyed without ever reaching a processor: the groups delete what they own
    // (the address sanitizer build checks for leaks and double deletes).
    qlib::params::ParamHolder root;
    // Declared after root, so the mixer is destroyed before the root when the test ends.
    auto mixer = std::make_unique<MixerParams> (root);
    root.add (*mixer);
    // Adding the mixer puts all 25 of its parameters under the root.
    EXPECT_EQ (root.count(), 25);
    EXPECT_FALSE (mixer->masterGain.isOwner());
    EXPECT_FALSE (mixer->masterEffects.filter.lpfFreqHz.isOwner());
    EXPECT_FALSE (mixer->sendEffects.reverb.level.isOwner());
}
// In the whole tree the global groups come last: humanizer, swing, then the mixer's 25.
TEST (MixerParamsInTheTree, GlobalGroupsTakeTheLastHostIndices)
{
    // A full parameter state built on its own, whose ids come in host order.
    const quenz::state::ParamsState tree;
    const auto ids = idsOf (tree);
    const auto indexOf = [&ids] (const char* id) { return static_cast<int> (std::find (ids.begin(), ids.end(), id) - ids.begin()); };
    const int total = static_cast<int> (ids.size());
    ASSERT_EQ (tree.count(), total);

    // Counting back from the end: 25 mixer, 2 swing and 4 humanizer parameters put humanize 31
    // from the end and velocity_mode 25 + 2 + 4 + 2 = 33 from the end.
    EXPECT_EQ (indexOf ("velocity_mode"), total - 33);
    EXPECT_EQ (indexOf ("velocity_low_trigger"), total - 32);
    EXPECT_EQ (indexOf ("humanize"), total - 31);
    EXPECT_EQ (indexOf ("humanize_params_x"), total - 28);
    EXPECT_EQ (indexOf ("swing_amount"), total - 27);
    EXPECT_EQ (indexOf ("swing_rhythm"), total - 26);
    EXPECT_EQ (indexOf ("reverb_send_decay"), total - 25);
    EXPECT_EQ (indexOf ("bypass"), total - 1);
    // The last 25 host ids are exactly the mixer's own list, in the mixer's order.
    EXPECT_EQ (std::vector<std::string> (ids.end() - 25, ids.end()), idsOf (tree.mixer));

    // The host sees 1041 parameters, the mixer's at 1016 to 1040.
    ASSERT_EQ (total, 1041);
    {
        // The 1008 voice parameters put velocity_mode at 1008. 1008 + 2 + 4 + 2 = 1016 is where
        // the mixer starts, and master_filter_lpf_freq_hz, its thirteenth id, sits at 1016 + 12 =
        // 1028. Since 1016 + 25 = 1041, nothing follows the mixer.
        EXPECT_EQ (indexOf ("velocity_mode"), 1008);
        EXPECT_EQ (indexOf ("swing_rhythm"), 1015);
        EXPECT_EQ (indexOf ("reverb_send_decay"), 1016);
        EXPECT_EQ (indexOf ("master_filter_lpf_freq_hz"), 1028);
        EXPECT_EQ (indexOf ("bypass"), 1040);
    }

    // No identifier is used twice anywhere in the tree.
    auto sorted = ids;
    // Sorting brings equal identifiers next to each other, so adjacent_find reaching the end means
    // every id is distinct.
    std::sort (sorted.begin(), sorted.end());
    EXPECT_EQ (std::adjacent_find (sorted.begin(), sorted.end()), sorted.end());
}
} // namespace
