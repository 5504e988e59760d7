#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/TonalVoice.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace quenz;
using quenz::test::applySettings;
using quenz::test::RigSettings;
using quenz::test::VoiceArenas;
using quenz::test::VoiceRig;

using quenz::test::testRate;

/** The tonal voice on the plug-in's voice tree, rendered without its effect chain. */
struct Tonal : ::testing::Test
{
    test::VoiceParamsTree tree;
    dsp::TonalParams& params = tree.voices.tonal;

    std::unique_ptr<VoiceRig<>> rig (double sampleRate = testRate)
    {
        return std::make_unique<VoiceRig<>> ([this] (VoiceArenas& a) { return a.objects.construct<dsp::TonalVoice> (params, a.chains); },
                                             RigSettings { .voiceIndex = 14, .sampleRate = sampleRate, .runEffects = false });
    }

    std::vector<float> hit (double seconds, double sampleRate = testRate)
    {
        auto r = rig (sampleRate);
        return r->render (r->samples (seconds), 512, { { 0, 74, 127 } });
    }

    /** Where the strongest line near an expected one lies. */
    static double lineNear (const std::vector<float>& signal, double expected)
    {
        return test::spectralPeak (signal, testRate, 0.9 * expected, 1.1 * expected).frequency;
    }
};

TEST (TonalVoices, PassesTheStandardVoiceChecks)
{
    test::VoiceParamsTree tree;
    // The soft clip takes groups of four samples through an estimated reciprocal square root, and
    // the pulse shaper's capacitor keeps its charge through a reset (as it does from hit to hit).
    const test::Likeness withinTheEstimate { .maxDifference = 1.0e-6f };
    test::runStandardVoiceChecks ({ .slot = Voice::Tonal,
                                    .make = [&] (VoiceArenas& a) { return a.objects.construct<dsp::TonalVoice> (tree.voices.tonal, a.chains); },
                                    .parameters = &tree.voices.tonal,
                                    .runEffects = false,
                                    .blockSizes = withinTheEstimate,
                                    .afterReset = withinTheEstimate });
}

TEST_F (Tonal, OneHarmonicRingsAtHalfTheFrequency)
{
    applySettings ({ { params.harmonics.get(), 1.0f } });
    for (const float frequency : { 150.01f, 999.0f })
    {
        applySettings ({ { params.frequency.get(), frequency } });
        EXPECT_NEAR (test::spectralPeak (hit (1.0), testRate, 20.0, 20000.0).frequency, 0.5 * frequency, 0.005 * 0.5 * frequency);
    }
}

TEST_F (Tonal, ForceStretchesTheSeriesOfPartials)
{
    // f = 200 Hz, 4 harmonics: at force 0 lines at 100, 200, 300, 400 Hz; at force 1 at 100, 400, 900, 1600 Hz.
    applySettings ({ { params.frequency.get(), 200.0f }, { params.harmonics.get(), 4.0f } });
    for (const float force : { 0.0f, 1.0f })
    {
        applySettings ({ { params.tonality.get(), force } });
        const auto output = hit (1.0);
        for (int k = 1; k <= 4; ++k)
        {
            const double expected = 100.0 * std::pow ((double) k, 1.0 + force);
            EXPECT_NEAR (lineNear (output, expected), expected, 0.005 * expected) << "partial " << k << " at force " << force;
        }
        if (force == 1.0f)
        {
            // The harmonic places in between hold nothing.
            EXPECT_LT (test::amplitudeAt (output, testRate, 300.0), 0.01 * test::amplitudeAt (output, testRate, 400.0));
        }
    }
}

TEST_F (Tonal, OneHarmonicFallsSixtyDecibelsPerDecayTime)
{
    applySettings ({ { params.harmonics.get(), 1.0f } });
    for (const float decayMs : { 200.0f, 750.0f, 5000.0f })
    {
        applySettings ({ { params.decay.get(), decayMs } });
        const auto slope = test::decaySlopeDbPerSecond (hit (2.0 * decayMs * 0.001 + 1.0), testRate, -20.0, -50.0);
        const double expected = -60.0 / (decayMs * 0.001);
        EXPECT_NEAR (slope, expected, 0.05 * std::abs (expected)) << "decay " << decayMs << " ms";
    }
}

TEST_F (Tonal, AmpScaleZeroStrikesTheFirstModeOnly)
{
    applySettings ({ { params.harmonics.get(), 1.0f } });
    const auto firstOnly = hit (0.5);
    applySettings ({ { params.harmonics.get(), 16.0f }, { params.amp_scale.get(), 0.0f } });
    const auto output = hit (0.5);
    ASSERT_EQ (output.size(), firstOnly.size());
    for (std::size_t i = 0; i < output.size(); ++i)
        ASSERT_NEAR (output[i], firstOnly[i], 1.0e-6f) << "sample " << i;
}

TEST_F (Tonal, FewerHarmonicsSilenceTheRemovedModesFromTheNextBlock)
{
    // Four harmonics, cut to one 0.1 s in: from the next block on it plays what one harmonic
    // alone would have played all along (once the tone filter's memory of a few samples has gone).
    constexpr int blockSize = 512;
    constexpr int blocksBefore = 10;
    applySettings ({ { params.harmonics.get(), 1.0f } });
    const auto oneAllAlong = hit (0.3);

    applySettings ({ { params.harmonics.get(), 4.0f } });
    auto r = rig();
    auto output = r->render (blocksBefore * blockSize, blockSize, { { 0, 74, 127 } });
    applySettings ({ { params.harmonics.get(), 1.0f } });
    const auto after = r->render ((int) oneAllAlong.size() - blocksBefore * blockSize, blockSize);
    output.insert (output.end(), after.begin(), after.end());

    const auto switchAt = (std::size_t) (blocksBefore * blockSize);
    float differenceBefore = 0.0f;
    for (std::size_t i = 0; i < switchAt; ++i)
        differenceBefore = std::max (differenceBefore, std::abs (output[i] - oneAllAlong[i]));
    EXPECT_GT (differenceBefore, 0.1f);
    for (std::size_t i = switchAt + 64; i < output.size(); ++i)
        ASSERT_NEAR (output[i], oneAllAlong[i], 1.0e-6f) << "sample " << i;
}

TEST_F (Tonal, NoPartialLiesAboveTheTopOfTheBand)
{
    // Force 1 at 971.43 Hz puts partial 6 at 17.5 kHz and partial 7 at 23.8 kHz, just above
    // 0.495 × 48 kHz: it stops rotating instead.
    applySettings ({ { params.frequency.get(), 971.43f },
                     { params.tonality.get(), 1.0f },
                     { params.harmonics.get(), 7.0f },
                     { params.amp_scale.get(), 1.0f },
                     { params.decay_scale.get(), 1.0f },
                     { params.tone_cutoff.get(), 10000.0f } });
    const auto output = hit (1.0);
    const auto top = test::bandEnergy (output, testRate, 0.495 * testRate, 0.5 * testRate);
    const auto sixth = test::bandEnergy (output, testRate, 17000.0, 18000.0);
    EXPECT_LT (top, 1.0e-5 * sixth);
}
} // namespace
