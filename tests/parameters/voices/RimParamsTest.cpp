/*
 * Checks the rim voice's parameter group against a table of expected rows and against the host
 * indices its parameters take. A fixture builds one RimParams inside a ParamHolder and adds it
 * there, then each test reads the group: the whole table in order, counts and host positions,
 * which array element holds which parameter, values at mid travel and the skews behind them, and
 * how resistor and capacitor texts print and parse.
 */
#include "parameters/voices/RimParams.h"
#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using namespace quenz::test;
using quenz::dsp::RimParams;

// Rows hold the identifier suffix and the display name with its leading blank, so withPrefix can
// prepend the voice prefix and name; their order is host order, 36 voice rows followed by the
// mixer channel rows. The last two fields are the default and the text a fresh parameter shows,
// e.g. res_fb0 defaults to 500010 and shows "500 k" followed by ohms.
std::vector<Row> rimRows()
{
    std::vector<Row> rows {
        percentRow ("pitch1", " pitch 1", 0.4f, "40%"),
        percentRow ("pitch2", " pitch 2", 0.7f, "70%"),
        percentRow ("decay", " decay", 0.4f, "40%"),
        percentRow ("snappy", " snappy", 0.5f, "50%"),
        { "low_cut", " cutoff", Kind::Freq, 500.0f, 5000.0f, centredOn (1500.0f), 2000.0f, "2.0 kHz" },
        { "res_fb0", " resonator 1 res fb", Kind::Plain, 100000.0f, 1000000.0f, centredOn (330000.0f), 500010.0f, "500 k" + ohms },
        { "res_fb1", " resonator 2 res fb", Kind::Plain, 100000.0f, 1000000.0f, centredOn (330000.0f), 300000.0f, "300 k" + ohms },
        { "res_rg0", " resonator 1 res gain", Kind::Plain, 500.0f, 10000.0f, centredOn (2200.0f), 5000.0f, "5.0 k" + ohms },
        { "res_rg1", " resonator 2 res gain", Kind::Plain, 500.0f, 10000.0f, centredOn (2200.0f), 880.0f, "880 " + ohms },
        { "res_c580", " resonator 1 cap 58", Kind::Metric, 1.0e-9f, 9.0e-9f, centredOn (4.0e-9f), 4.7e-9f, "4.70 nF" },
        { "res_c581", " resonator 2 cap 58", Kind::Metric, 1.0e-9f, 9.0e-9f, centredOn (4.0e-9f), 2.2e-9f, "2.20 nF" },
        { "res_c590", " resonator 1 cap 59", Kind::Metric, 1.0e-9f, 9.0e-9f, centredOn (4.0e-9f), 4.7e-9f, "4.70 nF" },
        { "res_c591", " resonator 2 cap 59", Kind::Metric, 1.0e-9f, 9.0e-9f, centredOn (4.0e-9f), 4.0e-9f, "4.00 nF" },
        { "fb_cut0", " feedback cutoff 1", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 4000.1f, "4.00k" },
        { "fb_cut1", " feedback cutoff 2", Kind::TweakFreq, 100.0f, 10000.0f, centredOn (1000.0f), 4000.1f, "4.00k" },
        { "osc_gain0", " balance res 1", Kind::TweakGain, -12.0f, 12.0f, linear(), 3.0f, "3.0 dB" },
        { "osc_gain1", " balance res 2", Kind::TweakGain, -12.0f, 12.0f, linear(), 3.0f, "3.0 dB" },

        percentRow ("disperser_dispersion", " dispersion", 0.0f, "0%"),
        { "disperser_freq", " dispersion freq", Kind::TweakFreq, 100.0f, 1000.0f, centredOn (400.0f), 400.01f, "400 Hz" },
        { "disperser_q", " dispersion q", Kind::Plain, 0.1f, 2.0f, centredOn (0.2f), 0.2f, "0.200" },
        percentRow ("exciter_mix", " exciter", 0.5f, "50%"),
        { "exciter_tone", " exciter tone", Kind::TweakFreq, 20.0f, 20000.0f, centredOn (2000.0f), 1000.0f, "1.00k" },
        percentRow ("exciter_drive", " exciter drive", 0.5f, "50%"),
        percentRow ("exciter_depth", " exciter depth", 0.33f, "33%"),
        percentRow ("sat_saturation", " saturation", 0.0f, "0%"),
        { "sat_bassboost", " saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), 0.0f, "0.0 dB" },
        { "sat_bias", " saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), 0.75f, "75%" },
        percentRow ("compressor_amount", " compression", 0.5f, "50%"),
        { "compressor_speed", " compression env", Kind::TweakTimeMs, 1.0f, 100.0f, centredOn (25.0f), 20.0f, "20 ms" },
        { "compressor_ratio", " compression ratio", Kind::TweakRatio, 1.0f, 20.0f, centredOn (4.0f), 4.5f, "4.5 : 1" },
        percentRow ("transients_trans", " transient shaper transients", 0.0f, "0%"),
        percentRow ("transients_pump", " transient shaper pump", 0.5f, "50%"),
        percentRow ("transients_speed", " transient shaper env", 0.5f, "50%"),
        { "filter_lpf_freq_hz", " filter hi-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20000.0f, "20.00k" },
        { "filter_hpf_freq_hz", " filter lo-cut", Kind::Plain, 20.0f, 20000.0f, centredOn (4000.0f), 20.0f, "20 Hz" },
        percentRow ("filter_resonance", " filter resonance", 0.5f, "50%"),
    };
    // The mixer channel registers after the voice's own parameters, so its rows go last; after 36
    // voice rows, mixer_gain sits at offset 36, host index 829.
    const auto mixer = mixerRows();
    rows.insert (rows.end(), mixer.begin(), mixer.end());
    return rows;
}

// Host index of the group's first parameter; a parameter's host index is this plus its position in
// registration order.
constexpr int rimFirstIndex = 793;

struct RimParamsTest : ::testing::Test
{
    qlib::params::ParamHolder voices;
    // Declared after voices, so the holder is already built when rim's constructor receives it.
    RimParams rim { voices };

    RimParamsTest() { voices.add (rim); }

    /** The plain value a typed text gives, through the host's interface. */
    static float typed (juce::RangedAudioParameter& parameter, const char* text)
    {
        // Binding to the AudioProcessorParameter base calls getValueForText as a host would; it
        // returns a normalised value, which convertFrom0to1 turns back into a plain value, so the
        // result includes the range's round trip.
        juce::AudioProcessorParameter& hostView = parameter;
        return parameter.convertFrom0to1 (hostView.getValueForText (juce::String::fromUTF8 (text)));
    }
};

TEST_F (RimParamsTest, TableInHostOrder)
{
    expectTable (rim, withPrefix (rimRows(), "rim_", "rim"));
}

TEST_F (RimParamsTest, CountsAndPlacesOfTheReorderedParameters)
{
    // 61 is the 36 voice rows plus the 25 mixer parameters. Worked host indices: rim_snappy is the
    // fourth row, 793 + 3 = 796; rim_disperser_dispersion is row 17, giving 810;
    // rim_mixer_dkRimshot sits 17 past mixer_gain, 829 + 17 = 846; and rim_mixer_dkCrash at 853 =
    // 793 + 60 is the group's last parameter.
    EXPECT_EQ (rim.count(), 61);
    EXPECT_EQ (rim.mixerParams.count(), 25);
    EXPECT_EQ (hostIndexOf (rim, rimFirstIndex, "rim_pitch1"), 793);
    EXPECT_EQ (hostIndexOf (rim, rimFirstIndex, "rim_snappy"), 796);
    EXPECT_EQ (hostIndexOf (rim, rimFirstIndex, "rim_disperser_dispersion"), 810);
    EXPECT_EQ (hostIndexOf (rim, rimFirstIndex, "rim_compressor_amount"), 820);
    EXPECT_EQ (hostIndexOf (rim, rimFirstIndex, "rim_transients_trans"), 823);
    EXPECT_EQ (hostIndexOf (rim, rimFirstIndex, "rim_mixer_gain"), 829);
    EXPECT_EQ (hostIndexOf (rim, rimFirstIndex, "rim_mixer_dkRimshot"), 846);
    EXPECT_EQ (hostIndexOf (rim, rimFirstIndex, "rim_mixer_dkCrash"), 853);
    EXPECT_EQ (findParameter (rim, "rim_mixer_dkRimshot")->getName (100), "rim duck rimshot");
}

TEST_F (RimParamsTest, ElementIBelongsToResonatorI)
{
    // Index i of each per-resonator array must hold the parameter whose identifier ends in digit
    // i, while its display name counts from 1, so i = 0 pairs rim_res_fb0 with "resonator 1".
    for (int i = 0; i < 2; ++i)
    {
        const juce::String digit (i);
        const juce::String number (i + 1);
        EXPECT_EQ (rim.resonatorRfb[(size_t) i]->paramID, "rim_res_fb" + digit);
        EXPECT_EQ (rim.resonatorRg[(size_t) i]->paramID, "rim_res_rg" + digit);
        EXPECT_EQ (rim.resonatorC58[(size_t) i]->paramID, "rim_res_c58" + digit);
        EXPECT_EQ (rim.resonatorC59[(size_t) i]->paramID, "rim_res_c59" + digit);
        EXPECT_EQ (rim.feedbackCutoff[(size_t) i]->paramID, "rim_fb_cut" + digit);
        EXPECT_EQ (rim.oscGain[(size_t) i]->paramID, "rim_osc_gain" + digit);
        EXPECT_TRUE (rim.resonatorRfb[(size_t) i]->getName (100).contains ("resonator " + number));
        EXPECT_TRUE (rim.oscGain[(size_t) i]->getName (100).endsWith ("res " + number));
        EXPECT_FALSE (rim.resonatorC59[(size_t) i].isOwner());
    }
    EXPECT_EQ (rim.cutoff->paramID, "rim_low_cut");
    // Pointer equality shows that the chain's disperser q is the very parameter registered under
    // rim_disperser_q, not a second instance.
    EXPECT_EQ (rim.chainParams.disperser.q.get(), findParameter (rim, "rim_disperser_q"));
}

TEST_F (RimParamsTest, MidTravelValues)
{
    EXPECT_NEAR (rim.resonatorRfb[0]->convertFrom0to1 (0.5f), 330000.0f, 330000.0f * 1.0e-5f);
    EXPECT_NEAR (rim.resonatorRg[0]->convertFrom0to1 (0.5f), 2200.0f, 2200.0f * 1.0e-5f);
    EXPECT_NEAR (rim.resonatorC58[1]->convertFrom0to1 (0.5f), 4.0e-9f, 4.0e-9f * 1.0e-5f);
    EXPECT_NEAR (rim.cutoff->convertFrom0to1 (0.5f), 1500.0f, 1500.0f * 1.0e-5f);
    EXPECT_NEAR (rim.feedbackCutoff[1]->convertFrom0to1 (0.5f), 1000.0f, 1000.0f * 1.0e-5f);

    // The skew that puts centre c at mid travel is log 0.5 / log((c − start) / (end − start)); for
    // the cutoff (1500 − 500) / 4500 = 0.222 gives 0.4608, and for a feedback resistor (330000 −
    // 100000) / 900000 = 0.256 gives 0.5081.
    EXPECT_NEAR (rim.cutoff->normalisableRange.skew, 0.4608454f, 1.0e-7f);
    EXPECT_NEAR (rim.resonatorRfb[1]->normalisableRange.skew, 0.5080550f, 1.0e-7f);
    EXPECT_NEAR (rim.resonatorRg[1]->normalisableRange.skew, 0.4028371f, 1.0e-7f);
    EXPECT_NEAR (rim.resonatorC59[0]->normalisableRange.skew, 0.7066951f, 1.0e-7f);
}

TEST_F (RimParamsTest, CircuitValuesReadMetricPrefixes)
{
    // Each text goes through typed, so it is parsed by the parameter's own text-to-value function;
    // the k, M and n prefixes scale the number whether or not more text follows them. The 1 M case
    // sits at the range end and is allowed an error of 0.5.
    EXPECT_FLOAT_EQ (typed (*rim.resonatorRg[0], "2.2k"), 2200.0f);
    EXPECT_FLOAT_EQ (typed (*rim.resonatorRg[1], "880 \xce\xa9"), 880.0f);
    EXPECT_NEAR (typed (*rim.resonatorRfb[0], "1 M\xce\xa9"), 1000000.0f, 0.5f);
    EXPECT_NEAR (typed (*rim.resonatorC58[0], "4.7n"), 4.7e-9f, 4.7e-9f * 1.0e-5f);
    EXPECT_NEAR (typed (*rim.resonatorC59[1], "2.2 nF"), 2.2e-9f, 2.2e-9f * 1.0e-5f);
}

TEST_F (RimParamsTest, ResistorTextsAcrossTheirRanges)
{
    // getText takes a normalised value, so the plain value is converted first; 100 is the longest
    // text allowed.
    const auto textAt = [] (juce::RangedAudioParameter& parameter, float value) { return parameter.getText (parameter.convertTo0to1 (value), 100); };

    // The gain resistors switch to one decimal only between 1 kΩ and 9.9 kΩ.
    EXPECT_EQ (textAt (*rim.resonatorRg[0], 999.0f), juce::String::fromUTF8 ("999 \xce\xa9"));
    EXPECT_EQ (textAt (*rim.resonatorRg[0], 2200.0f), juce::String::fromUTF8 ("2.2 k\xce\xa9"));
    EXPECT_EQ (textAt (*rim.resonatorRg[0], 10000.0f), juce::String::fromUTF8 ("10 k\xce\xa9"));
    // The feedback resistors drop the decimal above 99 kΩ, which is all of their range.
    EXPECT_EQ (textAt (*rim.resonatorRfb[1], 100000.0f), juce::String::fromUTF8 ("100 k\xce\xa9"));
    EXPECT_EQ (textAt (*rim.resonatorRfb[1], 1000000.0f), juce::String::fromUTF8 ("1 M\xce\xa9"));
    // Capacitors keep two decimals even at the range end, 9.0e-9 showing as 9.00 nF.
    EXPECT_EQ (textAt (*rim.resonatorC58[0], 9.0e-9f), "9.00 nF");
}
} // namespace
