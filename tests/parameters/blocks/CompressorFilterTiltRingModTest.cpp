/*
 * Tests that the compressor, filter, tilt EQ and ring-mod parameter blocks, built once for each
 * voice in a table, register what the host should see. Each test builds a block from a voice's id
 * prefix and display prefix plus its defaults, registers it into a fresh ParamHolder, and has
 * expectTable check every row in registration order: id, name, kind, range, skew, default and
 * default text. Further tests check single points. They confirm that a range's skew puts the given
 * centre at normalised 0.5, and that typed cutoff texts read back as the frequencies they show.
 */
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/CompressorParams.h"
#include "parameters/blocks/FilterParams.h"
#include "parameters/blocks/RingModParams.h"
#include "parameters/blocks/TiltEQParams.h"
#include "support/ParamTableChecks.h"

#include <cmath>

namespace
{
using namespace quenz::test;
using namespace quenz;
using namespace quenz::dsp;
using qlib::params::ParamHolder;

// One voice's compressor defaults, with the texts the host must show for them.
struct CompressorCase
{
    VoiceText voice;
    float amount, speed;
    const char* amountText;
    const char* speedText;
};

// Defaults such as 15.01 and 12.01 must still show "15 ms" and "12 ms", so the row tests the
// rounding of the shown text as well as the stored value.
const CompressorCase compressorCases[] {
    { { "snare_a_", "snare a" }, 0.25f, 15.01f, "25%", "15 ms" },
    { { "snare_b_", "snare b" }, 0.0f, 12.01f, "0%", "12 ms" },
    { { "clap_", "clap" }, 0.1f, 10.0f, "10%", "10 ms" },
    { { "tom_low_", "tom low" }, 0.35f, 14.0f, "35%", "14 ms" },
    { { "tom_high_", "tom high" }, 0.35f, 14.0f, "35%", "14 ms" },
    { { "cong_low_", "conga low" }, 0.4f, 18.0f, "40%", "18 ms" },
    { { "cong_hi_", "conga high" }, 0.4f, 18.0f, "40%", "18 ms" },
    { { "rim_", "rim" }, 0.5f, 20.0f, "50%", "20 ms" },
    { { "block_", "block" }, 0.25f, 12.01f, "25%", "12 ms" },
    { { "tonal_", "tonal" }, 0.3f, 10.0f, "30%", "10 ms" },
};

TEST (BlockCompressor, EveryVoiceSeesAmountSpeedRatio)
{
    for (const auto& c : compressorCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        // Ids gain the block's own "compressor_" infix, while display names only append words such
        // as " compression" to the voice's display prefix.
        const std::string p = std::string (c.voice.idPrefix) + "compressor_";
        const std::string n = c.voice.displayPrefix;

        // The ratio takes no default.
        CompressorParams compressor { { c.voice.idPrefix, c.voice.displayPrefix }, { .amount = c.amount, .speed = c.speed } };
        ParamHolder group;
        compressor.registerParameters (group);

        // The speed skew 0.4891425 is what a 1–100 ms range centred on 25 ms gives: log(0.5) /
        // log((25 − 1) / 99) ≈ −0.6931 / −1.4171. The ratio default 4.5 is the same for every
        // voice.
        expectTable (group,
                     {
                         { p + "amount", n + " compression", Kind::Percent, 0.0f, 1.0f, linear(), c.amount, c.amountText },
                         { p + "speed", n + " compression env", Kind::TweakTimeMs, 1.0f, 100.0f, skewOf (0.4891425f), c.speed, c.speedText },
                         { p + "ratio", n + " compression ratio", Kind::TweakRatio, 1.0f, 20.0f, skewOf (0.3755213f), 4.5f, "4.5 : 1" },
                     });
    }
}

TEST (BlockCompressor, SkewsPutTheirCentresInTheMiddle)
{
    CompressorParams compressor { { "rim_", "rim" }, { .amount = 0.5f, .speed = 20.0f } };
    // With skew 0.4891, normalised 0.5 lands on 25 ms. The ratio's 1–20 range, centred on 4, has
    // skew log(0.5) / log(3 / 19) ≈ 0.3755.
    EXPECT_NEAR (compressor.speed->convertFrom0to1 (0.5f), 25.0f, 1.0e-3f);
    EXPECT_NEAR (compressor.ratio->convertFrom0to1 (0.5f), 4.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (CompressorParams::speedSkew, skewForCentre (1.0f, 100.0f, 25.0f));
    EXPECT_FLOAT_EQ (CompressorParams::ratioSkew, skewForCentre (1.0f, 20.0f, 4.0f));
}

// Every voice that carries a filter block; all of them get the same ranges and defaults.
const VoiceText filterVoices[] {
    { "kick_a_", "kick a" },
    { "kick_b_", "kick b" },
    { "snare_a_", "snare a" },
    { "snare_b_", "snare b" },
    { "clap_", "clap" },
    { "hat_a_", "hat a" },
    { "hat_b_", "hat b" },
    { "hat_open_", "hat op" },
    { "ride_", "ride" },
    { "crash_", "crash" },
    { "tom_low_", "tom low" },
    { "tom_high_", "tom high" },
    { "cong_low_", "conga low" },
    { "cong_hi_", "conga high" },
    { "rim_", "rim" },
    { "block_", "block" },
    { "cowbell_", "cowbell" },
    { "tonal_", "tonal" },
};

TEST (BlockFilter, EveryVoiceSeesHiCutLoCutResonance)
{
    for (const auto& v : filterVoices)
    {
        SCOPED_TRACE (v.displayPrefix);
        const std::string p = std::string (v.idPrefix) + "filter_";
        const std::string n = v.displayPrefix;

        // Built from the factory alone, so the block uses its default cutoff centre of 4000 Hz and
        // its default names and text conversion.
        FilterParams filter { ParamFactory { v.idPrefix, v.displayPrefix } };
        ParamHolder group;
        filter.registerParameters (group);

        // Both cutoffs share a 20 Hz–20 kHz range with skew log(0.5) / log(3980 / 19980) ≈ 0.4296,
        // from the 4000 Hz centre. The hi-cut opens fully at 20 kHz (shown "20.00k") and the
        // lo-cut sits at 20 Hz, so by default neither cuts.
        expectTable (group,
                     {
                         { p + "lpf_freq_hz", n + " filter hi-cut", Kind::Plain, 20.0f, 20000.0f, skewOf (0.4296056f), 20000.0f, "20.00k" },
                         { p + "hpf_freq_hz", n + " filter lo-cut", Kind::Plain, 20.0f, 20000.0f, skewOf (0.4296056f), 20.0f, "20 Hz" },
                         { p + "resonance", n + " filter resonance", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f, "50%" },
                     });
        EXPECT_EQ (filter.cutoffCentreHz, 4000.0f);
        // The cutoffs are plain parameters: no frequency mapping of their own.
        EXPECT_FALSE (static_cast<bool> (filter.lpfFreqHz->toFrequency));
        EXPECT_FALSE (static_cast<bool> (filter.hpfFreqHz->toFrequency));
    }
}

TEST (BlockFilter, CutoffsAreCentredOnTheBlocksCentre)
{
    FilterParams filter { ParamFactory { "kick_a_", "kick a" } };
    EXPECT_NEAR (filter.lpfFreqHz->convertFrom0to1 (0.5f), 4000.0f, 0.05f);
    EXPECT_NEAR (filter.hpfFreqHz->convertFrom0to1 (0.5f), 4000.0f, 0.05f);
    // 20 Hz is the range start and 20 kHz its end, so the normalised defaults are exactly 0 and 1.
    EXPECT_EQ (filter.hpfFreqHz->getDefaultValue(), 0.0f); // lo-cut default at the bottom
    EXPECT_EQ (filter.lpfFreqHz->getDefaultValue(), 1.0f); // hi-cut default at the top
}

TEST (BlockFilter, ResonanceMapsToQThroughQRange)
{
    FilterParams filter { ParamFactory { "hat_a_", "hat a" } };
    const auto& q = filter.qRange;
    EXPECT_EQ (q.start, 0.5f);
    EXPECT_EQ (q.end, 2.5f);
    EXPECT_EQ (q.interval, 0.0f);
    EXPECT_FALSE (q.symmetricSkew);
    // The Q range is skewed so its midpoint is 1/√2 ≈ 0.7071, while its ends stay at 0.5 and 2.5.
    EXPECT_FLOAT_EQ (q.skew, skewForCentre (0.5f, 2.5f, 0.70710678f));

    EXPECT_FLOAT_EQ (q.convertFrom0to1 (0.0f), 0.5f);
    EXPECT_NEAR (q.convertFrom0to1 (0.5f), 0.7071068f, 1.0e-6f);
    EXPECT_FLOAT_EQ (q.convertFrom0to1 (1.0f), 2.5f);
    // The resonance default sits where the filter has no peak: Q = 1/√2.
    EXPECT_NEAR (q.convertFrom0to1 (filter.resonance->getDefaultValue()), 0.7071068f, 1.0e-6f);
}

TEST (BlockFilter, TypedCutoffsReadBackWhatTheyShow)
{
    FilterParams filter { ParamFactory { "kick_a_", "kick a" } };
    const auto& hiCut = *filter.lpfFreqHz;

    // At 4000 Hz the default text conversion shows kilohertz with two decimals and a bare "k".
    EXPECT_EQ (textFor (hiCut, 4000.0f), "4.00k");
    // What the control shows must read back as the same frequency, not as 4 Hz.
    EXPECT_NEAR (valueFor (hiCut, "4.00k"), 4000.0f, 0.05f);
    // The parser takes a "kHz" unit, a bare number as hertz, and "Hz".
    EXPECT_NEAR (valueFor (hiCut, "1.5 kHz"), 1500.0f, 0.05f);
    EXPECT_NEAR (valueFor (hiCut, "2000"), 2000.0f, 0.05f);
    EXPECT_NEAR (valueFor (hiCut, "950 Hz"), 950.0f, 0.05f);
    // Round trip text → value across the range, within 0.1 %. For 20 Hz that allows 0.02 Hz, and
    // at 20 kHz it allows 20 Hz.
    for (const float hz : { 20.0f, 137.0f, 999.0f, 1000.0f, 4000.0f, 12345.0f, 20000.0f })
        EXPECT_NEAR (valueFor (hiCut, textFor (hiCut, hz)), hz, hz * 0.001f) << hz;
}

TEST (BlockFilter, MasterVariantCentresOn1kHzWithItsOwnNames)
{
    // The long constructor takes a cutoff centre, the three display names and a text function, and
    // these replace the defaults used above.
    FilterParams master { ParamFactory { "master_", "" },
                          1000.0f,
                          { "- master filter lpf cutoff", "- master filter hpf cutoff", "- master filter resonance" },
                          &freqToText };
    ParamHolder group;
    master.registerParameters (group);

    // The 1 kHz centre gives skew log(0.5) / log(980 / 19980) ≈ 0.2299. freqToText shows the top
    // as "20.0 kHz" rather than the block default "20.00k".
    expectTable (group,
                 {
                     { "master_filter_lpf_freq_hz", "- master filter lpf cutoff", Kind::Plain, 20.0f, 20000.0f, skewOf (0.2299045f), 20000.0f, "20.0 kHz" },
                     { "master_filter_hpf_freq_hz", "- master filter hpf cutoff", Kind::Plain, 20.0f, 20000.0f, skewOf (0.2299045f), 20.0f, "20 Hz" },
                     { "master_filter_resonance", "- master filter resonance", Kind::Percent, 0.0f, 1.0f, linear(), 0.5f, "50%" },
                 });
    EXPECT_EQ (master.cutoffCentreHz, 1000.0f);
    EXPECT_NEAR (master.lpfFreqHz->convertFrom0to1 (0.5f), 1000.0f, 0.01f);
    // Below 1 kHz freqToText shows whole hertz, so 640.5 reads "640 Hz". Above, it uses kilohertz
    // with "kHz".
    EXPECT_EQ (textFor (*master.lpfFreqHz, 640.5f), "640 Hz");
    EXPECT_EQ (textFor (*master.lpfFreqHz, 1500.0f), "1.5 kHz");
    EXPECT_NEAR (valueFor (*master.lpfFreqHz, "1.5 kHz"), 1500.0f, 0.05f);
    EXPECT_NEAR (master.qRange.convertFrom0to1 (0.5f), 0.7071068f, 1.0e-6f);
}

TEST (BlockFilter, CutoffSkewFollowsTheCentreGivenAtConstruction)
{
    for (const float centre : { 250.0f, 1000.0f, 4000.0f, 9000.0f })
    {
        FilterParams filter { ParamFactory { "x_", "" }, centre, { "x hi", "x lo", "x res" }, &tweakFreqToText };
        // This is the centre-to-skew rule on the 20–20000 range. For centre 250: log(0.5) /
        // log(230 / 19980) ≈ −0.6931 / −4.4645 ≈ 0.1553.
        const float expectedSkew = std::log (0.5f) / std::log ((centre - 20.0f) / 19980.0f);
        // The comparison is exact, so the block must derive the skew by this same float
        // expression, not merely to within rounding.
        EXPECT_EQ (filter.lpfFreqHz->normalisableRange.skew, expectedSkew) << centre;
        EXPECT_EQ (filter.hpfFreqHz->normalisableRange.skew, expectedSkew) << centre;
        // Tolerance is relative: 10 ppm of the centre, so 0.0025 Hz at 250 Hz and 0.09 Hz at 9
        // kHz.
        EXPECT_NEAR (filter.hpfFreqHz->convertFrom0to1 (0.5f), centre, centre * 1.0e-5f);
    }
}

// One voice's tilt EQ defaults (tilt amount and tone frequency) with their expected texts.
struct TiltCase
{
    VoiceText voice;
    float tilt, tone;
    const char* tiltText;
    const char* toneText;
};

// Tone defaults of 500.01 and 4000.01 must still show "500 Hz" and "4.00k".
const TiltCase tiltCases[] {
    { { "kick_a_", "kick a" }, 0.0f, 500.01f, "0%", "500 Hz" },
    { { "kick_b_", "kick b" }, 0.0f, 500.01f, "0%", "500 Hz" },
    { { "hat_a_", "hat a" }, 0.0f, 4000.0f, "0%", "4.00k" },
    { { "hat_b_", "hat b" }, 0.0f, 4000.01f, "0%", "4.00k" },
    { { "hat_open_", "hat op" }, 0.25f, 4000.01f, "25%", "4.00k" },
    { { "ride_", "ride" }, 0.0f, 8000.0f, "0%", "8.00k" },
    { { "crash_", "crash" }, 0.2f, 7000.0f, "20%", "7.00k" },
    { { "cowbell_", "cowbell" }, 0.2f, 4000.0f, "20%", "4.00k" },
};

TEST (BlockTilt, EveryVoiceSeesTiltGainTone)
{
    for (const auto& c : tiltCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        const std::string p = std::string (c.voice.idPrefix) + "tilt_";
        const std::string n = c.voice.displayPrefix;

        // Tone before tilt; the gain takes no default.
        TiltEQParams tilt { { c.voice.idPrefix, c.voice.displayPrefix }, { .tilt = c.tilt, .tone = c.tone } };
        ParamHolder group;
        tilt.registerParameters (group);

        // The tilt amount is bipolar (−1 to 1) but still a percent kind. The gain default is 6 dB
        // on a linear 0–16 dB range. The tone skew log(0.5) / log(900 / 9900) ≈ 0.2891 centres 100
        // Hz–10 kHz on 1 kHz.
        expectTable (group,
                     {
                         { p + "tilt", n + " tilt", Kind::Percent, -1.0f, 1.0f, linear(), c.tilt, c.tiltText },
                         { p + "gain", n + " tilt gain", Kind::TweakGain, 0.0f, 16.0f, linear(), 6.0f, "6.0 dB" },
                         { p + "tone", n + " tilt freq", Kind::TweakFreq, 100.0f, 10000.0f, skewOf (0.2890648f), c.tone, c.toneText },
                     });
    }
}

TEST (BlockTilt, AmountIsBipolarAndToneReadsKilohertz)
{
    TiltEQParams crash { { "crash_", "crash" }, { .tilt = 0.2f, .tone = 7000.0f } };
    // On the −1 to 1 range a plain tilt of 0.2 normalises to (0.2 + 1) / 2 = 0.6, and a tilt of 0
    // to 0.5.
    EXPECT_FLOAT_EQ (crash.tilt->getDefaultValue(), 0.6f);
    TiltEQParams kick { { "kick_a_", "kick a" }, { .tilt = 0.0f, .tone = 500.01f } };
    EXPECT_FLOAT_EQ (kick.tilt->getDefaultValue(), 0.5f);
    // The block infix and the parameter name are both "tilt", so the id repeats the word.
    EXPECT_EQ (kick.tilt->paramID, "kick_a_tilt_tilt");

    EXPECT_NEAR (kick.tone->convertFrom0to1 (0.5f), 1000.0f, 0.01f);
    EXPECT_FLOAT_EQ (TiltEQParams::toneSkew, skewForCentre (100.0f, 10000.0f, 1000.0f));
    // "2k", with no "Hz", still reads as kilohertz.
    EXPECT_NEAR (valueFor (*kick.tone, "2k"), 2000.0f, 0.05f);
}

// One voice's ring-mod defaults (rate, delay and low cut) with their expected texts.
struct RingModCase
{
    VoiceText voice;
    float rate, delay, lowCut;
    const char* rateText;
    const char* delayText;
    const char* lowCutText;
};

// Delays below 1 ms show two decimals with no leading zero (".50 ms"), and from 1 ms on they show
// one decimal ("1.0 ms"). Defaults such as 0.90001 and 1000.01 must still round to ".90 ms" and
// "1.00k".
const RingModCase ringModCases[] {
    { { "hat_a_", "hat a" }, 25.0f, 0.5f, 250.01f, "25 Hz", ".50 ms", "250 Hz" },
    { { "hat_b_", "hat b" }, 35.0f, 0.5f, 1000.01f, "35 Hz", ".50 ms", "1.00k" },
    { { "hat_open_", "hat op" }, 25.0f, 0.90001f, 1000.01f, "25 Hz", ".90 ms", "1.00k" },
    { { "ride_", "ride" }, 24.0f, 1.0f, 1000.01f, "24 Hz", "1.0 ms", "1.00k" },
    { { "crash_", "crash" }, 25.01f, 0.42001f, 1000.01f, "25 Hz", ".42 ms", "1.00k" },
    { { "cowbell_", "cowbell" }, 25.0f, 1.0f, 1000.01f, "25 Hz", "1.0 ms", "1.00k" },
};

TEST (BlockRingMod, EveryVoiceSeesDelayBeforeLowCut)
{
    for (const auto& c : ringModCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        const std::string p = std::string (c.voice.idPrefix) + "ring_mod_";
        const std::string n = c.voice.displayPrefix;

        RingModParams ringMod { { c.voice.idPrefix, c.voice.displayPrefix }, { .rate = c.rate, .delay = c.delay, .lowCut = c.lowCut } };
        ParamHolder group;
        ringMod.registerParameters (group);

        // Registered ringmod, rate, delay, lowcut, although lowCut is built before delay.
        expectTable (group,
                     {
                         { p + "ringmod", n + " ring mod", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f, "0%" },
                         { p + "rate", n + " ring mod rate", Kind::TweakFreq, 1.0f, 150.0f, linear(), c.rate, c.rateText },
                         { p + "delay", n + " ring mod delay", Kind::TweakTimeMs, 0.1f, 10.0f, skewOf (0.2890648f), c.delay, c.delayText },
                         { p + "lowcut", n + " ring mod low cut", Kind::TweakFreq, 100.0f, 10000.0f, skewOf (0.2890648f), c.lowCut, c.lowCutText },
                     });
    }
}

TEST (BlockRingMod, SkewsPutTheirCentresInTheMiddle)
{
    RingModParams ringMod { { "cowbell_", "cowbell" }, { .rate = 25.0f, .delay = 1.0f, .lowCut = 1000.01f } };
    // Normalised 0.5 maps to the 1 ms delay centre and the 1 kHz low-cut centre.
    EXPECT_NEAR (ringMod.delay->convertFrom0to1 (0.5f), 1.0f, 1.0e-5f);
    EXPECT_NEAR (ringMod.lowCut->convertFrom0to1 (0.5f), 1000.0f, 0.01f);
    EXPECT_FLOAT_EQ (RingModParams::delaySkew, skewForCentre (0.1f, 10.0f, 1.0f));
    EXPECT_FLOAT_EQ (RingModParams::lowCutSkew, skewForCentre (100.0f, 10000.0f, 1000.0f));
    // The block infix "ring_mod_" plus the name "ringmod" makes the mix id.
    EXPECT_EQ (ringMod.ringMod->paramID, "cowbell_ring_mod_ringmod");
}
} // namespace
