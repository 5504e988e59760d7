/*
 * Tests four parameter blocks (subharmonics, disperser, repitch and cymbal EQ) by building each
 * one for the voices that use it and checking what it registers. Most tests register the block
 * into a fresh ParamHolder and compare every parameter with an expected table of id, display name,
 * kind, range, skew, default and default text. The per-voice defaults and texts come from small
 * case arrays, and the ranges and skews are the same for every voice. Other tests check that each
 * skew constant puts the range midpoint on its chosen centre, and check text and parse behaviour.
 * Repitch is built against the voice holder itself and joins it through voice.add instead of
 * registerParameters.
 */
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/CymbalEQParams.h"
#include "parameters/blocks/DisperserParams.h"
#include "parameters/blocks/RepitchParams.h"
#include "parameters/blocks/SubharmonicsParams.h"
#include "support/ParamTableChecks.h"

#include <array>

namespace
{
using namespace quenz::test;
using namespace quenz;
using namespace quenz::dsp;
using qlib::params::ParamHolder;

struct SubharmonicsCase
{
    VoiceText voice;
    float amount, depth, inHpf, inLpf, outLpf, attack, release;
    // Indexed in the same order as the expected rows: amount, depth, inHpf, inLpf, outLpf, attack,
    // release.
    std::array<const char*, 7> texts; // member order
};

const SubharmonicsCase subharmonicsCases[] {
    { { "kick_a_", "kick a" }, 0.45f, 0.7f, 5.0f, 250.01f, 110.01f, 0.1000001f, 10.0f, { "45%", "70%", "5 Hz", "250 Hz", "110 Hz", ".10 ms", "10 ms" } },
    { { "kick_b_", "kick b" }, 0.31f, 0.6667f, 30.0f, 80.0f, 90.0f, 0.25f, 13.0f, { "31%", "66%", "30 Hz", "80 Hz", "90 Hz", ".25 ms", "13 ms" } },
};

// Each case builds its own block and holder, so the two kicks differ only in their prefixes and
// defaults.
TEST (BlockSubharmonics, BothKicksSeeTheSevenParametersInMemberOrder)
{
    for (const auto& c : subharmonicsCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        // Ids are the voice id prefix plus "sub_", while display names are the display prefix plus
        // " subharmonics ...".
        const std::string p = std::string (c.voice.idPrefix) + "sub_";
        const std::string n = c.voice.displayPrefix;

        SubharmonicsParams sub { { c.voice.idPrefix, c.voice.displayPrefix },
                                 { .amount = c.amount, .depth = c.depth, .inHpf = c.inHpf, .inLpf = c.inLpf, .outLpf = c.outLpf, .attack = c.attack, .release = c.release } };
        ParamHolder group;
        sub.registerParameters (group);

        // One row per parameter in registration order: id, name, kind, start, end, skew, default
        // value and its text.
        expectTable (group,
                     {
                         { p + "amount", n + " subharmonics", Kind::Percent, 0.0f, 1.0f, linear(), c.amount, c.texts[0] },
                         { p + "depth", n + " subharmonics depth", Kind::Percent, 0.0f, 1.0f, linear(), c.depth, c.texts[1] },
                         { p + "inhpf", n + " subharmonics in hpf", Kind::TweakFreq, 5.0f, 50.0f, skewOf (0.7339072f), c.inHpf, c.texts[2] },
                         { p + "inlpf", n + " subharmonics in lpf", Kind::TweakFreq, 20.0f, 500.0f, skewOf (0.3868528f), c.inLpf, c.texts[3] },
                         { p + "outlpf", n + " subharmonics out lpf", Kind::TweakFreq, 20.0f, 500.0f, skewOf (0.3868528f), c.outLpf, c.texts[4] },
                         { p + "attack", n + " subharmonics attack", Kind::TweakTimeMs, 0.01f, 5.0f, skewOf (0.4285336f), c.attack, c.texts[5] },
                         { p + "release", n + " subharmonics release", Kind::TweakTimeMs, 0.1f, 50.0f, skewOf (0.4285336f), c.release, c.texts[6] },
                     });
    }
}

// convertFrom0to1(0.5) gives the plain value at the normalised midpoint. For inHpf, (22.5 - 5) /
// 45 = 0.3889, and log(0.5) / log(0.3889) = 0.7339, which is the skew in the table above.
TEST (BlockSubharmonics, SkewsPutTheirCentresInTheMiddle)
{
    SubharmonicsParams sub { { "kick_a_", "kick a" }, { .amount = 0.45f, .depth = 0.7f, .inHpf = 5.0f, .inLpf = 250.01f, .outLpf = 110.01f, .attack = 0.1000001f, .release = 10.0f } };
    EXPECT_NEAR (sub.inHpf->convertFrom0to1 (0.5f), 22.5f, 1.0e-4f);
    EXPECT_NEAR (sub.inLpf->convertFrom0to1 (0.5f), 100.0f, 1.0e-3f);
    EXPECT_NEAR (sub.outLpf->convertFrom0to1 (0.5f), 100.0f, 1.0e-3f);
    EXPECT_NEAR (sub.attack->convertFrom0to1 (0.5f), 1.0f, 1.0e-5f);
    EXPECT_NEAR (sub.release->convertFrom0to1 (0.5f), 10.0f, 1.0e-4f);
    EXPECT_FLOAT_EQ (SubharmonicsParams::inHpfSkew, skewForCentre (5.0f, 50.0f, 22.5f));
    EXPECT_FLOAT_EQ (SubharmonicsParams::lpfSkew, skewForCentre (20.0f, 500.0f, 100.0f));
    // timeSkew serves both attack and release because each centre sits at the same fraction of its
    // range: (1 - 0.01) / 4.99 and (10 - 0.1) / 49.9 are both about 0.198.
    EXPECT_FLOAT_EQ (SubharmonicsParams::timeSkew, skewForCentre (0.01f, 5.0f, 1.0f));
    EXPECT_FLOAT_EQ (SubharmonicsParams::timeSkew, skewForCentre (0.1f, 50.0f, 10.0f));
}

struct DisperserCase
{
    VoiceText voice;
    float freq, q;
    const char* freqText;
    const char* qText;
};

const DisperserCase disperserCases[] {
    { { "snare_a_", "snare a" }, 350.0f, 0.3f, "350 Hz", "0.300" },
    { { "snare_b_", "snare b" }, 400.01f, 0.35f, "400 Hz", "0.350" },
    { { "clap_", "clap" }, 400.01f, 0.2f, "400 Hz", "0.200" },
    { { "rim_", "rim" }, 400.01f, 0.2f, "400 Hz", "0.200" },
    { { "block_", "block" }, 500.01f, 0.50001f, "500 Hz", "0.500" },
};

// The dispersion amount always starts at 0 ("0%") whatever the case; only freq and q come from the
// case data.
TEST (BlockDisperser, EveryVoiceStartsWithoutDispersion)
{
    for (const auto& c : disperserCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        const std::string p = std::string (c.voice.idPrefix) + "disperser_";
        const std::string n = c.voice.displayPrefix;

        DisperserParams disperser { { c.voice.idPrefix, c.voice.displayPrefix }, { .freq = c.freq, .q = c.q } };
        ParamHolder group;
        disperser.registerParameters (group);

        expectTable (group,
                     {
                         { p + "dispersion", n + " dispersion", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f, "0%" },
                         { p + "freq", n + " dispersion freq", Kind::TweakFreq, 100.0f, 1000.0f, skewOf (0.6309298f), c.freq, c.freqText },
                         { p + "q", n + " dispersion q", Kind::Plain, 0.1f, 2.0f, skewOf (0.2354089f), c.q, c.qText },
                     });
    }
}

// The q range is centred on 0.2, but the block keeps the exact default it was given.
TEST (BlockDisperser, CentresAndQText)
{
    DisperserParams disperser { { "block_", "block" }, { .freq = 500.01f, .q = 0.50001f } };
    EXPECT_NEAR (disperser.freq->convertFrom0to1 (0.5f), 400.0f, 1.0e-3f);
    EXPECT_NEAR (disperser.q->convertFrom0to1 (0.5f), 0.2f, 1.0e-6f);
    EXPECT_FLOAT_EQ (DisperserParams::freqSkew, skewForCentre (100.0f, 1000.0f, 400.0f));
    EXPECT_FLOAT_EQ (DisperserParams::qSkew, skewForCentre (0.1f, 2.0f, 0.2f));
    EXPECT_EQ (disperser.q->getDefaultPlainValue(), 0.50001f); // not 0.5

    // q is a Plain parameter, shown with three decimals and parsed as a plain decimal; unlike the
    // frequency kinds it has no toFrequency mapping.
    EXPECT_EQ (textFor (*disperser.q, 1.234f), "1.234");
    EXPECT_NEAR (valueFor (*disperser.q, "1.25"), 1.25f, 1.0e-6f);
    EXPECT_FALSE (static_cast<bool> (disperser.q->toFrequency));
}

struct RepitchCase
{
    VoiceText voice;
    float repitch;
    const char* text;
};

const RepitchCase repitchCases[] {
    { { "snare_a_", "snare a" }, 0.23f, "0.23" },
    { { "snare_b_", "snare b" }, 0.0f, "0.00" },
    { { "ride_", "ride" }, 0.0f, "0.00" },
};

// RepitchParams takes the voice holder at construction and uses its arena. It still joins the
// voice's list only through the explicit add below, and its own group name is empty.
TEST (BlockRepitch, IsAnUnnamedGroupRegisteredWhereTheVoiceAddsIt)
{
    for (const auto& c : repitchCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        ParamHolder voice;
        RepitchParams repitch { voice, ParamFactory { c.voice.idPrefix, c.voice.displayPrefix }, c.repitch };
        EXPECT_EQ (repitch.getName(), "");
        EXPECT_TRUE (repitch.isOwning());
        EXPECT_EQ (&repitch.getArena(), &voice.getArena());
        EXPECT_FALSE (repitch.repitch.isOwner()); // its own group holds it already

        // After the add, the voice lists a single parameter, whose id is the prefix plus
        // "repitch_repitch".
        voice.add (repitch);
        expectTable (voice,
                     {
                         { std::string (c.voice.idPrefix) + "repitch_repitch", std::string (c.voice.displayPrefix) + " repitch", Kind::Plain, -1.0f, 1.0f, linear(), c.repitch, c.text },
                     });
    }
}

// The range is -1 to 1 and linear, so 0 sits at normalised 0.5; texts carry a sign and two
// decimals.
TEST (BlockRepitch, BipolarWithTwoDecimals)
{
    ParamHolder voice;
    RepitchParams repitch { voice, ParamFactory { "snare_a_", "snare a" }, 0.23f };
    EXPECT_FLOAT_EQ (repitch.repitch->convertTo0to1 (0.0f), 0.5f);
    EXPECT_EQ (textFor (*repitch.repitch, -0.5f), "-0.50");
    EXPECT_NEAR (valueFor (*repitch.repitch, "-0.75"), -0.75f, 1.0e-6f);
}

struct CymbalCase
{
    VoiceText voice;
    float amount, body, hard, bright;
    std::array<const char*, 4> texts;
};

const CymbalCase cymbalCases[] {
    { { "ride_", "ride" }, 0.0f, 3.5f, -7.0f, 5.5f, { "0%", "3.5 dB", "-7.0 dB", "5.5 dB" } },
    { { "crash_", "crash" }, 0.1f, -4.0f, 3.5f, 1.5f, { "10%", "-4.0 dB", "3.5 dB", "1.5 dB" } },
    { { "cowbell_", "cowbell" }, 0.0f, 5.5f, -7.0f, 1.5f, { "0%", "5.5 dB", "-7.0 dB", "1.5 dB" } },
};

// Ids use "cymbal_eq_" but display names use "shape". The three gains are linear over -9 to 9 dB
// and shown with one decimal.
TEST (BlockCymbalEQ, EveryVoiceSeesShapeBodyHardBright)
{
    for (const auto& c : cymbalCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        const std::string p = std::string (c.voice.idPrefix) + "cymbal_eq_";
        const std::string n = c.voice.displayPrefix;

        CymbalEQParams eq { { c.voice.idPrefix, c.voice.displayPrefix }, { .amount = c.amount, .body = c.body, .hard = c.hard, .bright = c.bright } };
        ParamHolder group;
        eq.registerParameters (group);

        expectTable (group,
                     {
                         { p + "amount", n + " shape", Kind::Percent, 0.0f, 1.0f, linear(), c.amount, c.texts[0] },
                         { p + "body", n + " shape body", Kind::TweakGain, -9.0f, 9.0f, linear(), c.body, c.texts[1] },
                         { p + "hard", n + " shape hard", Kind::TweakGain, -9.0f, 9.0f, linear(), c.hard, c.texts[2] },
                         { p + "bright", n + " shape bright", Kind::TweakGain, -9.0f, 9.0f, linear(), c.bright, c.texts[3] },
                     });
    }
}
} // namespace
