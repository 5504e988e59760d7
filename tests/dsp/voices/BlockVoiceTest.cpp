#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/BlockVoice.h>

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace
{
using quenz::dsp::BlockVoice;
using quenz::test::applySettings;
using quenz::test::VoiceRig;

using quenz::test::testRate;
constexpr int blockNote = 76;

struct Block : ::testing::Test
{
    quenz::test::VoiceParamsTree tree;
    quenz::dsp::BlockParams& params = tree.voices.block;

    quenz::test::VoiceFactory<> factory()
    {
        return [this] (quenz::test::VoiceArenas& arenas) { return arenas.objects.construct<BlockVoice> (params, arenas.chains); };
    }

    /** One hit (the softest one when quiet) until the voice is idle. */
    std::vector<float> hit (bool quiet = false)
    {
        VoiceRig<> rig { factory(), { .voiceIndex = 16, .velocityMode = quiet ? 1 : 2, .minLevel = 0.1f, .runEffects = false } };
        return rig.renderUntilIdle (rig.samples (5.0), 256, { { 0, blockNote, quiet ? 1 : 127 } });
    }
};

TEST_F (Block, PassesTheStandardVoiceChecks)
{
    // The soft clip takes four samples at a time through the reciprocal square root estimate. A
    // reset clears the coupling capacitor, which the diode's leakage charges again while the voice
    // settles: the next pulse differs from a fresh voice's by a few millionths.
    quenz::test::runStandardVoiceChecks ({ .slot = quenz::Voice::Block,
                                           .make = factory(),
                                           .parameters = &params,
                                           .runEffects = false,
                                           .blockSizes = { .maxDifference = 1.0e-6f },
                                           .afterReset = { .maxDifference = 2.0e-5f } });
}

TEST_F (Block, RingsAtItsFrequency)
{
    // Without feedback, at the longest decay and a nearly linear tone, the two resonators ring
    // together at the frequency.
    applySettings ({ { params.fb.get(), 0.0f }, { params.decay.get(), 1.0f }, { params.tone.get(), 1.0f }, { params.cutoff.get(), 200.0f } });
    for (const auto frequency : { 200.0f, 700.0f, 1000.0f })
    {
        applySettings ({ { params.freq.get(), frequency } });
        const auto ring = quenz::test::spectralPeak (hit (true), testRate, 100.0, 4000.0);
        EXPECT_NEAR (ring.frequency / frequency, 1.0, 0.01) << frequency;
    }
}

TEST_F (Block, DecayLengthensTheRing)
{
    std::vector<double> t60s;
    for (const auto decay : { 0.3f, 0.6f, 1.0f })
    {
        applySettings ({ { params.decay.get(), decay } });
        t60s.push_back (quenz::test::t60Seconds (hit(), testRate));
    }
    std::cout << "block T60 at decay 0.3, 0.6, 1: " << t60s[0] << ", " << t60s[1] << ", " << t60s[2] << " s\n";
    EXPECT_LT (t60s[0], t60s[1]);
    EXPECT_LT (t60s[1], t60s[2]);
}

TEST_F (Block, LoudHitsStayNearHalfScale)
{
    // The soft clip holds the ring below 0.5 (without it the loudest tone's gain of 11 would
    // show); the high-pass after it moves the clipped, lopsided ring by a little.
    applySettings ({ { params.tone.get(), 0.0f }, { params.fb.get(), 1.0f }, { params.decay.get(), 1.0f }, { params.cutoff.get(), 200.0f } });
    const auto output = hit();
    EXPECT_GT (quenz::test::peak (output), 0.4f);
    EXPECT_LT (quenz::test::peak (output), 0.7f);
}
} // namespace
