/*
 * Tests the cymbal EQ's three peaking bands against an analogue prototype, and its behaviour over
 * time. responseDb builds a fresh effect from the crash voice's parameters and feeds it one
 * impulse in a single 16384-sample block. It reads the response at the requested frequencies from
 * that impulse response, so every measurement comes from the first block. analoguePeakDb gives the
 * reference each band should match. The other tests check that cuts mirror boosts, that the bright
 * band moves below Nyquist at low rates, that every rate stays stable, that gain changes glide,
 * and that amount zero fades to a bit-exact pass.
 */
#include "EffectReports.h"
#include "VoiceEffectBlocks.h"

#include <dsp/effects/CymbalEQEffect.h>

#include <libs/dsp/FilterResponse.h>
#include <support/AudioAnalysis.h>
#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

// One row of the reference table: a band's centre and Q as analoguePeakDb uses them.
struct Band
{
    const char* name;
    double frequency;
    double q;
};

// The order is body, hard, bright, which is the index setOnly and set use for the controls.
constexpr std::array<Band, 3> bandTable { { { "body", 2250.0, 1.6 }, { "hard", 9000.0, 1.6 }, { "bright", 18000.0, 0.9 } } };

/** The analogue peak of linear gain G in dB: a boost widens the numerator's damping by G, a cut narrows the denominator's by 1 / G. */
double analoguePeakDb (double frequency, const Band& band, double gain)
{
    // s is the frequency normalised to the band's centre on the imaginary axis, so s = j at the
    // centre.
    const std::complex<double> s { 0.0, frequency / band.frequency };
    const auto k = 1.0 / band.q;
    // At the centre s² + 1 = 0, so a boost gives G k / k = G and a cut gives k / (k / G) = G. A
    // cut of 1/G is the exact reciprocal of a boost of G at every frequency.
    const auto h = gain >= 1.0 ? (s * s + gain * k * s + 1.0) / (s * s + k * s + 1.0)
                               : (s * s + k * s + 1.0) / (s * s + k / gain * s + 1.0);
    return 20.0 * std::log10 (std::abs (h));
}

struct CymbalEQEffectTest : ::testing::Test
{
    /** Amount and the three controls (dB); a band's gain is 2.5 × amount × its control. */
    void set (float amount, float body, float hard, float bright)
    {
        setPlain (shape.amount, amount);
        setPlain (shape.body, body);
        setPlain (shape.hard, hard);
        setPlain (shape.bright, bright);
    }

    void setOnly (std::size_t band, float amount, float control)
    {
        // The array is zero-initialised, so only the chosen band gets a control and the others sit
        // at 0 dB.
        std::array<float, 3> controls {};
        controls[band] = control;
        set (amount, controls[0], controls[1], controls[2]);
    }

    /** The effect's response in dB at each frequency, from the first block of a fresh effect. */
    std::vector<double> responseDb (double sampleRate, std::initializer_list<double> frequencies)
    {
        dsp::CymbalEQEffect effect { shape };
        // maxBlockSize equals the impulse length, so the whole response is produced in one block.
        EffectRig rig { effect, { .sampleRate = sampleRate, .maxBlockSize = 16384 } };
        const auto output = rig.process (impulse (16384));
        const std::vector<double> h (output.begin(), output.end());
        std::vector<double> levels;
        for (const auto f : frequencies)
            levels.push_back (qlib::dsp::test::decibels (qlib::dsp::test::responseAt (h, f, sampleRate)));
        return levels;
    }

    VoiceEffectBlocks blocks;
    dsp::CymbalEQParams& shape = blocks.crash.chainParams.cymbalEQ;
};
} // namespace

TEST_F (CymbalEQEffectTest, EachBandFollowsTheAnaloguePeakAtItsCentreAndAt20HzFromTheFirstBlockOn)
{
    for (const double fs : { 44100.0, 48000.0, 96000.0 })
        for (std::size_t b = 0; b < bandTable.size(); ++b)
            for (const float control : { 9.0f, -9.0f, 3.0f })
            {
                setOnly (b, 1.0f, control);
                // A band's gain is 2.5 × amount × control in dB, so 9 dB at amount 1 is 22.5 dB, G
                // ≈ 13.3.
                const auto gain = std::pow (10.0, 2.5 * control / 20.0);
                const auto& band = bandTable[b];
                const auto measured = responseDb (fs, { band.frequency, 20.0 });
                EXPECT_NEAR (measured[0], analoguePeakDb (band.frequency, band, gain), 0.05) << band.name << " " << control << " dB at " << fs;
                // 20 Hz lies far below every centre, so this checks each band's low skirt as well
                // as its peak.
                EXPECT_NEAR (measured[1], analoguePeakDb (20.0, band, gain), 0.05) << band.name << " " << control << " dB at " << fs;
            }
}

TEST_F (CymbalEQEffectTest, ACutIsTheMirrorImageOfTheBoostOfTheSameSize)
{
    const std::initializer_list<double> frequencies { 20.0, 500.0, 1500.0, 2250.0, 4000.0, 9000.0, 12000.0, 18000.0, 22000.0 };
    set (0.8f, 6.0f, -4.0f, 7.0f);
    const auto boost = responseDb (48000.0, frequencies);
    set (0.8f, -6.0f, 4.0f, -7.0f);
    const auto cut = responseDb (48000.0, frequencies);
    // The negation holds because the analogue cut is the reciprocal of the boost, so its dB values
    // flip sign.
    for (std::size_t k = 0; k < boost.size(); ++k)
        EXPECT_NEAR (cut[k], -boost[k], 0.001) << frequencies.begin()[k] << " Hz";
    // At 2250 Hz the body band alone gives 6 × 2.5 × 0.8 = 12 dB, before the other bands' skirts.
    EXPECT_GT (boost[3], 10.0);
}

TEST_F (CymbalEQEffectTest, BelowTheBrightBandsRateTheBandPeaksJustBelowNyquist)
{
    // At 22.05 and 24 kHz 18 kHz lies above Nyquist: the bright band is designed at 0.49 fs.
    for (const double fs : { 22050.0, 24000.0 })
    {
        setOnly (2, 1.0f, 9.0f);
        // At 22050 Hz the held centre is 0.49 × 22050 = 10804.5 Hz; Q stays at the bright band's
        // 0.9.
        const Band heldBand { "bright", 0.49 * fs, 0.9 };
        const auto measured = responseDb (fs, { heldBand.frequency, 20.0 });
        // 9 dB × 2.5 at amount 1 gives 22.5 dB at the moved centre.
        EXPECT_NEAR (measured[0], 22.5, 0.05) << fs;
        EXPECT_NEAR (measured[1], analoguePeakDb (20.0, heldBand, std::pow (10.0, 22.5 / 20.0)), 0.05) << fs;
    }
}

TEST_F (CymbalEQEffectTest, EveryRateGetsFiniteStableBands)
{
    // Noise, then silence: the output stays finite and dies away.
    const auto input = noiseBurst (36000, 0, 12000, 6, 0.5);
    for (const double fs : { 22050.0, 24000.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
        for (const auto& controls : { std::array { 9.0f, 9.0f, 9.0f }, std::array { -9.0f, 9.0f, -9.0f } })
        {
            set (1.0f, controls[0], controls[1], controls[2]);
            dsp::CymbalEQEffect effect { shape };
            EffectRig rig { effect, { .sampleRate = fs } };
            const auto output = rig.process (input);
            for (const auto y : output)
                ASSERT_TRUE (std::isfinite (y)) << fs;
            EXPECT_NE (output, input) << fs;
            // The last 1000 samples must have died below 1e-6; a band that rang on or grew would
            // fail here.
            EXPECT_LT (peak (std::span<const float> { output }.last (1000)), 1.0e-6f) << fs;
        }
}

TEST_F (CymbalEQEffectTest, AGainChangeGlidesOver50MsSampleBySample)
{
    set (1.0f, 0.0f, 0.0f, 0.0f);
    dsp::CymbalEQEffect effect { shape };
    EffectRig rig { effect, { .maxBlockSize = 512 } };
    const auto input = sine (2250.0, 48000.0, 6144, 0.05);
    // The first 512-sample block runs at 0 dB, and body changes only between blocks.
    auto output = rig.process ({ input.begin(), input.begin() + 512 });
    setPlain (shape.body, 9.0f);
    const auto rest = rig.process ({ input.begin() + 512, input.end() });
    output.insert (output.end(), rest.begin(), rest.end());

    // 2400 samples of glide from sample 512 on: the level climbs window after window, inside
    // the blocks as much as across their edges, to +22.5 dB.
    const auto levels = envelopeDb (output, 48000.0, 128.0 / 48000.0);
    // Windows are 128 samples, so the change at sample 512 starts window 4. The 2400-sample glide
    // spans 18.75 windows, so windows 6 to 21 each lie inside it and must each rise by more than
    // 0.5 dB.
    for (std::size_t w = 6; w < 4 + 2400 / 128; ++w)
        EXPECT_GT (levels[w] - levels[w - 1], 0.5) << "window " << w;
    // Window 3 is the last before the change; the level ends 22.5 dB above it.
    EXPECT_NEAR (levels.back() - levels[3], 22.5, 0.1);
}

TEST_F (CymbalEQEffectTest, AtAmountZeroTheBandsFadeOutInOneBlockThenPassTheVoiceBitExact)
{
    set (0.7f, 5.0f, -6.0f, 8.0f);
    dsp::CymbalEQEffect effect { shape };
    EffectRig rig { effect, { .maxBlockSize = 480 } };
    const auto input = mix (whiteNoise (4800, 2, 0.4), sine (2250.0, 48000.0, 4800, 0.3));
    const auto shaped = rig.process (input);
    EXPECT_NE (shaped, input);

    setPlain (shape.amount, 0.0f);
    // This 480-sample block is the fade, so its last sample must already be close to the dry
    // input.
    const auto fade = rig.process ({ input.begin(), input.begin() + 480 });
    EXPECT_NEAR (fade.back(), input[479], 0.01f);
    // After the fade block the effect passes a full run unchanged, bit for bit.
    EXPECT_EQ (rig.process (input), input);
}

TEST_F (CymbalEQEffectTest, ReportsItsAmountAndTheThreeBandsAsItsShapeSection)
{
    expectReport (dsp::CymbalEQEffect { shape },
                  { .name = "Cymbal EQ",
                    .amounts = { shape.amount.get() },
                    .sections = { { "Shape", { shape.body.get(), shape.hard.get(), shape.bright.get() } } } });
}
