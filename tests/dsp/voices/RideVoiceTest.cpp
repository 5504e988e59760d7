#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/RideVoice.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace quenz;
using namespace quenz::test;

constexpr int rideNote = 73;

struct Ride : ::testing::Test
{
    VoiceParamsTree tree;
    dsp::RideParams& p = tree.voices.ride;

    VoiceFactory<> factory()
    {
        return [this] (VoiceArenas& a) -> dsp::DrumVoice* { return a.objects.construct<dsp::RideVoice> (p, a.chains); };
    }

    /** One hit at hitSample, effects off, in blocks of blockSize. */
    std::vector<float> hit (double seconds, int blockSize = 64, int hitSample = 0)
    {
        VoiceRig rig { factory(), { .voiceIndex = 13, .runEffects = false } };
        return rig.render (rig.samples (seconds), blockSize, { Hit { hitSample, rideNote, 127 } });
    }

    /** The bell loud over quiet noise, untouched by the high-passes. */
    void bellAlone (float frequency, float repitch = 0.0f)
    {
        applySettings ({ { p.ring.get(), 1.0f },
                         { p.noise_level.get(), -24.0f },
                         { p.ring_osc.get(), frequency },
                         { p.ring_cutoff.get(), 200.0f },
                         { p.cutoff.get(), 1000.0f },
                         { p.decay.get(), 1500.0f },
                         { p.attack.get(), 0.0f },
                         { p.repitchParams.repitch.get(), repitch } });
    }
};

TEST_F (Ride, PassesTheStandardVoiceChecks)
{
    // The pink noise runs on from hit to hit, so renders are compared by their 10 ms levels. A hit
    // restarts the fade-in at the first sample of its block: with 512-sample blocks a hit late in
    // its block finds the default 4 ms ramp already over, its onset up to 3 dB louder in one
    // window, and the tail before it dips under the ramp. The noise after a reset is other noise,
    // about 1 dB off in the first window. The whole renders agree closely (next test).
    runStandardVoiceChecks ({ .slot = Voice::Ride,
                              .make = factory(),
                              .parameters = &p,
                              .runEffects = false,
                              .blockSizes = { .envelopeDb = 3.5f },
                              .afterReset = { .envelopeDb = 1.5f } });
}

TEST_F (Ride, BlockSizesAgreeOverTheWholeHit)
{
    applySettings ({ { p.ring.get(), 0.6f }, { p.decay.get(), 580.0f } });
    const auto measure = [&] (int blockSize) {
        const auto out = hit (1.5, blockSize, 200);
        // The decay over the first 0.25 s, where the ring is well above the noise.
        const auto early = segment (out, testRate, 0.0, 0.25);
        return quenz::test::HitMeasures { gainToDb (rms (out)), spectralPeak (segment (out, testRate, 0.01, 0.3), testRate, 1000.0, 5000.0).frequency, t60Seconds (early, testRate, -3.0, -12.0) };
    };
    quenz::test::expectBlockSizesAlike (measure);
}

TEST_F (Ride, BellRingsAtItsFrequencyAndMovesWithTheRepitch)
{
    struct Case
    {
        float frequency;
        float repitch;
    };
    for (const auto c : { Case { 1500.0f, 0.0f }, Case { 4600.0f, 0.0f }, Case { 1500.0f, 0.5f }, Case { 1500.0f, 1.0f }, Case { 4600.0f, 0.5f } })
    {
        bellAlone (c.frequency, c.repitch);
        const auto expected = c.frequency * std::pow (2.5, (double) c.repitch);
        const auto found = spectralPeak (segment (hit (0.4), testRate, 0.01, 0.3), testRate, 0.8 * expected, 1.2 * expected).frequency;
        EXPECT_NEAR (found / expected, 1.0, 0.005) << c.frequency << " Hz, repitch " << c.repitch;
    }
}

TEST_F (Ride, BellAtZeroLeavesNoBellLine)
{
    // A fresh voice plays the same noise: what the bell adds at its frequency is all that differs.
    bellAlone (1500.0f);
    const auto withBell = amplitudeAt (segment (hit (0.4), testRate, 0.01, 0.3), testRate, 1500.0);
    applySettings ({ { p.ring.get(), 0.0f } });
    const auto out = hit (0.4);
    const auto withoutBell = amplitudeAt (segment (out, testRate, 0.01, 0.3), testRate, 1500.0);
    EXPECT_GT (gainToDb (withBell / withoutBell), 30.0);
    EXPECT_GT (peak (out), 0.0f); // the noise still sounds
}

TEST_F (Ride, SilentWithoutAHit)
{
    applySettings ({ { p.ring.get(), 1.0f }, { p.noise_level.get(), 6.0f }, { p.cutoff.get(), 1000.0f } });
    VoiceRig rig { factory(), { .voiceIndex = 13, .runEffects = false } };
    const auto out = rig.render (rig.samples (0.3), 64);
    EXPECT_EQ (peak (out), 0.0f);
}

TEST_F (Ride, LengthSetsTheDecay)
{
    double previous = 0.0;
    for (const auto decay : { 100.0f, 580.0f, 1500.0f })
    {
        applySettings ({ { p.decay.get(), decay } });
        const auto t60 = t60Seconds (hit (3.0), testRate);
        EXPECT_GT (t60, previous * 1.5) << decay << " ms";
        previous = t60;
    }
}

TEST_F (Ride, AHitRestartsTheFadeInAtItsOwnSample)
{
    // A 50 ms fade-in: a hit at sample 300 of a 512-sample block fades in as one that starts its
    // own block, not 300 samples further on (7 dB louder 5 ms after the hit). The bell carries
    // the level: the noise's sequence follows where the voice's first block began.
    applySettings ({ { p.attack.get(), 50.0f }, { p.repitchParams.repitch.get(), 0.0f }, { p.ring.get(), 1.0f }, { p.noise_level.get(), -24.0f } });
    const auto inside = hit (0.1, 512, 300);
    const auto own = hit (0.1, 100, 300);
    const auto attack = [] (const std::vector<float>& out) { return rms (segment (out, testRate, 300.0 / testRate, 0.01)); };
    EXPECT_NEAR (gainToDb (attack (inside) / attack (own)), 0.0, 0.5);
    // Ramp gains around 5 ms after the hit, 240 / 2400: far below the full level 60 ms later.
    EXPECT_LT (attack (inside), 0.5 * rms (segment (inside, testRate, 300.0 / testRate + 0.06, 0.01)));
}

TEST_F (Ride, ANewAttackLengthEndsARunningFadeIn)
{
    applySettings ({ { p.attack.get(), 50.0f }, { p.repitchParams.repitch.get(), 0.0f } });
    const auto render = [&] (float laterAttack) {
        VoiceRig rig { factory(), { .voiceIndex = 13, .runEffects = false } };
        auto out = rig.render (rig.samples (0.01), 64, { Hit { 0, rideNote, 127 } });
        applySettings ({ { p.attack.get(), laterAttack } });
        const auto rest = rig.render (rig.samples (0.02), 64);
        out.insert (out.end(), rest.begin(), rest.end());
        applySettings ({ { p.attack.get(), 50.0f } });
        return out;
    };
    const auto kept = render (50.0f);
    const auto changed = render (20.0f);
    // 15 to 25 ms into a 50 ms ramp the gain is at 0.3 to 0.5; a ramp ended is at 1.
    const auto later = [] (const std::vector<float>& out) { return rms (segment (out, testRate, 0.015, 0.01)); };
    EXPECT_GT (gainToDb (later (changed) / later (kept)), 5.0);
}
} // namespace

namespace
{
TEST_F (Ride, BellCutoffAboveNyquistStaysStable)
{
    // 20 kHz lies above the Nyquist frequency at 22.05 kHz: the high-pass stays just below it.
    applySettings ({ { p.ring.get(), 1.0f }, { p.ring_cutoff.get(), 20000.0f }, { p.repitchParams.repitch.get(), 1.0f } });
    VoiceRig rig { factory(), { .voiceIndex = 13, .sampleRate = 22050.0, .runEffects = false } };
    const auto out = rig.render (rig.samples (0.5), 256, { Hit { 0, rideNote, 127 }, Hit { rig.samples (0.2), rideNote, 127 } });
    EXPECT_EQ (rig.numRejectedBlocks, 0);
    EXPECT_GT (peak (out), 0.0f);
    EXPECT_LT (peak (out), 4.0f);
}
} // namespace
