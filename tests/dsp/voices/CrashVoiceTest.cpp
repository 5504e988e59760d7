#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/CrashVoice.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
using namespace quenz;
using namespace quenz::test;

constexpr int crashNote = 77;

struct Crash : ::testing::Test
{
    VoiceParamsTree tree;
    dsp::CrashParams& p = tree.voices.crash;

    VoiceFactory<dsp::CrashVoice> factory()
    {
        return [this] (VoiceArenas& a) { return a.objects.construct<dsp::CrashVoice> (p, a.chains); };
    }

    RigSettings settings (double rate = testRate) const { return { .voiceIndex = 17, .sampleRate = rate, .runEffects = false }; }

    std::vector<float> hit (double seconds, double rate = testRate)
    {
        VoiceRig rig { factory(), settings (rate) };
        return rig.render (rig.samples (seconds), 64, { Hit { 0, crashNote, 127 } });
    }

    /** The comb ringing on its own: full feedback, a long envelope, the filters wide open. */
    void ringingComb (float pitch)
    {
        applySettings ({ { p.pitch.get(), pitch },
                         { p.resonance.get(), 1.0f },
                         { p.decay.get(), 3000.0f },
                         { p.low_cut.get(), 1000.0f },
                         { p.warp.get(), 0.0f } });
    }
};

TEST_F (Crash, PassesTheStandardVoiceChecks)
{
    // The noise runs on from hit to hit, and an odd block drops the second value of its last
    // pair, so renders are compared by their 10 ms levels.
    runStandardVoiceChecks ({ .slot = Voice::Crash,
                              .make = [this] (VoiceArenas& a) -> dsp::DrumVoice* { return factory() (a); },
                              .parameters = &p,
                              .runEffects = false,
                              .blockSizes = { .envelopeDb = 1.5f },
                              .afterReset = { .envelopeDb = 1.5f } });
}

TEST_F (Crash, BlockSizesAgreeOverTheWholeHit)
{
    const auto render = [&] (int blockSize, float decay) {
        applySettings ({ { p.decay.get(), decay } });
        VoiceRig rig { factory(), settings() };
        return rig.render (rig.samples (1.0), blockSize, { Hit { 200, crashNote, 127 } });
    };
    const auto measure = [&] (int blockSize) {
        ringingComb (0.65f);
        const auto ringing = render (blockSize, 3000.0f);
        // The decay over the first 0.25 s, where the ring is well above the noise.
        const auto falling = render (blockSize, 300.0f);
        return quenz::test::HitMeasures { gainToDb (rms (falling)),
                                          // The line is driven by noise throughout: its centre, not its noisy top.
                                          spectralCentroid (segment (ringing, testRate, 0.02, 0.9), testRate, 2600.0, 3800.0),
                                          t60Seconds (segment (falling, testRate, 0.0, 0.25), testRate, -3.0, -25.0) };
    };
    quenz::test::expectBlockSizesAlike (measure);
}

TEST_F (Crash, CombRingsAtTheRateOverItsDelay)
{
    struct Case
    {
        double rate;
        float pitch;
        double expected; // Hz
        double tolerance = 0.01;
    };
    // The default pitch; the top (10 kHz); the bottom at 48 kHz and 192 kHz, where 160 and 640
    // samples would be asked for and the 127 the comb holds give its lowest line; the top at
    // 44.1 kHz. At the top the delay is under five samples and the interpolation, reading
    // between its first two points, adds phase enough to pull the line several percent flat.
    for (const auto c : { Case { 48000.0, 0.65f, 3212.87 }, Case { 48000.0, 1.0f, 10000.0, 0.08 }, Case { 48000.0, 0.0f, 48000.0 / 127.0 },
                          Case { 192000.0, 0.0f, 192000.0 / 127.0 }, Case { 44100.0, 1.0f, 10000.0, 0.08 } })
    {
        ringingComb (c.pitch);
        const auto out = hit (0.5, c.rate);
        const auto body = segment (out, c.rate, 0.02, 0.3);
        // Low lines sit under the high-passes: the harmonic nearest 2 kHz stands for them.
        for (const auto k : { std::max (1.0, std::round (2000.0 / c.expected)), 0.0 })
        {
            const auto h = k > 0.0 ? k : std::round (2000.0 / c.expected) + 1.0;
            const auto target = h * c.expected;
            if (target > 0.45 * c.rate)
                continue;
            const auto found = spectralPeak (body, c.rate, target - 0.3 * c.expected, target + 0.3 * c.expected).frequency;
            EXPECT_NEAR (found / target, 1.0, c.tolerance) << c.rate << " Hz, pitch " << c.pitch << ", harmonic " << h;
        }
    }
}

TEST_F (Crash, SaturatingWriteKeepsTheCombWithinOne)
{
    applySettings ({ { p.resonance.get(), 1.0f }, { p.noise_scale.get(), 10.0f }, { p.pulse_width.get(), 2.0f } });
    VoiceRig rig { factory(), settings() };
    float largest = 0.0f;
    for (int i = 0; i < 40; ++i)
    {
        const auto out = rig.render (rig.samples (0.01), 64, { Hit { 0, crashNote, 127 } });
        EXPECT_FALSE (out.empty());
        for (const auto x : rig.voice.getCombMemory())
            largest = std::max (largest, std::abs (x));
    }
    EXPECT_GT (largest, 0.5f);
    EXPECT_LE (largest, 1.0f);
}

TEST_F (Crash, ClipStaysWithinItsLevel)
{
    // Loud audio: a sine swinging to ±100 and white noise; a full group of four uses the
    // estimate, the tail is exact.
    for (auto loud : { sine (440.0, testRate, 4803, 100.0), whiteNoise (4803, 7, 30.0) })
    {
        dsp::CrashVoice::clipOutput (loud.data(), (int) loud.size());
        EXPECT_LE (peak (loud), dsp::CrashVoice::clipLevel * (1.0f + 1.0e-4f));
        EXPECT_GT (peak (loud), 0.64f);
    }
}

TEST_F (Crash, NoiseScaleSkewsTheNoise)
{
    // Scaling the negative half down pushes the comb's contents positive; up, negative.
    const auto meanOfComb = [&] (float scale) {
        applySettings ({ { p.noise_scale.get(), scale }, { p.resonance.get(), 0.0f } });
        VoiceRig rig { factory(), settings() };
        double sum = 0.0;
        for (int i = 0; i < 20; ++i)
        {
            const auto out = rig.render (64, 64, { Hit { 0, crashNote, 127 } });
            EXPECT_EQ (out.size(), 64u);
            const auto& memory = rig.voice.getCombMemory();
            sum += std::accumulate (memory.begin(), memory.begin() + dsp::CrashVoice::combSlots, 0.0);
        }
        return sum / (20.0 * dsp::CrashVoice::combSlots);
    };
    EXPECT_GT (meanOfComb (0.1f), 0.15);
    EXPECT_NEAR (meanOfComb (1.0f), 0.0, 0.1);
    EXPECT_LT (meanOfComb (10.0f), -0.15);
}

TEST_F (Crash, ConsecutiveHitsGetDifferentNoise)
{
    VoiceRig rig { factory(), settings() };
    const auto length = rig.samples (0.05);
    const auto first = rig.render (length, 64, { Hit { 0, crashNote, 127 } });
    rig.voice.reset();
    const auto second = rig.render (length, 64, { Hit { 0, crashNote, 127 } });
    double cross = 0.0;
    for (int i = 0; i < length; ++i)
        cross += (double) first[(std::size_t) i] * second[(std::size_t) i];
    EXPECT_GT (rms (second), 0.0);
    EXPECT_LT (std::abs (cross) / (energy (first) + energy (second)), 0.25);
}

TEST_F (Crash, LengthSetsTheDecay)
{
    double previous = 0.0;
    for (const auto decay : { 300.0f, 870.0f, 3000.0f })
    {
        applySettings ({ { p.decay.get(), decay } });
        const auto t60 = t60Seconds (hit (4.0), testRate);
        EXPECT_GT (t60, previous * 1.5) << decay << " ms";
        previous = t60;
    }
}

TEST_F (Crash, SweepClosesAsTheEnvelopeFalls)
{
    applySettings ({ { p.decay.get(), 3000.0f }, { p.warp.get(), 1.0f } });
    const auto out = hit (0.5);
    EXPECT_LT (spectralCentroid (segment (out, testRate, 0.3, 0.05), testRate), spectralCentroid (segment (out, testRate, 0.0, 0.02), testRate));
}

TEST_F (Crash, SweepAtItsTopStaysStableAt22kHz)
{
    applySettings ({ { p.warp.get(), 1.0f }, { p.resonance.get(), 1.0f }, { p.pitch.get(), 1.0f } });
    VoiceRig rig { factory(), settings (22050.0) };
    const auto out = rig.render (rig.samples (0.5), 256, { Hit { 0, crashNote, 127 }, Hit { rig.samples (0.2), crashNote, 127 } });
    EXPECT_EQ (rig.numRejectedBlocks, 0);
    EXPECT_GT (peak (out), 0.0f);
}
} // namespace
