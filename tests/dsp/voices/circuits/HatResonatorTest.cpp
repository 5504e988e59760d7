/*
 * Checks a hat resonator model in three ways. Filling a buffer block by block with process must
 * give, bit for bit, the samples of processSample on a twin. The spectral peak of its impulse
 * response must climb with the brightness it is tuned to. A loud square must stay finite and
 * bounded across sample rates and control extremes. Two helpers derive the component values: one
 * maps a scale to a ground resistor, the other picks the equal capacitances that tune the
 * bridged-T to a frequency.
 */
#include "support/AudioAnalysis.h"

#include <dsp/voices/circuits/HatResonatorWDF.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
using quenz::dsp::HatResonatorWDF;

/** The hats' ground resistor for a "resonator scale" r: 100 · 100^(r^0.37) ohms. */
float groundResistance (float scale)
{
    // Scale 0 gives 100 ohms and scale 1 gives 10 kohms; scale 0.4 gives 0.4^0.37 ≈ 0.71, so about
    // 100 · 26.6 ≈ 2.66 kohms, while scale 10 reaches roughly 4.9 Mohms.
    return 100.0f * std::pow (100.0f, std::pow (scale, 0.37f));
}

/** C1 = C2 that tunes the bridged-T to the brightness. */
float capacitance (float brightness, float feedback, float ground)
{
    // For 2 kHz with 82 kohms and the ≈4.53 kohm ground of scale 0.6, √(Rfb·Rg) ≈ 19.3 kohms and C
    // ≈ 4.1 nF.
    return 1.0f / (2.0f * std::numbers::pi_v<float> * brightness * std::sqrt (feedback * ground));
}

std::vector<float> impulseResponse (HatResonatorWDF& resonator, double sampleRate, double seconds)
{
    // Truncates seconds × rate to a count, 12000 samples for 0.25 s at 48 kHz; the unit impulse at
    // sample 0 is overwritten in place by process.
    std::vector<float> out ((std::size_t) (seconds * sampleRate), 0.0f);
    out[0] = 1.0f;
    resonator.process (out.data(), (int) out.size());
    return out;
}

TEST (HatResonatorWDF, BlocksGiveTheRootsSamples)
{
    // process runs the root's arithmetic in locals; processSample evaluates the tree. A square
    // drive at a dark and a bright setting, with new values between blocks.
    HatResonatorWDF tree, blocks;
    for (auto* r : { &tree, &blocks })
        r->prepare (48000.0f);

    // n keeps counting across blocks and both brightness settings, so the square of 17 high and 17
    // low samples runs on without a jump and messages name the global sample.
    int n = 0;
    for (const float brightness : { 600.0f, 9000.0f })
    {
        const float ground = groundResistance (0.4f);
        // Both get the same new values before each run of 20 blocks, so the switch between
        // settings is compared too.
        for (auto* r : { &tree, &blocks })
            r->setComponentValues (82000.0f, ground, capacitance (brightness, 82000.0f, ground));
        for (int block = 0; block < 20; ++block, n += 128)
        {
            std::vector<float> x (128);
            for (int i = 0; i < 128; ++i)
                x[(std::size_t) i] = ((n + i) / 17) % 2 == 0 ? 1.0f : -1.0f;
            auto y = x;
            blocks.process (y.data(), (int) y.size());
            for (std::size_t i = 0; i < x.size(); ++i)
                ASSERT_EQ (y[i], tree.processSample (x[i])) << "sample " << n + (int) i;
        }
    }
    // Silent samples after the last block check that process left its state in the object exactly
    // as processSample would have.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ (blocks.processSample (0.0f), tree.processSample (0.0f)) << "after the blocks, sample " << i;
}

TEST (HatResonatorWDF, ItsPeakRisesWithTheBrightness)
{
    constexpr double sampleRate = 48000.0;
    const float feedback = 82000.0f;
    const float ground = groundResistance (0.6f);
    double previous = 0.0;
    for (const auto brightness : { 2000.0f, 5000.0f, 10000.0f, 20000.0f })
    {
        HatResonatorWDF resonator;
        resonator.prepare ((float) sampleRate);
        resonator.setComponentValues (feedback, ground, capacitance (brightness, feedback, ground));
        const auto response = impulseResponse (resonator, sampleRate, 0.25);
        const auto resonance = quenz::test::spectralPeak (response, sampleRate, 100.0, 0.5 * sampleRate);
        // Each peak must lie at least 20 % above the last; previous starts at 0, so the first
        // brightness passes this trivially.
        EXPECT_GT (resonance.frequency, previous * 1.2) << brightness << " Hz";
        // Only up to 5 kHz must the peak land within 10 % of the tuned frequency; above that only
        // the ordering is required.
        if (brightness <= 5000.0f)
        {
            EXPECT_NEAR (resonance.frequency / brightness, 1.0, 0.1) << brightness << " Hz";
        }
        previous = resonance.frequency;
    }
}

TEST (HatResonatorWDF, StaysFiniteAtTheEndsOfItsControls)
{
    // 24 combinations: three rates and both ends of brightness, feedback and scale.
    for (const auto sampleRate : { 22050.0f, 44100.0f, 96000.0f })
        for (const auto brightness : { 750.0f, 25000.0f })
            for (const auto feedback : { 10000.0f, 100000.0f })
                for (const auto scale : { 0.1f, 10.0f })
                {
                    HatResonatorWDF resonator;
                    resonator.prepare (sampleRate);
                    const auto ground = groundResistance (scale);
                    resonator.setComponentValues (feedback, ground, capacitance (brightness, feedback, ground));
                    // A loud square, as eight metal lanes in phase would give.
                    std::vector<float> drive ((std::size_t) sampleRate);
                    // One second of a ±8 square with an 80-sample period.
                    for (std::size_t n = 0; n < drive.size(); ++n)
                        drive[n] = (n / 40) % 2 == 0 ? 8.0f : -8.0f;
                    resonator.process (drive.data(), (int) drive.size());
                    bool finite = true;
                    for (const auto x : drive)
                        finite = finite && std::isfinite (x);
                    EXPECT_TRUE (finite) << sampleRate << " Hz, brightness " << brightness << ", Rfb " << feedback << ", scale " << scale;
                    // The 1e4 bound catches runaway growth that has not yet reached infinity.
                    EXPECT_LT (quenz::test::peak (drive), 1.0e4f) << sampleRate << " Hz, brightness " << brightness << ", Rfb " << feedback << ", scale " << scale;
                }
}
} // namespace
