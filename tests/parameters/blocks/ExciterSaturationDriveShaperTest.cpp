/*
 * Tests the exciter, saturation, transient shaper and transistor drive parameter blocks, each
 * built from a voice's prefixes and a struct of defaults. A table test per block registers the
 * block into a fresh ParamHolder and has expectTable check each row in order. Saturation and the
 * transient shaper share one group, so their order across blocks is checked as well. Other tests
 * check single points: the exciter tone centre, ownership passing to the group on registration,
 * the bias percent texts, and the drive's fixed input gain.
 */
#include "parameters/ParameterRanges.h"
#include "parameters/blocks/ExciterParams.h"
#include "parameters/blocks/SaturationParams.h"
#include "parameters/blocks/TransientShaperParams.h"
#include "parameters/blocks/TransistorDriveParams.h"
#include "support/ParamTableChecks.h"

#include <array>
#include <cmath>

namespace
{
using namespace quenz::test;
using namespace quenz;
using namespace quenz::dsp;
using qlib::params::ParamHolder;

struct ExciterCase
{
    VoiceText voice;
    float mix, tone, drive, depth;
    // Expected texts in member order, one for each default above.
    std::array<const char*, 4> texts; // mix, tone, drive, depth
};

// Defaults like 0.10001 and 0.2700001 must still show "10%" and "27%".
const ExciterCase exciterCases[] {
    { { "kick_a_", "kick a" }, 0.4f, 550.01f, 0.5f, 0.33f, { "40%", "550 Hz", "50%", "33%" } },
    { { "kick_b_", "kick b" }, 0.17f, 550.01f, 0.5f, 0.33f, { "17%", "550 Hz", "50%", "33%" } },
    { { "snare_a_", "snare a" }, 0.02f, 1000.0f, 0.5f, 0.5f, { "2%", "1.00k", "50%", "50%" } },
    { { "snare_b_", "snare b" }, 0.25f, 1100.0f, 0.5f, 0.33f, { "25%", "1.10k", "50%", "33%" } },
    { { "clap_", "clap" }, 0.25f, 1200.0f, 0.5f, 0.33f, { "25%", "1.20k", "50%", "33%" } },
    { { "hat_a_", "hat a" }, 0.15f, 2500.0f, 0.65f, 0.3f, { "15%", "2.50k", "65%", "30%" } },
    { { "hat_b_", "hat b" }, 0.10001f, 5000.0f, 0.5f, 0.2700001f, { "10%", "5.00k", "50%", "27%" } },
    { { "hat_open_", "hat op" }, 0.10001f, 5000.0f, 0.5f, 0.2700001f, { "10%", "5.00k", "50%", "27%" } },
    { { "tom_low_", "tom low" }, 0.25f, 1100.0f, 0.5f, 0.35f, { "25%", "1.10k", "50%", "35%" } },
    { { "tom_high_", "tom high" }, 0.25f, 1100.0f, 0.5f, 0.35f, { "25%", "1.10k", "50%", "35%" } },
    { { "cong_low_", "conga low" }, 0.3f, 1100.0f, 0.5f, 0.3f, { "30%", "1.10k", "50%", "30%" } },
    { { "cong_hi_", "conga high" }, 0.3f, 1100.0f, 0.5f, 0.3f, { "30%", "1.10k", "50%", "30%" } },
    { { "rim_", "rim" }, 0.5f, 1000.0f, 0.5f, 0.33f, { "50%", "1.00k", "50%", "33%" } },
    { { "block_", "block" }, 0.25f, 800.0f, 0.5f, 0.3f, { "25%", "800 Hz", "50%", "30%" } },
    { { "tonal_", "tonal" }, 0.1f, 1100.0f, 0.5f, 0.5f, { "10%", "1.10k", "50%", "50%" } },
};

TEST (BlockExciter, EveryVoiceSeesItsParametersInMemberOrder)
{
    for (const auto& c : exciterCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        const std::string p = std::string (c.voice.idPrefix) + "exciter_";
        const std::string n = c.voice.displayPrefix;

        ExciterParams exciter { { c.voice.idPrefix, c.voice.displayPrefix }, { .mix = c.mix, .tone = c.tone, .drive = c.drive, .depth = c.depth } };
        ParamHolder group;
        exciter.registerParameters (group);

        // The tone skew log(0.5) / log(1980 / 19980) ≈ 0.2999 centres the 20 Hz–20 kHz range on 2
        // kHz.
        expectTable (group,
                     {
                         { p + "mix", n + " exciter", Kind::Percent, 0.0f, 1.0f, linear(), c.mix, c.texts[0] },
                         { p + "tone", n + " exciter tone", Kind::TweakFreq, 20.0f, 20000.0f, skewOf (0.2998515f), c.tone, c.texts[1] },
                         { p + "drive", n + " exciter drive", Kind::Percent, 0.0f, 1.0f, linear(), c.drive, c.texts[2] },
                         { p + "depth", n + " exciter depth", Kind::Percent, 0.0f, 1.0f, linear(), c.depth, c.texts[3] },
                     });
    }
}

TEST (BlockExciter, ToneIsCentredOn2kHz)
{
    ExciterParams exciter { { "kick_a_", "kick a" }, { .mix = 0.4f, .tone = 550.01f, .drive = 0.5f, .depth = 0.33f } };
    EXPECT_NEAR (exciter.tone->convertFrom0to1 (0.5f), 2000.0f, 0.05f);
    // The skew moves only the middle; both range ends map exactly.
    EXPECT_EQ (exciter.tone->convertFrom0to1 (0.0f), 20.0f);
    EXPECT_EQ (exciter.tone->convertFrom0to1 (1.0f), 20000.0f);
    EXPECT_FLOAT_EQ (ExciterParams::toneSkew, skewForCentre (20.0f, 20000.0f, 2000.0f));
    // The tone is a frequency: it maps to itself for the editor's note display.
    EXPECT_EQ (exciter.tone->toFrequency (1234.0f), 1234.0f);
}

TEST (BlockExciter, MembersOwnTheirParametersUntilRegistered)
{
    ExciterParams exciter { { "clap_", "clap" }, { .mix = 0.25f, .tone = 1200.0f, .drive = 0.5f, .depth = 0.33f } };
    EXPECT_TRUE (exciter.mix.isOwner());
    EXPECT_TRUE (exciter.depth.isOwner());

    auto* mix = exciter.mix.get();
    ParamHolder group;
    // Registering moves ownership of every member's parameter into the group.
    exciter.registerParameters (group);
    EXPECT_FALSE (exciter.mix.isOwner());
    EXPECT_FALSE (exciter.depth.isOwner());
    // All four parameters land in the group.
    EXPECT_EQ (exciter.mix.get(), mix); // the member keeps referring to the registered parameter
    EXPECT_EQ (group.count(), 4);
}

struct SaturationCase
{
    VoiceText voice;
    float saturation, bassboost, bias;
    float trans, pump, speed;
    // Expected texts, in the registration order of the two blocks.
    std::array<const char*, 6> texts; // saturation, bassboost, bias, trans, pump, speed
};

// A bass boost of 7.00001 must show "7.0 dB".
const SaturationCase saturationCases[] {
    { { "kick_a_", "kick a" }, 0.2f, 6.0f, 0.01f, 0.5f, 0.5f, 0.25f, { "20%", "6.0 dB", "1%", "50%", "50%", "25%" } },
    { { "kick_b_", "kick b" }, 0.0f, 7.00001f, 0.66f, 0.5f, 0.5f, 0.0f, { "0%", "7.0 dB", "66%", "50%", "50%", "0%" } },
    { { "snare_a_", "snare a" }, 0.05f, 0.0f, 0.01f, 0.3f, 0.8f, 0.15f, { "5%", "0.0 dB", "1%", "30%", "80%", "15%" } },
    { { "snare_b_", "snare b" }, 0.5f, 0.0f, 1.0f, 0.4f, 0.6f, 0.6f, { "50%", "0.0 dB", "100%", "40%", "60%", "60%" } },
    { { "clap_", "clap" }, 0.0f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, { "0%", "0.0 dB", "100%", "50%", "50%", "50%" } },
    { { "hat_a_", "hat a" }, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.0f, { "0%", "0.0 dB", "50%", "50%", "50%", "0%" } },
    { { "hat_b_", "hat b" }, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f, { "0%", "0.0 dB", "50%", "50%", "50%", "50%" } },
    { { "hat_open_", "hat op" }, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, { "0%", "0.0 dB", "50%", "0%", "50%", "50%" } },
    { { "ride_", "ride" }, 0.0f, 0.0f, 0.01f, 0.0f, 0.5f, 0.5f, { "0%", "0.0 dB", "1%", "0%", "50%", "50%" } },
    { { "crash_", "crash" }, 0.4f, 0.0f, 0.01f, 0.62f, 0.89f, 0.93f, { "40%", "0.0 dB", "1%", "62%", "89%", "93%" } },
    { { "tom_low_", "tom low" }, 0.4f, 0.0f, 0.01f, 1.0f, 0.0f, 0.3f, { "40%", "0.0 dB", "1%", "100%", "0%", "30%" } },
    { { "tom_high_", "tom high" }, 0.4f, 0.0f, 0.01f, 1.0f, 0.0f, 0.3f, { "40%", "0.0 dB", "1%", "100%", "0%", "30%" } },
    { { "cong_low_", "conga low" }, 0.0f, 0.0f, 0.01f, 0.0f, 0.0f, 0.0f, { "0%", "0.0 dB", "1%", "0%", "0%", "0%" } },
    { { "cong_hi_", "conga high" }, 0.0f, 0.0f, 0.01f, 0.0f, 0.0f, 0.0f, { "0%", "0.0 dB", "1%", "0%", "0%", "0%" } },
    { { "rim_", "rim" }, 0.0f, 0.0f, 0.75f, 0.0f, 0.5f, 0.5f, { "0%", "0.0 dB", "75%", "0%", "50%", "50%" } },
    { { "block_", "block" }, 0.0f, 0.0f, 0.01f, 1.0f, 0.5f, 0.5f, { "0%", "0.0 dB", "1%", "100%", "50%", "50%" } },
    { { "cowbell_", "cowbell" }, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, { "0%", "0.0 dB", "50%", "0%", "50%", "50%" } },
    { { "tonal_", "tonal" }, 0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f, { "0%", "0.0 dB", "100%", "0%", "50%", "50%" } },
};

TEST (BlockSaturation, EveryVoiceSeesSaturationThenTransientShaper)
{
    for (const auto& c : saturationCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        const std::string sat = std::string (c.voice.idPrefix) + "sat_";
        const std::string tr = std::string (c.voice.idPrefix) + "transients_";
        const std::string n = c.voice.displayPrefix;

        // One factory serves both blocks, yet their ids get different infixes, "sat_" and
        // "transients_".
        const ParamFactory voice { c.voice.idPrefix, c.voice.displayPrefix };
        SaturationParams saturation { voice, { .saturation = c.saturation, .bassboost = c.bassboost, .bias = c.bias } };
        TransientShaperParams shaper { voice, { .trans = c.trans, .pump = c.pump, .speed = c.speed } };
        ParamHolder group;
        saturation.registerParameters (group);
        // The saturation rows come first because that block is registered first.
        shaper.registerParameters (group);

        // Bias is a plain kind on 0.01–1, yet its text is a percent ("1%" at 0.01).
        expectTable (group,
                     {
                         { sat + "saturation", n + " saturation", Kind::Percent, 0.0f, 1.0f, linear(), c.saturation, c.texts[0] },
                         { sat + "bassboost", n + " saturation bass", Kind::TweakGain, 0.0f, 12.0f, linear(), c.bassboost, c.texts[1] },
                         { sat + "bias", n + " saturation bias", Kind::Plain, 0.01f, 1.0f, linear(), c.bias, c.texts[2] },
                         { tr + "trans", n + " transient shaper transients", Kind::Percent, 0.0f, 1.0f, linear(), c.trans, c.texts[3] },
                         { tr + "pump", n + " transient shaper pump", Kind::Percent, 0.0f, 1.0f, linear(), c.pump, c.texts[4] },
                         { tr + "speed", n + " transient shaper env", Kind::Percent, 0.0f, 1.0f, linear(), c.speed, c.texts[5] },
                     });
    }
}

TEST (BlockSaturation, BiasShowsAndReadsPercentages)
{
    SaturationParams saturation { { "kick_b_", "kick b" }, { .saturation = 0.0f, .bassboost = 7.00001f, .bias = 0.66f } };
    const auto& bias = *saturation.bias;
    EXPECT_EQ (textFor (bias, 0.01f), "1%");
    EXPECT_EQ (textFor (bias, 0.66f), "66%");
    EXPECT_FLOAT_EQ (valueFor (bias, "75%"), 0.75f);
    // A number without "%" is still read as a percent.
    EXPECT_FLOAT_EQ (valueFor (bias, "75"), 0.75f);
    // Below its range start the host wrapper limits the value to 0.01.
    EXPECT_FLOAT_EQ (valueFor (bias, "0"), 0.01f);
    // Bias has no frequency mapping, unlike the exciter tone.
    EXPECT_FALSE (static_cast<bool> (bias.toFrequency));
}

struct DriveCase
{
    VoiceText voice;
    float amount;
    const char* text;
};

const DriveCase driveCases[] {
    { { "tom_low_", "tom low" }, 0.1f, "10%" },
    { { "tom_high_", "tom high" }, 0.1f, "10%" },
    { { "cong_low_", "conga low" }, 0.05f, "5%" },
    { { "cong_hi_", "conga high" }, 0.05f, "5%" },
    { { "tonal_", "tonal" }, 0.0f, "0%" },
};

// The drive parameter uses the "sat_amount" id while its display name ends in " drive".
TEST (BlockTransistorDrive, OnlyTheAmountIsAParameterAndItUsesTheSaturationWord)
{
    for (const auto& c : driveCases)
    {
        SCOPED_TRACE (c.voice.displayPrefix);
        TransistorDriveParams drive { { c.voice.idPrefix, c.voice.displayPrefix }, { .amount = c.amount } };
        ParamHolder group;
        drive.registerParameters (group);

        expectTable (group,
                     {
                         { std::string (c.voice.idPrefix) + "sat_amount", std::string (c.voice.displayPrefix) + " drive", Kind::Percent, 0.0f, 1.0f, linear(), c.amount, c.text },
                     });
        // The input gain is a fixed value rather than a registered parameter (the group holds one
        // row), and it is the same for every voice whatever the amount.
        EXPECT_NEAR (drive.inputGain, 1.2697319f, 1.0e-6f);
    }
}

TEST (BlockTransistorDrive, InputGainIsThe65PercentPointOfACentredRange)
{
    // On 0.4–2 centred on 1 the skew is log(0.5) / log(0.6 / 1.6) ≈ 0.7067.
    EXPECT_FLOAT_EQ (TransistorDriveParams::inputGainSkew, skewForCentre (0.4f, 2.0f, 1.0f));
    // 0.4 + 1.6 × 0.65^(1 / skew), worked in double precision.
    const double expected = 0.4 + 1.6 * std::pow (0.65, 1.0 / 0.7066951);
    TransistorDriveParams drive { { "tonal_", "tonal" }, { .amount = 0.0f } };
    EXPECT_NEAR (drive.inputGain, expected, 1.0e-6);
}
} // namespace
