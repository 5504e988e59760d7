#include "support/AudioAnalysis.h"
#include "support/BusyKit.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/TomVoice.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace quenz;
using quenz::test::applySettings;
using quenz::test::RigSettings;
using quenz::test::VoiceArenas;
using quenz::test::VoiceRig;

using quenz::test::testRate;

/** Tom low on the plug-in's voice tree, rendered without its effect chain. */
struct TomLow : ::testing::Test
{
    test::VoiceParamsTree tree;
    dsp::TomParams<0>& params = tree.voices.tomLow;

    test::VoiceFactory<> factory()
    {
        return [this] (VoiceArenas& a) { return a.objects.construct<dsp::TomVoice<0>> (params, a.chains); };
    }

    std::unique_ptr<VoiceRig<>> rig()
    {
        return std::make_unique<VoiceRig<>> (factory(), RigSettings { .voiceIndex = 7, .sampleRate = testRate, .runEffects = false });
    }

    std::vector<float> hit (double seconds, bool pitchSnap = false)
    {
        auto r = rig();
        r->voice.pitchSnap = pitchSnap;
        return r->render (r->samples (seconds), 512, { { 0, 67, 127 } });
    }

    /** The strongest line of a hit's ring, once the attack has passed. */
    double bodyFrequency (bool pitchSnap = false)
    {
        return test::spectralPeak (test::segment (hit (1.5, pitchSnap), testRate, 0.05), testRate, 20.0, 2000.0).frequency;
    }
};

template <int Index>
void runTomChecks (dsp::TomParams<Index>& params)
{
    const test::VoiceUnderTest tom { .slot = Index == 0 ? Voice::Tom_Low : Voice::Tom_High,
                                     .make = [&params] (VoiceArenas& a) { return a.objects.construct<dsp::TomVoice<Index>> (params, a.chains); },
                                     .parameters = &params,
                                     .runEffects = false };

    // The body's saturation sets the level of its ring whatever the strength of the hit, and the
    // click clips at the output: above the velocity floor a tom sounds alike at every velocity.
    test::runStandardVoiceChecks (tom, { test::VoiceCheck::velocity, test::VoiceCheck::resetAndSettle });

    // The rumble's noise runs on from hit to hit (by design); without it, the hit after a reset is
    // a fresh voice's to the bit.
    const auto rumble = params.rumble->getValue();
    applySettings ({ { params.rumble.get(), 0.0f } });
    test::runVoiceCheck (tom, test::VoiceCheck::resetAndSettle);
    params.rumble->setValue (rumble);
}

TEST (Toms, PassTheStandardVoiceChecks)
{
    test::VoiceParamsTree tree;
    runTomChecks (tree.voices.tomLow);
    runTomChecks (tree.voices.tomHigh);
}

TEST_F (TomLow, RingsBetweenItsPitchLimits)
{
    struct Case
    {
        float low, high, pitch;
    };
    // The last two with the limits the wrong way round: the pitch then falls as the control rises.
    for (const auto [low, high, pitch] : { Case { 65.0f, 130.0f, 0.0f }, Case { 65.0f, 130.0f, 0.3f }, Case { 65.0f, 130.0f, 1.0f },
                                           Case { 300.0f, 100.0f, 0.3f }, Case { 300.0f, 100.0f, 1.0f } })
    {
        applySettings ({ { params.rumble.get(), 0.0f }, { params.pitchLow.get(), low }, { params.pitchHigh.get(), high }, { params.pitch.get(), pitch } });
        const double expected = low + pitch * (high - low);
        EXPECT_NEAR (bodyFrequency(), expected, 0.02 * expected) << "limits " << low << " to " << high << ", pitch " << pitch;
    }
}

TEST_F (TomLow, PitchSnapMovesTheRingToTheNearestSemitone)
{
    // 106.5 Hz lies 0.44 semitones above G#2 (103.83 Hz).
    applySettings ({ { params.rumble.get(), 0.0f }, { params.pitchLow.get(), 100.0f }, { params.pitchHigh.get(), 113.0f }, { params.pitch.get(), 0.5f } });
    EXPECT_NEAR (bodyFrequency (false), 106.5, 0.005 * 106.5);
    EXPECT_NEAR (bodyFrequency (true), 103.826174, 0.005 * 103.826174);
}

TEST_F (TomLow, RingsLongerWithMoreSustainAndMoreLength)
{
    applySettings ({ { params.rumble.get(), 0.0f } });
    const auto t60 = [this] (float sustain, float q) {
        applySettings ({ { params.sustain.get(), sustain }, { params.q.get(), q } });
        return test::t60Seconds (hit (10.0), testRate);
    };

    double previous = 0.0;
    for (const float sustain : { 0.0f, 0.5f, 1.0f })
    {
        const auto t = t60 (sustain, 0.3f);
        EXPECT_GT (t, 1.5 * previous) << "sustain " << sustain;
        previous = t;
    }
    previous = 0.0;
    for (const float q : { 0.1f, 0.3f, 2.0f })
    {
        const auto t = t60 (0.5f, q);
        EXPECT_GT (t, 1.5 * previous) << "length " << q;
        previous = t;
    }
}

TEST_F (TomLow, RumbleZeroLeavesNoNoiseAndEveryHitOtherwiseRumblesAnew)
{
    // Two hits of one voice, the second after it has fallen idle: with any rumble the noise
    // differs, with none (even at the loudest rumble gain) the hits are the same to the bit.
    const auto twoHits = [this] (float amount) {
        applySettings ({ { params.rumble.get(), amount }, { params.rumbleGain.get(), 24.0f } });
        auto r = rig();
        const auto first = r->renderUntilIdle (r->samples (5.0), 512, { { 0, 67, 127 } });
        EXPECT_TRUE (r->isIdle());
        const auto second = r->render ((int) first.size(), 512, { { 0, 67, 127 } });
        return std::pair { first, second };
    };

    const auto [quietFirst, quietSecond] = twoHits (0.0f);
    EXPECT_EQ (quietFirst, quietSecond);

    const auto [first, second] = twoHits (0.05f);
    EXPECT_NE (first, second);
    // The same tom, though: alike in level.
    EXPECT_NEAR (test::gainToDb (test::rms (first)), test::gainToDb (test::rms (second)), 1.0);
}

TEST_F (TomLow, StaysWithinUnityBeforeItsChain)
{
    applySettings ({ { params.pulseGain.get(), 12.0f },
                     { params.makeupGain.get(), 12.0f },
                     { params.rumble.get(), 1.0f },
                     { params.rumbleGain.get(), 24.0f },
                     { params.sustain.get(), 1.0f },
                     { params.q.get(), 2.0f } });
    auto r = rig();
    const auto output = r->render (r->samples (1.0), 512, { { 0, 67, 127 }, { 2000, 43, 127 }, { 20000, 67, 127 } });
    EXPECT_LE (test::peak (output), 1.0f);
    EXPECT_GT (test::peak (output), 0.9f);
}
} // namespace

// While the kit's lanes run, the two toms render side by side in the lanes of one vector (their
// samples from a hit on, the earlier tom's first samples alone): each sample is exactly the one a
// tom renders on its own, whether their hits fall together, apart or alone.
TEST (TomPair, SideBySideEachTomRendersExactlyWhatItRendersAlone)
{
    quenz::test::expectPairRendersAsAlone (quenz::Voice::Tom_Low, quenz::Voice::Tom_High);
}
