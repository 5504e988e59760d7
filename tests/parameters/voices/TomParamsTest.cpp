/*
 * Checks the two tom voice groups, both registered in one shared ParamHolder. It compares every
 * row with a table built from shared rows plus per-tom defaults, checks where each group starts
 * among the host indices, and checks that member handles reach the registered parameters. It also
 * checks the pitch mapping, which turns the 0-to-1 pitch control into a frequency running linearly
 * from the pitch_low limit to the pitch_high limit, read live with their modulation and humanize
 * offsets.
 */
#include "parameters/voices/TomParams.h"
#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
using namespace quenz::test;
using quenz::dsp::TomParams;

// The pitch mapping captures the structure's address.
static_assert (! std::is_copy_constructible_v<TomParams<0>> && ! std::is_move_constructible_v<TomParams<0>>);
// Construction is checked on the low tom's type and assignment on the high tom's; both must be
// refused so that no group can hold a mapping that reads another object's limits.
static_assert (! std::is_copy_assignable_v<TomParams<2>> && ! std::is_move_assignable_v<TomParams<2>>);

/** The per-tom defaults; everything else is the same for both toms. */
struct TomDefaults
{
    // Each value is paired with the text its parameter must show at that default; these six pairs
    // are the only rows where the two toms differ.
    float rumbleLowCut;
    const char* rumbleLowCutText;
    float rumbleHighCut;
    const char* rumbleHighCutText;
    float rumbleGain;
    const char* rumbleGainText;
    // The default pitch limits: with the pitch control at its 65% default the low tom sounds 65 +
    // 0.65 × (130 − 65) = 107.25 Hz.
    float pitchLow;
    const char* pitchLowText;
    float pitchHigh;
    const char* pitchHighText;
    float makeupGain;
    const char* makeupGainText;
};

// Builds one tom's expected table without its prefix: identifiers are suffixes and names start
// with a space, to be joined by withPrefix.
std::vector<Row> tomRows (const TomDefaults& d)
{
    // Row order is the expected host order: 14 voice rows, then exciter, saturation, compressor,
    // transient shaper and filter, 31 own rows in all.
    std::vector<Row> rows {
        percentRow ("rumble", " rumble", 0.65f, "65%"),
        percentRow ("pitch", " frequency", 0.65f, "65%"),
        { "q", " length", Kind::Plain, 0.1f, 2.0f, centredOn (0.7071068f), 0.3f, "0.30" },
        percentRow ("sustain", " sustain", 0.5f, "50%"),
        { "pulse_cutoff", " pulse cutoff", Kind::Freq, 100.0f, 10000.0f, centredOn (1000.0f), 3800.0f, "3.8 kHz" },
        { "pulse_width", " pulse width", Kind::TweakTimeMs, 0.1f, 10.0f, centredOn (1.0f), 1.8f, "1.8 ms" },
        { "pulse_gain", " pulse gain", Kind::TweakGain, -12.0f, 12.0f, linear(), -4.0f, "-4.0 dB" },
        { "rumble_low_cut", " rumble cutoff 1", Kind::TweakFreq, 50.0f, 5000.0f, centredOn (500.0f), d.rumbleLowCut, d.rumbleLowCutText },
        { "rumble_high_cut", " rumble cutoff 2", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), d.rumbleHighCut, d.rumbleHighCutText },
        { "rumble_gain", " rumble gain", Kind::TweakGain, -24.0f, 24.0f, linear(), d.rumbleGain, d.rumbleGainText },
        { "pitch_low", " pitch low", Kind::TweakFreq, 50.0f, 800.0f, centredOn (200.0f), d.pitchLow, d.pitchLowText },
        { "pitch_high", " pitch high", Kind::TweakFreq, 60.0f, 1000.0f, centredOn (330.0f), d.pitchHigh, d.pitchHighText },
        { "makeup_cutoff", " makeup cutoff", Kind::TweakFreq, 500.0f, 10000.0f, centredOn (2200.0f), 1000.0f, "1.00k" },
        { "makeup_gain", " makeup gain", Kind::TweakGain, -12.0f, 12.0f, linear(), d.makeupGain, d.makeupGainText },

        percentRow ("exciter_mix", " exciter", 0.25f, "25%"),
        { "exciter_tone", " exciter tone", Kind::TweakFreq, 20.0f, 20000.0f, centredOn (2000.0f), 1100.0f, "1.10k" },
        percentRow ("exciter_drive", " exciter drive", 0.5f, "50%"),
        percentRow ("exciter_depth", " exciter depth", 0.35f, "35%"),
        percentRow ("sat_amount", " drive", 0.1f, "10%"),
        percentRow ("sat_saturation", " saturation", 0.4f, "40%"),
        { "sat_bassboost", " saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), 0.0f, "0.0 dB" },
        { "sat_bias", " saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), 0.01f, "1%" },
        percentRow ("compressor_amount", " compression", 0.35f, "35%"),
        { "compressor_speed", " compression env", Kind::TweakTimeMs, 1.0f, 100.0f, centredOn (25.0f), 14.0f, "14 ms" },
        { "compressor_ratio", " compression ratio", Kind::TweakRatio, 1.0f, 20.0f, centredOn (4.0f), 4.5f, "4.5 : 1" },
        percentRow ("transients_trans", " transient shaper transients", 1.0f, "100%"),
        percentRow ("transients_pump", " transient shaper pump", 0.0f, "0%"),
        percentRow ("transients_speed", " transient shaper env", 0.3f, "30%"),
        { "filter_lpf_freq_hz", " filter hi-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20000.0f, "20.00k" },
        { "filter_hpf_freq_hz", " filter lo-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20.0f, "20 Hz" },
        percentRow ("filter_resonance", " filter resonance", 0.5f, "50%"),
    };
    // The mixer channel's 25 rows come last, so the first mixer parameter sits at position 31 and
    // the group has 56.
    const auto mixer = mixerRows();
    rows.insert (rows.end(), mixer.begin(), mixer.end());
    return rows;
}

// The low tom's pitch limits span 65 to 130 Hz and the high tom's 100 to 200 Hz, which give the
// 107.25 and 165 Hz checked at the defaults.
constexpr TomDefaults tomLowDefaults { 154.0f, "154 Hz", 402.0f, "402 Hz", 12.0f, "12.0 dB", 65.0f, "65 Hz", 130.0f, "130 Hz", 0.0f, "0.0 dB" };
constexpr TomDefaults tomHighDefaults { 268.0f, "268 Hz", 723.0f, "723 Hz", 3.0f, "3.0 dB", 100.0f, "100 Hz", 200.0f, "200 Hz", 4.0f, "4.0 dB" };

/** Sets a plain value the way the host or the editor does. */
void set (qlib::params::FloatParameter& parameter, float value)
{
    // The value is in plain units, such as hertz for the pitch limits, not on the 0-to-1 scale.
    parameter = value;
}

// 633 − 577 = 56, one group's count: the high tom starts right after the low tom's last parameter.
constexpr int tomLowFirstIndex = 577;
constexpr int tomHighFirstIndex = 633;

struct TomParamsTest : ::testing::Test
{
    // Declared before the toms, so it is built before their constructors receive it.
    qlib::params::ParamHolder voices;
    TomParams<0> tomLow { voices };
    TomParams<2> tomHigh { voices };

    // Adding the low tom first puts its 56 parameters at positions 0 to 55 of the holder and the
    // high tom's at 56 to 111.
    TomParamsTest() { voices.add (tomLow, tomHigh); }
};

TEST_F (TomParamsTest, TomLowTableInHostOrder)
{
    // withPrefix turns the suffix rows into full ones, so rumble becomes tom_low_rumble, named tom
    // low rumble.
    expectTable (tomLow, withPrefix (tomRows (tomLowDefaults), "tom_low_", "tom low"));
}

TEST_F (TomParamsTest, TomHighTableInHostOrder)
{
    expectTable (tomHigh, withPrefix (tomRows (tomHighDefaults), "tom_high_", "tom high"));
}

TEST_F (TomParamsTest, CountsAndPlacesOfTheReorderedParameters)
{
    EXPECT_EQ (tomLow.count(), 56);
    EXPECT_EQ (tomHigh.count(), 56);
    EXPECT_EQ (tomLow.mixerParams.count(), 25);
    EXPECT_EQ (voices.count(), 112);

    // A host index is the group's first index plus the row's position: pitch_high is row 11, so
    // 577 + 11 = 588.
    EXPECT_EQ (hostIndexOf (tomLow, tomLowFirstIndex, "tom_low_rumble"), 577);
    EXPECT_EQ (hostIndexOf (tomLow, tomLowFirstIndex, "tom_low_pitch_high"), 588);
    EXPECT_EQ (hostIndexOf (tomLow, tomLowFirstIndex, "tom_low_makeup_cutoff"), 589);
    EXPECT_EQ (hostIndexOf (tomLow, tomLowFirstIndex, "tom_low_makeup_gain"), 590);
    EXPECT_EQ (hostIndexOf (tomLow, tomLowFirstIndex, "tom_low_sat_amount"), 595);
    EXPECT_EQ (hostIndexOf (tomLow, tomLowFirstIndex, "tom_low_compressor_amount"), 599);
    EXPECT_EQ (hostIndexOf (tomLow, tomLowFirstIndex, "tom_low_transients_trans"), 602);
    // mixer_gain is row 31, the first after the 31 own rows: 577 + 31 = 608; dkCrash, the last
    // row, gives 633 + 55 = 688 below.
    EXPECT_EQ (hostIndexOf (tomLow, tomLowFirstIndex, "tom_low_mixer_gain"), 608);
    EXPECT_EQ (hostIndexOf (tomHigh, tomHighFirstIndex, "tom_high_rumble"), 633);
    EXPECT_EQ (hostIndexOf (tomHigh, tomHighFirstIndex, "tom_high_mixer_dkCrash"), 688);

    // The two toms follow each other with nothing in between.
    const auto all = parametersOf (voices);
    EXPECT_EQ (all[55]->paramID, "tom_low_mixer_dkCrash");
    EXPECT_EQ (all[56]->paramID, "tom_high_rumble");
}

TEST_F (TomParamsTest, MembersPointAtTheRegisteredParametersWhichTheGroupOwns)
{
    // Chain parameters live on nested members, so tom_high_sat_amount is reached through
    // chainParams.transistorDrive.amount.
    EXPECT_EQ (findParameter (tomLow, "tom_low_makeup_cutoff"), tomLow.makeupCutoff.get());
    EXPECT_EQ (findParameter (tomLow, "tom_low_pitch_low"), tomLow.pitchLow.get());
    EXPECT_EQ (findParameter (tomHigh, "tom_high_sat_amount"), tomHigh.chainParams.transistorDrive.amount.get());
    EXPECT_EQ (findParameter (tomHigh, "tom_high_compressor_ratio"), tomHigh.chainParams.compressor.ratio.get());
    // The handles report that they are not owners, so the parameters they point at are owned
    // elsewhere, by the group as the test name says.
    EXPECT_FALSE (tomLow.pitch.isOwner());
    EXPECT_FALSE (tomLow.pitchHigh.isOwner());
    EXPECT_FALSE (tomHigh.chainParams.filter.resonance.isOwner());
    EXPECT_NEAR (tomLow.chainParams.transistorDrive.inputGain, 1.2697319f, 1.0e-6f);
}

TEST_F (TomParamsTest, PitchMappingAtTheDefaults)
{
    // ASSERT ends the test here, before an unset mapping could be called below.
    ASSERT_TRUE (static_cast<bool> (tomLow.pitch->toFrequency));
    ASSERT_TRUE (static_cast<bool> (tomHigh.pitch->toFrequency));
    EXPECT_NEAR (tomLow.pitch->toFrequency (tomLow.pitch->get()), 107.25f, 1.0e-3f);
    EXPECT_NEAR (tomHigh.pitch->toFrequency (tomHigh.pitch->get()), 165.0f, 1.0e-3f);
    // pitchMapping takes and returns double and gives the same frequencies as toFrequency at the
    // 0.65 default; the text stays a percentage because pitch is a percent row.
    EXPECT_NEAR (tomLow.pitchMapping (0.65), 107.25, 1.0e-3);
    EXPECT_NEAR (tomHigh.pitchMapping (0.65), 165.0, 1.0e-3);

    // The host still sees a percentage, whatever the pitch range.
    EXPECT_EQ (tomLow.pitch->getCurrentValueAsText(), "65%");
}

TEST_F (TomParamsTest, PitchMappingRunsBetweenTheCurrentLimits)
{
    auto& mapping = tomLow.pitch->toFrequency;
    // The mapping is linear between the limits: 0 gives pitch_low (65 Hz) and 1 gives pitch_high
    // (130 Hz).
    EXPECT_NEAR (mapping (0.0f), 65.0f, 1.0e-3f);
    EXPECT_NEAR (mapping (1.0f), 130.0f, 1.0e-3f);

    // Reversed limits: the frequency falls as the control rises.
    set (*tomLow.pitchLow, 800.0f);
    set (*tomLow.pitchHigh, 60.0f);
    // With low 800 and high 60 the middle is 800 + 0.5 × (60 − 800) = 430 Hz; both values lie
    // inside their ranges, 50–800 and 60–1000. The high tom keeps 100 and 200 Hz, so its middle is
    // 150 Hz.
    EXPECT_FLOAT_EQ (mapping (0.5f), 430.0f);
    EXPECT_FLOAT_EQ (mapping (1.0f), 60.0f);
    EXPECT_GT (mapping (0.25f), mapping (0.75f));

    // Each tom reads its own limits.
    EXPECT_NEAR (tomHigh.pitch->toFrequency (0.5f), 150.0f, 1.0e-3f);
}

TEST_F (TomParamsTest, PitchMappingFollowsAChangedLimitAtOnce)
{
    const auto x = tomHigh.pitch->get();
    set (*tomHigh.pitchHigh, 1000.0f);
    // x is the 0.65 default: with the limits 100 and 1000 it now maps to 685 Hz, while the pitch
    // value itself stays put.
    EXPECT_NEAR (tomHigh.pitch->toFrequency (x), 100.0f + 0.65f * 900.0f, 1.0e-3f);
    EXPECT_EQ (tomHigh.pitch->get(), x);
}

TEST_F (TomParamsTest, PitchMappingFollowsModulationAndHumanizeOffsets)
{
    auto& mapping = tomLow.pitch->toFrequency;

    // Host modulation pushing the upper limit past its range end: the range end counts.
    tomLow.pitchHigh->applyMonophonicModulation (0.9);
    // 130 Hz normalises to about 0.24 on pitch_high's skewed range, so adding 0.9 passes 1 and the
    // limit is clamped to the range end, 1000 Hz.
    EXPECT_FLOAT_EQ (mapping (1.0f), 1000.0f);
    tomLow.pitchHigh->applyMonophonicModulation (0.0);

    // A humanize offset moves the lower limit by its normalised amount.
    const auto& lowRange = tomLow.pitchLow->normalisableRange;
    // The expected limit is built the same way: 65 Hz to normalised, plus 0.25, back to hertz.
    const auto shiftedLow = lowRange.convertFrom0to1 (lowRange.convertTo0to1 (65.0f) + 0.25f);
    tomLow.pitchLow->humanizeOffset = 0.25f;
    EXPECT_FLOAT_EQ (mapping (0.0f), shiftedLow);
    EXPECT_GT (shiftedLow, 65.0f);

    // Both offsets add up, and the sum is clamped to the range.
    tomLow.pitchLow->applyMonophonicModulation (-0.5);
    tomLow.pitchLow->humanizeOffset = -0.75f;
    // −0.5 modulation and −0.75 humanize sum to −1.25 below 65 Hz's normalised value, which clamps
    // to 0, the range start of 50 Hz; the middle is then 50 + 0.5 × (130 − 50) = 90 Hz.
    EXPECT_FLOAT_EQ (mapping (0.0f), 50.0f);
    EXPECT_NEAR (mapping (0.5f), 90.0f, 1.0e-3f);
}

TEST_F (TomParamsTest, MidTravelValuesAndTexts)
{
    struct Case
    {
        juce::RangedAudioParameter* parameter;
        float middle;
    };
    // On a range skewed by centredOn, half the travel must give the centre value; the tolerance is
    // relative, 1e-5 of that centre.
    for (const auto& c : { Case { tomLow.pitchLow.get(), 200.0f },
                           Case { tomLow.pitchHigh.get(), 330.0f },
                           Case { tomLow.makeupCutoff.get(), 2200.0f },
                           Case { tomLow.rumbleLowCut.get(), 500.0f },
                           Case { tomLow.rumbleHighCut.get(), 1000.0f },
                           Case { tomLow.pulseCutoff.get(), 1000.0f },
                           Case { tomLow.pulseWidth.get(), 1.0f },
                           Case { tomLow.q.get(), 0.7071068f } })
        EXPECT_NEAR (c.parameter->convertFrom0to1 (0.5f), c.middle, c.middle * 1.0e-5f) << c.parameter->paramID;

    // The skew follows from the centre as ln 0.5 / ln((centre − start) / (end − start)): for q,
    // (0.7071068 − 0.1) / 1.9 ≈ 0.3195 gives 0.6075, and for pitch_low, (200 − 50) / 750 = 0.2
    // gives 0.4307.
    EXPECT_NEAR (tomLow.q->normalisableRange.skew, 0.6075418f, 1.0e-7f);
    EXPECT_NEAR (tomLow.pitchLow->normalisableRange.skew, 0.4306765f, 1.0e-7f);
    EXPECT_NEAR (tomLow.pitchHigh->normalisableRange.skew, 0.5556477f, 1.0e-7f);
    EXPECT_NEAR (tomLow.makeupCutoff->normalisableRange.skew, 0.4028371f, 1.0e-7f);

    // length reads a plain number: typing 1.5 gives 1.5.
    juce::AudioProcessorParameter& hostView = *tomLow.q;
    // Goes through the host interface: the text is parsed to a 0-to-1 value, then set; since
    // length is Plain, 1.5 is read as 1.5 with no unit scaling.
    hostView.setValueNotifyingHost (hostView.getValueForText ("1.5"));
    EXPECT_FLOAT_EQ (tomLow.q->get(), 1.5f);
    EXPECT_EQ (tomLow.q->getCurrentValueAsText(), "1.50");
}
} // namespace
