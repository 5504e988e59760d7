/*
 * Checks the cowbell voice group's parameter table, host indices, defaults and text parsing, with
 * the group registered alone on a ParamHolder. cowbellRows lists the 28 voice rows in host order
 * and appends the shared mixer rows, and the table test adds the cowbell_ prefix to the ids and
 * the cowbell name to the names. The remaining tests pick out single parameters and chain members.
 * They check host positions, default values, mid-travel values, ownership and how typed text is
 * read back.
 */
#include "parameters/voices/CowbellParams.h"
#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using namespace quenz::test;
using quenz::dsp::CowbellParams;

// Rows are in host order, so each row's position is its offset from cowbellFirstIndex; for
// example, pitch_osc1 is the fourth row, offset 3, host index 907.
std::vector<Row> cowbellRows()
{
    // pitch is bipolar, from -1 to 1, yet it is shown as a percent with 0 as 0%. The oscillator
    // gains use Kind::Gain with the unspaced 0.0dB text, while the tilt and shape gains use
    // Kind::TweakGain with a spaced dB.
    std::vector<Row> rows {
        percentRow ("snappy", " snappy", 0.18f, "18%"),
        { "pitch", " pitch", Kind::Percent, -1.0f, 1.0f, linear(), 0.0f, "0%" },
        { "cutoff", " cutoff", Kind::Freq, 650.0f, 2000.0f, centredOn (1250.0f), 1250.0f, "1.2 kHz" },
        { "pitch_osc1", " pitch osc 1", Kind::TweakFreq, 100.0f, 4000.0f, centredOn (630.0f), 800.0f, "800 Hz" },
        { "pitch_osc2", " pitch osc 2", Kind::TweakFreq, 100.0f, 4000.0f, centredOn (630.0f), 540.0f, "540 Hz" },
        { "gain_osc1", " osc 1", Kind::Gain, -12.0f, 12.0f, linear(), 0.0f, "0.0dB" },
        { "gain_osc2", " osc 2", Kind::Gain, -12.0f, 12.0f, linear(), 0.0f, "0.0dB" },
        { "bpf_q", " balance bpf q", Kind::Plain, 0.5f, 5.0f, centredOn (1.0f), 0.7071f, "0.71" },

        percentRow ("ring_mod_ringmod", " ring mod", 0.0f, "0%"),
        { "ring_mod_rate", " ring mod rate", Kind::TweakFreq, 1.0f, 150.0f, linear(), 25.0f, "25 Hz" },
        { "ring_mod_delay", " ring mod delay", Kind::TweakTimeMs, 0.1f, 10.0f, centredOn (1.0f), 1.0f, "1.0 ms" },
        { "ring_mod_lowcut", " ring mod low cut", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 1000.01f, "1.00k" },
        { "tilt_tilt", " tilt", Kind::Percent, -1.0f, 1.0f, linear(), 0.2f, "20%" },
        { "tilt_gain", " tilt gain", Kind::TweakGain, 0.0f, 16.0f, linear(), 6.0f, "6.0 dB" },
        { "tilt_tone", " tilt freq", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 4000.0f, "4.00k" },
        percentRow ("sat_saturation", " saturation", 0.0f, "0%"),
        { "sat_bassboost", " saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), 0.0f, "0.0 dB" },
        { "sat_bias", " saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), 0.5f, "50%" },
        percentRow ("cymbal_eq_amount", " shape", 0.0f, "0%"),
        { "cymbal_eq_body", " shape body", Kind::TweakGain, -9.0f, 9.0f, linear(), 5.5f, "5.5 dB" },
        { "cymbal_eq_hard", " shape hard", Kind::TweakGain, -9.0f, 9.0f, linear(), -7.0f, "-7.0 dB" },
        { "cymbal_eq_bright", " shape bright", Kind::TweakGain, -9.0f, 9.0f, linear(), 1.5f, "1.5 dB" },
        percentRow ("transients_trans", " transient shaper transients", 0.0f, "0%"),
        percentRow ("transients_pump", " transient shaper pump", 0.5f, "50%"),
        percentRow ("transients_speed", " transient shaper env", 0.5f, "50%"),
        { "filter_lpf_freq_hz", " filter hi-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20000.0f, "20.00k" },
        { "filter_hpf_freq_hz", " filter lo-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20.0f, "20 Hz" },
        percentRow ("filter_resonance", " filter resonance", 0.5f, "50%"),
    };
    // Appending the 25 mixer rows brings the total to 53.
    const auto mixer = mixerRows();
    rows.insert (rows.end(), mixer.begin(), mixer.end());
    return rows;
}

// Host index expected for the cowbell's first parameter, snappy.
constexpr int cowbellFirstIndex = 904;

struct CowbellParamsTest : ::testing::Test
{
    qlib::params::ParamHolder voices;
    CowbellParams cowbell { voices };

    // Adds the single group to the holder, which is the state each test starts from.
    CowbellParamsTest() { voices.add (cowbell); }
};

TEST_F (CowbellParamsTest, TableInHostOrder)
{
    expectTable (cowbell, withPrefix (cowbellRows(), "cowbell_", "cowbell"));
}

TEST_F (CowbellParamsTest, CountsAndPlacesOfTheReorderedParameters)
{
    // 53 = 28 voice rows + 25 mixer rows.
    EXPECT_EQ (cowbell.count(), 53);
    EXPECT_EQ (cowbell.mixerParams.count(), 25);
    // Each index is 904 plus the row's offset: gain_osc1 at offset 5 gives 909, ring_mod_delay at
    // 10 gives 914, sat_bias at 17 gives 921 and mixer_gain at 28 gives 932.
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_snappy"), 904);
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_pitch_osc1"), 907);
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_gain_osc1"), 909);
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_ring_mod_delay"), 914);
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_ring_mod_lowcut"), 915);
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_sat_bias"), 921);
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_cymbal_eq_amount"), 922);
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_transients_trans"), 926);
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_mixer_gain"), 932);
    // The last mixer parameter is at offset 52, so the group spans 904 to 956.
    EXPECT_EQ (hostIndexOf (cowbell, cowbellFirstIndex, "cowbell_mixer_dkCrash"), 956);
}

TEST_F (CowbellParamsTest, DefaultsAndMidTravel)
{
    // 0.7071 as written, not the nearest float to 1/√2.
    EXPECT_EQ (cowbell.bpfQ->getDefaultPlainValue(), 0.7071f);
    EXPECT_NE (cowbell.bpfQ->getDefaultPlainValue(), 0.70710678f);
    // bpf_q's skew puts 1.0 at mid-travel between 0.5 and 5.0.
    EXPECT_NEAR (cowbell.bpfQ->convertFrom0to1 (0.5f), 1.0f, 1.0e-5f);

    // The cutoff default sits at the centre of its range, the bipolar pitch's at 0.
    EXPECT_NEAR (cowbell.cutoff->getDefaultValue(), 0.5f, 1.0e-6f);
    // This is an exact comparison because 0 in a linear -1 to 1 range is exactly 0.5 normalised.
    // The skewed cutoff above only needs to land near 0.5.
    EXPECT_EQ (cowbell.pitch->getDefaultValue(), 0.5f);
    EXPECT_NEAR (cowbell.pitchOsc1->convertFrom0to1 (0.5f), 630.0f, 630.0f * 1.0e-5f);

    // The cowbell chain's filter shares the 4000 centre used by its filter rows.
    EXPECT_EQ (cowbell.chainParams.filter.cutoffCentreHz, 4000.0f);
    // Chain members point at the registered objects, looked up by id.
    EXPECT_EQ (cowbell.chainParams.cymbalEQ.amount.get(), findParameter (cowbell, "cowbell_cymbal_eq_amount"));
    EXPECT_EQ (cowbell.chainParams.ringMod.lowCut.get(), findParameter (cowbell, "cowbell_ring_mod_lowcut"));
    // isOwner false: gain_osc2's object has passed to the group.
    EXPECT_FALSE (cowbell.gainOsc2.isOwner());
}

TEST_F (CowbellParamsTest, TypedTexts)
{
    // Each parse goes through the juce::AudioProcessorParameter interface, and the normalised
    // result is converted back to the plain value.
    juce::AudioProcessorParameter& q = *cowbell.bpfQ;
    EXPECT_FLOAT_EQ (cowbell.bpfQ->convertFrom0to1 (q.getValueForText ("2.5")), 2.5f);
    juce::AudioProcessorParameter& pitch = *cowbell.pitch;
    // Percent text reads -50 as -0.5 in the bipolar range.
    EXPECT_NEAR (cowbell.pitch->convertFrom0to1 (pitch.getValueForText ("-50")), -0.5f, 1.0e-6f);
    juce::AudioProcessorParameter& osc = *cowbell.pitchOsc1;
    // 1.2k reads as 1200, within 0.01.
    EXPECT_NEAR (cowbell.pitchOsc1->convertFrom0to1 (osc.getValueForText ("1.2k")), 1200.0f, 0.01f);
}
} // namespace
