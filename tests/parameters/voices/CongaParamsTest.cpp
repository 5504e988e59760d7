/*
 * Checks the parameter tables of the two conga voice groups, low and high, which are registered
 * together on one ParamHolder. congaRows builds the expected rows for one group and appends the
 * shared mixer rows. Each table test then attaches that group's id and name prefix and compares
 * the result in host order. Further tests pin the group sizes, the host indices of selected
 * parameters, the fixed NormalisableRange members, single skews and texts, and which members still
 * own their parameter objects. The fixture adds low before high, so every host position of the
 * high group comes after all 52 low entries.
 */
#include "parameters/voices/CongaParams.h"
#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using namespace quenz::test;
using quenz::dsp::CongaParams;

// Builds the expected rows for either conga group; the two groups differ here only in the tone
// default and its text, so those are the arguments. Each name fragment starts with a space, ready
// to follow the group name. The 27 voice rows come first and the mixer rows follow, so the mixer
// block starts at offset 27.
std::vector<Row> congaRows (float toneDefault, const char* toneText)
{
    // Row fields run id, name fragment, kind, start, end, skew rule, default and default text. A
    // centredOn(x) row expects x at mid-travel, which the later tests confirm for pitch_low (500),
    // pitch_high (2000), res_rfb (400000) and attack (1.0).
    std::vector<Row> rows {
        percentRow ("pitch", " pitch", 0.15f, "15%"),
        percentRow ("decay", " decay", 0.7f, "70%"),
        percentRow ("bite", " slap", 0.0f, "0%"),
        percentRow ("tone", " tone", toneDefault, toneText),
        percentRow ("pulse_cutoff", " pulse cutoff", 0.0f, "0%"),
        { "pulse_rp", " pulse res", Kind::Metric, 1000.0f, 3000.0f, linear(), 2000.0f, std::string ("2.0 k") + ohms },
        { "pitch_low", " pitch low", Kind::TweakFreq, 220.0f, 1000.0f, centredOn (500.0f), 250.01f, "250 Hz" },
        { "pitch_high", " pitch high", Kind::TweakFreq, 1000.0f, 4000.0f, centredOn (2000.0f), 2000.0f, "2.00k" },
        { "res_rfb", " resonator res fb", Kind::Plain, 100000.0f, 850000.0f, centredOn (400000.0f), 850000.0f, std::string ("850 k") + ohms },
        { "attack", " pulse attack", Kind::TweakTimeMs, 0.0f, 5.0f, centredOn (1.0f), 0.0f, "0 ms" },

        percentRow ("exciter_mix", " exciter", 0.3f, "30%"),
        { "exciter_tone", " exciter tone", Kind::TweakFreq, 20.0f, 20000.0f, centredOn (2000.0f), 1100.0f, "1.10k" },
        percentRow ("exciter_drive", " exciter drive", 0.5f, "50%"),
        percentRow ("exciter_depth", " exciter depth", 0.3f, "30%"),
        percentRow ("sat_amount", " drive", 0.05f, "5%"),
        percentRow ("sat_saturation", " saturation", 0.0f, "0%"),
        { "sat_bassboost", " saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), 0.0f, "0.0 dB" },
        { "sat_bias", " saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), 0.01f, "1%" },
        percentRow ("compressor_amount", " compression", 0.4f, "40%"),
        { "compressor_speed", " compression env", Kind::TweakTimeMs, 1.0f, 100.0f, centredOn (25.0f), 18.0f, "18 ms" },
        { "compressor_ratio", " compression ratio", Kind::TweakRatio, 1.0f, 20.0f, centredOn (4.0f), 4.5f, "4.5 : 1" },
        percentRow ("transients_trans", " transient shaper transients", 0.0f, "0%"),
        percentRow ("transients_pump", " transient shaper pump", 0.0f, "0%"),
        percentRow ("transients_speed", " transient shaper env", 0.0f, "0%"),
        { "filter_lpf_freq_hz", " filter hi-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20000.0f, "20.00k" },
        { "filter_hpf_freq_hz", " filter lo-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20.0f, "20 Hz" },
        percentRow ("filter_resonance", " filter resonance", 0.5f, "50%"),
    };
    // Every voice group's rows end with the same mixer block, 25 parameters long according to the
    // count checks below.
    const auto mixer = mixerRows();
    rows.insert (rows.end(), mixer.begin(), mixer.end());
    return rows;
}

// Host index expected for the group's first parameter; hostIndexOf measures from it. The high
// value is 52 above the low one, which is the size of the low group, so the two groups sit back to
// back.
constexpr int congaLowFirstIndex = 689;
constexpr int congaHighFirstIndex = 741;

// Both conga groups share one holder, so the tests can check their order within it as well as each
// group alone.
struct CongaParamsTest : ::testing::Test
{
    qlib::params::ParamHolder voices;
    CongaParams<0> congaLow { voices };
    CongaParams<2> congaHigh { voices };

    // Low is added before high, which is why the flat list below has the last low mixer parameter
    // at position 51 and the first high parameter at 52.
    CongaParamsTest() { voices.add (congaLow, congaHigh); }
};

TEST_F (CongaParamsTest, CongaLowTableInHostOrder)
{
    // Low group: tone default 0.3, ids prefixed cong_low_ and names led by conga low.
    expectTable (congaLow, withPrefix (congaRows (0.3f, "30%"), "cong_low_", "conga low"));
}

TEST_F (CongaParamsTest, CongaHighTableInHostOrder)
{
    // High group: the same rows with a tone default of 0.55, ids prefixed cong_hi_ and names led
    // by conga high.
    expectTable (congaHigh, withPrefix (congaRows (0.55f, "55%"), "cong_hi_", "conga high"));
}

TEST_F (CongaParamsTest, CountsAndPlacesOfTheReorderedParameters)
{
    // 52 is the 27 voice rows plus the 25 mixer rows.
    EXPECT_EQ (congaLow.count(), 52);
    EXPECT_EQ (congaHigh.count(), 52);
    EXPECT_EQ (congaHigh.mixerParams.count(), 25);

    // Offsets are the rows' positions in congaRows. res_rfb is the ninth row (offset 8).
    // sat_amount follows the four exciter rows at 14, compressor_amount follows the four
    // saturation rows at 18, transients_trans follows the three compressor rows at 21, and
    // mixer_gain starts the mixer block at 27.
    const auto expectLayout = [] (const qlib::params::ParamHolder& group, const juce::String& prefix, int first) {
        EXPECT_EQ (hostIndexOf (group, first, prefix + "res_rfb"), first + 8);
        EXPECT_EQ (hostIndexOf (group, first, prefix + "attack"), first + 9);
        EXPECT_EQ (hostIndexOf (group, first, prefix + "sat_amount"), first + 14);
        EXPECT_EQ (hostIndexOf (group, first, prefix + "compressor_amount"), first + 18);
        EXPECT_EQ (hostIndexOf (group, first, prefix + "transients_trans"), first + 21);
        EXPECT_EQ (hostIndexOf (group, first, prefix + "mixer_gain"), first + 27);
    };
    expectLayout (congaLow, "cong_low_", congaLowFirstIndex);
    expectLayout (congaHigh, "cong_hi_", congaHighFirstIndex);
    // The same offsets as absolute numbers: 689 + 8 = 697 and 689 + 9 = 698.
    EXPECT_EQ (hostIndexOf (congaLow, congaLowFirstIndex, "cong_low_res_rfb"), 697);
    EXPECT_EQ (hostIndexOf (congaLow, congaLowFirstIndex, "cong_low_attack"), 698);
    // For the high group: 741 + 18 = 759 and 741 + 21 = 762.
    EXPECT_EQ (hostIndexOf (congaHigh, congaHighFirstIndex, "cong_hi_compressor_amount"), 759);
    EXPECT_EQ (hostIndexOf (congaHigh, congaHighFirstIndex, "cong_hi_transients_trans"), 762);

    // Flattens the holder in registration order, giving 52 + 52 = 104 entries.
    const auto all = parametersOf (voices);
    ASSERT_EQ (all.size(), 104u);
    // Index 51 is the low group's last entry, the final mixer parameter; index 52 starts the high
    // group with its first row.
    EXPECT_EQ (all[51]->paramID, "cong_low_mixer_dkCrash");
    EXPECT_EQ (all[52]->paramID, "cong_hi_pitch");
}

// These are NormalisableRange members that do not appear in the parameter table. Each must be
// continuous and asymmetric, must have the given skew, and must map 0, 0.5 and 1 to the listed
// start, middle and end.
TEST_F (CongaParamsTest, FixedRangesPutTheirCentreAtMidTravel)
{
    struct Case
    {
        // Held by reference, so each Case reads the member of the group currently being checked.
        const juce::NormalisableRange<float>& range;
        float start, middle, end, skew;
    };
    // The lambda is generic so the same cases run against CongaParams<0> and CongaParams<2>, which
    // are different types.
    const auto check = [] (const auto& params) {
        for (const auto& c : { Case { params.decayRange, 1.8e-5f, 3.05e-5f, 3.16e-5f, 8.2183666f },
                               Case { params.pulseCutoffRange, 1.0e-9f, 3.3e-9f, 1.0e-8f, 0.50805497f },
                               Case { params.toneRange, 5.0e-9f, 1.6e-8f, 5.0e-8f, 0.49202392f } })
        {
            EXPECT_EQ (c.range.interval, 0.0f);
            EXPECT_FALSE (c.range.symmetricSkew);
            // Tolerances are relative: one millionth of the skew, and one hundred-thousandth of
            // the middle value at 0.5. The endpoints must match to float precision.
            EXPECT_NEAR (c.range.skew, c.skew, c.skew * 1.0e-6f);
            EXPECT_FLOAT_EQ (c.range.convertFrom0to1 (0.0f), c.start);
            EXPECT_NEAR (c.range.convertFrom0to1 (0.5f), c.middle, c.middle * 1.0e-5f);
            EXPECT_FLOAT_EQ (c.range.convertFrom0to1 (1.0f), c.end);
        }
    };
    check (congaLow);
    check (congaHigh);
}

TEST_F (CongaParamsTest, MidTravelValuesSkewsAndTexts)
{
    // pitchLow's endpoints are its 220 and 1000 limits, and its skew puts 500 at mid-travel.
    EXPECT_FLOAT_EQ (congaLow.pitchLow->convertFrom0to1 (0.0f), 220.0f);
    EXPECT_NEAR (congaLow.pitchLow->convertFrom0to1 (0.5f), 500.0f, 500.0f * 1.0e-5f);
    EXPECT_FLOAT_EQ (congaLow.pitchLow->convertFrom0to1 (1.0f), 1000.0f);
    EXPECT_NEAR (congaLow.pitchHigh->convertFrom0to1 (0.5f), 2000.0f, 2000.0f * 1.0e-5f);
    EXPECT_NEAR (congaLow.resRfb->convertFrom0to1 (0.5f), 400000.0f, 400000.0f * 1.0e-5f);
    EXPECT_NEAR (congaLow.attack->convertFrom0to1 (0.5f), 1.0f, 1.0e-5f);
    // pulseRp is linear, so mid-travel is (1000 + 3000) / 2 = 2000 exactly, and no tolerance is
    // needed.
    EXPECT_FLOAT_EQ (congaLow.pulseRp->convertFrom0to1 (0.5f), 2000.0f);

    // The high group's stored skews are checked absolutely, to within 1e-7.
    EXPECT_NEAR (congaHigh.pitchLow->normalisableRange.skew, 0.67656833f, 1.0e-7f);
    EXPECT_NEAR (congaHigh.pitchHigh->normalisableRange.skew, 0.63092977f, 1.0e-7f);
    EXPECT_NEAR (congaHigh.resRfb->normalisableRange.skew, 0.75647080f, 1.0e-7f);
    EXPECT_NEAR (congaHigh.attack->normalisableRange.skew, 0.43067655f, 1.0e-7f);

    // Typed resistances read metric prefixes; the feedback resistance never shows decimals.
    juce::AudioProcessorParameter& pulseRes = *congaLow.pulseRp;
    // getValueForText, called through the juce::AudioProcessorParameter interface, returns a
    // normalised value, so convertFrom0to1 turns it back into the plain value for the comparison.
    EXPECT_FLOAT_EQ (congaLow.pulseRp->convertFrom0to1 (pulseRes.getValueForText ("1.5k")), 1500.0f);
    juce::AudioProcessorParameter& feedback = *congaHigh.resRfb;
    // Half a unit of tolerance absorbs the rounding that the skewed normalised value introduces on
    // the way back.
    EXPECT_NEAR (congaHigh.resRfb->convertFrom0to1 (feedback.getValueForText ("400 k\xce\xa9")), 400000.0f, 0.5f);
    // Worked case: 123456 is displayed as 123, and the remaining 456 is dropped.
    EXPECT_EQ (feedback.getText (congaHigh.resRfb->convertTo0to1 (123456.0f), 100), juce::String::fromUTF8 ("123 k\xce\xa9"));
}

TEST_F (CongaParamsTest, PitchIsNotMappedOntoItsLimits)
{
    // Unlike the tom's, the conga pitch is not mapped onto its pitch limits; the pitch limits
    // keep their class's own identity mapping.
    EXPECT_FALSE (static_cast<bool> (congaLow.pitch->toFrequency));
    // A parameter without a toFrequency mapping converts to false; res_rfb has no mapping either.
    EXPECT_FALSE (static_cast<bool> (congaHigh.resRfb->toFrequency));
    // ASSERT stops the test here, so the next call never runs on an empty function.
    ASSERT_TRUE (static_cast<bool> (congaLow.pitchLow->toFrequency));
    // Identity mapping: 440 goes in and 440 comes out.
    EXPECT_FLOAT_EQ (congaLow.pitchLow->toFrequency (440.0f), 440.0f);

    // The pulse resistance is a plain metric parameter, not one of the program's float kinds.
    EXPECT_EQ (dynamic_cast<quenz::FloatParameterBase*> (congaLow.pulseRp.get()), nullptr);
}

TEST_F (CongaParamsTest, MembersPointAtTheRegisteredParametersWhichTheGroupOwns)
{
    // Each member must hold the very object the group registered, found by its id.
    EXPECT_EQ (findParameter (congaLow, "cong_low_bite"), congaLow.bite.get());
    EXPECT_EQ (findParameter (congaLow, "cong_low_attack"), congaLow.attack.get());
    // The shared effect-chain parameters live under chainParams; cong_hi_sat_amount is the
    // transistor drive's amount.
    EXPECT_EQ (findParameter (congaHigh, "cong_hi_sat_amount"), congaHigh.chainParams.transistorDrive.amount.get());
    // isOwner false means the member no longer owns its object once it has been registered with
    // the group.
    EXPECT_FALSE (congaLow.pulseRp.isOwner());
    EXPECT_FALSE (congaHigh.chainParams.compressor.amount.isOwner());
    // A derived value on the chain, compared to within 1e-6.
    EXPECT_NEAR (congaHigh.chainParams.transistorDrive.inputGain, 1.2697319f, 1.0e-6f);
    // The chain filter's centre matches the centredOn(4000) used by the filter rows.
    EXPECT_EQ (congaHigh.chainParams.filter.cutoffCentreHz, 4000.0f);
}
} // namespace
