#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/KickVoiceA.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace
{
using quenz::dsp::KickVoiceA;
using quenz::test::applySettings;
using quenz::test::VoiceRig;

using quenz::test::testRate;
constexpr int kickANote = 60;

/** The samples after the last one at or above level: the ring-out below the soft clip's knee. */
std::span<const float> below (const std::vector<float>& output, float level)
{
    auto start = output.size();
    while (start > 0 && std::abs (output[start - 1]) < level)
        --start;
    return std::span<const float> (output).subspan (start);
}

struct KickA : ::testing::Test
{
    quenz::test::VoiceParamsTree tree;
    quenz::dsp::KickAParams& params = tree.voices.kickA;

    quenz::test::VoiceFactory<> factory()
    {
        return [this] (quenz::test::VoiceArenas& arenas) { return arenas.objects.construct<KickVoiceA> (params, arenas.chains); };
    }

    std::unique_ptr<VoiceRig<>> makeRig()
    {
        return std::make_unique<VoiceRig<>> (factory(), quenz::test::RigSettings { .voiceIndex = 0, .sampleRate = testRate, .runEffects = false });
    }

    /** One hit at sample 0, rendered until the voice is idle again (at most maxSeconds). */
    std::vector<float> hit (double maxSeconds = 30.0)
    {
        auto rig = makeRig();
        return rig->renderUntilIdle (rig->samples (maxSeconds), 512, { { 0, kickANote } });
    }
};

TEST_F (KickA, PassesTheStandardVoiceChecks)
{
    // The soft clip takes four samples at a time through the reciprocal square root estimate and
    // the rest exactly, so blocks of other sizes differ within the estimate's error. A reset keeps
    // the pulse shaper's charge: stopped in the middle of a pulse, the voice plays that pulse's
    // falling edge while it settles, and its ring is still there, far below, at the next hit.
    quenz::test::VoiceUnderTest kick { .slot = quenz::Voice::Kick_A,
                                       .make = factory(),
                                       .parameters = &params,
                                       .runEffects = false,
                                       .blockSizes = { .maxDifference = 1.0e-6f },
                                       .afterReset = { .envelopeDb = 0.5f } };
    quenz::test::runStandardVoiceChecks (kick);

    // The corners also through the kick chain.
    kick.runEffects = true;
    quenz::test::runVoiceCheck (kick, quenz::test::VoiceCheck::corners);
}

TEST_F (KickA, RingsAtItsFrequencyAndFallsTowardsItAsItDecays)
{
    // The resonator's saturating states raise the pitch of a loud ring, more so the lower it is
    // tuned: the ring-out glides down and settles on the frequency once the output is well below
    // the soft clip's knee.
    for (const auto frequency : { 30.0f, 80.0f, 150.0f })
    {
        applySettings ({ { params.frequency.get(), frequency } });
        const auto output = hit();
        const auto loud = quenz::test::spectralPeak (below (output, 0.5f), testRate, 10.0, 1000.0);
        const auto quiet = quenz::test::spectralPeak (below (output, 0.1f), testRate, 10.0, 1000.0);
        EXPECT_NEAR (quiet.frequency / frequency, 1.0, 0.01) << frequency << " Hz rings at " << quiet.frequency;
        EXPECT_GT (loud.frequency, quiet.frequency) << frequency << " Hz";
        EXPECT_LT (loud.frequency / frequency, 1.03) << frequency << " Hz";
    }
}

TEST_F (KickA, PitchSnapTunesToTheNearestSemitone)
{
    applySettings ({ { params.frequency.get(), 50.0f } });
    auto rig = makeRig();
    rig->voice.pitchSnap = true;
    const auto output = rig->renderUntilIdle (rig->samples (5.0), 512, { { 0, kickANote } });
    const auto ring = quenz::test::spectralPeak (below (output, 0.1f), testRate, 10.0, 1000.0);
    EXPECT_NEAR (ring.frequency, 48.999, 0.2); // G1
}

TEST_F (KickA, LongerLengthsDecaySlower)
{
    std::vector<double> slopes;
    for (const auto length : { 0.0f, 0.41f, 1.0f })
    {
        applySettings ({ { params.length.get(), length } });
        slopes.push_back (quenz::test::decaySlopeDbPerSecond (below (hit(), 0.1f), testRate));
    }
    EXPECT_LT (slopes[0], slopes[1]);
    EXPECT_LT (slopes[1], slopes[2]);
    EXPECT_LT (slopes[2], 0.0);
}

TEST_F (KickA, TheTailDecaysAsItsDampingSays)
{
    // The linear tail loses 10 log10 (a2) dB per sample, a2 = (1 + D − αD) / (1 + D + αD),
    // α = sin w / 2Q: at 50 Hz, Q 0.45 and "damp" 0.5, length 1 damps with D = 1e-4 × 5000^0.35
    // (about 0.00197), length 0 with D = 0.5 itself.
    const auto w = 2.0 * std::numbers::pi * 50.0 / testRate;
    const auto alpha = std::sin (w) / (2.0 * 0.45);
    for (const auto& [length, damping] : { std::pair { 1.0f, 1.0e-4 * std::pow (5000.0, 0.35) }, std::pair { 0.0f, 0.5 } })
    {
        applySettings ({ { params.frequency.get(), 50.0f }, { params.q_val.get(), 0.45f }, { params.damp_range.get(), 0.5f }, { params.length.get(), length } });
        const auto expected = 10.0 * std::log10 ((1.0 + damping - alpha * damping) / (1.0 + damping + alpha * damping)) * testRate;
        const auto measured = quenz::test::decaySlopeDbPerSecond (below (hit(), 0.1f), testRate);
        EXPECT_NEAR (measured / expected, 1.0, 0.05) << "length " << length << ": " << measured << " dB/s";
    }
}

TEST_F (KickA, TakesANewClickSettingOnlyWhenItRendersAgain)
{
    // The click filter shapes the attack: a hit that starts the glide from 3000 Hz down to 300 Hz
    // is brighter in its first milliseconds than one that plays at 300 Hz throughout, and alike
    // once the glide is over.
    const auto firstMilliseconds = [] (const std::vector<float>& output) {
        return quenz::test::bandEnergy (quenz::test::segment (output, testRate, 0.0, 0.005), testRate, 1000.0, 20000.0);
    };
    const auto hitLength = (int) (0.2 * testRate);

    auto rig = makeRig();
    rig->renderUntilIdle (rig->samples (5.0), 512, { { 0, kickANote } });
    ASSERT_TRUE (rig->isIdle());
    applySettings ({ { params.tone.get(), 300.0f } });
    rig->render (rig->samples (1.0), 512); // idle: the new setting waits
    const auto moved = rig->render (hitLength, 512, { { 0, kickANote } });

    const auto throughout = makeRig()->render (hitLength, 512, { { 0, kickANote } });
    EXPECT_GT (firstMilliseconds (moved), 3.0 * firstMilliseconds (throughout));
    for (auto n = (std::size_t) (0.06 * testRate); n < moved.size(); ++n)
        ASSERT_NEAR (moved[n], throughout[n], 1.0e-4f) << n;
}

TEST_F (KickA, IdleBlocksFinishAGlideUnderWay)
{
    // Find the block in which a hit's voice turns idle, then move the click while the voice
    // still renders, two blocks before that: the glide is under way when the voice turns idle.
    int idleBlock = 0;
    {
        auto rig = makeRig();
        rig->renderUntilIdle (rig->samples (5.0), 512, { { 0, kickANote } });
        idleBlock = rig->numBlocks - 1;
    }

    auto rig = makeRig();
    rig->render ((idleBlock - 2) * 512, 512, { { 0, kickANote } });
    applySettings ({ { params.tone.get(), 300.0f } });
    rig->render (2 * 512 + rig->samples (1.0), 512);
    ASSERT_TRUE (rig->isIdle());
    const auto hitLength = (int) (0.2 * testRate);
    const auto next = rig->render (hitLength, 512, { { 0, kickANote } });

    const auto throughout = makeRig()->render (hitLength, 512, { { 0, kickANote } });
    for (std::size_t n = 0; n < next.size(); ++n)
        ASSERT_NEAR (next[n], throughout[n], 1.0e-4f) << n;
}
} // namespace

/** Samples of the default hit (chain off, blocks of 512) every 10 ms from 0 to 490 ms, as the
    voice rendered them before its resonator learned to release a latch. */
constexpr float kickADefaultHitEvery10Ms[] {
    0.0f, 0.257704198f, 0.471655488f, -0.421299249f, -0.318985492f,
    -0.299069017f, -0.17063053f, 0.148262069f, 0.0781478211f, -0.157016441f,
    0.120039709f, -0.0623824447f, 0.0199502483f, 0.0051435912f, -0.0178671442f,
    0.0230514593f, -0.0240245424f, 0.0228966363f, -0.0208031368f, 0.0183811244f,
    -0.0159610398f, 0.0137119731f, -0.0116803627f, 0.00990510825f, -0.00837117154f,
    0.00704923412f, -0.00593487173f, 0.00498923426f, -0.00418502279f, 0.00351050217f,
    -0.00294469064f, 0.002469884f, -0.00207204791f, 0.00173803337f, -0.00145812891f,
    0.00122319104f, -0.00102588988f, 0.000860392465f, -0.000721584714f, 0.000605135865f,
    -0.00050756603f, 0.00042560944f, -0.000356970704f, 0.000299412786f, -0.000251045247f,
    0.000210489234f, -0.000176459784f, 0.000147981846f, -0.00012408063f, 0.000104118677f,
};

TEST_F (KickA, DefaultHitRendersAsBeforeTheLatchRelease)
{
    const auto out = hit();
    ASSERT_GE (out.size(), (std::size_t) (0.5 * testRate));
    for (std::size_t k = 0; k < std::size (kickADefaultHitEvery10Ms); ++k)
        EXPECT_NEAR (out[k * 480], kickADefaultHitEvery10Ms[k], 1.0e-6f) << (double) k * 0.01 << " s";
}

TEST_F (KickA, ALatchedResonatorFadesOutAndTheVoiceFallsIdle)
{
    // At 25 Hz the loop hands a constant back at nearly full gain; with the second state driven
    // harder than the first the part that should cancel it falls short, and a single hit would
    // leave the voice holding a DC level for ever.
    applySettings ({ { params.frequency.get(), 25.0f },
                     { params.length.get(), 1.0f },
                     { params.q_val.get(), 3.0f },
                     { params.chainParams.saturation.saturation.get(), 0.0f },
                     { params.drive[0].get(), 1.91f },
                     { params.drive[1].get(), 3.45f },
                     { params.drive[2].get(), 2.82f },
                     { params.damp_range.get(), 0.24f } });

    for (const auto runEffects : { false, true })
    {
        SCOPED_TRACE (runEffects ? "through the chain" : "the voice alone");
        VoiceRig<> rig { factory(), quenz::test::RigSettings { .voiceIndex = 0, .sampleRate = testRate, .runEffects = runEffects } };
        const auto out = rig.renderUntilIdle (rig.samples (5.0), 512, { { 0, kickANote, 127 } });
        EXPECT_TRUE (rig.isIdle()) << "still at " << out.back() << " after 5 s";

        // The held level fades out: no step anywhere after the hit's first 50 ms.
        float largestStep = 0.0f;
        for (auto i = (std::size_t) (0.05 * testRate); i < out.size(); ++i)
            largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
        EXPECT_LT (largestStep, 0.005f);

        // And a hit after the release rings as a fresh voice's does.
        if (! runEffects)
        {
            const auto again = rig.render (rig.samples (0.3), 512, { { 0, kickANote, 127 } });
            VoiceRig<> fresh { factory(), quenz::test::RigSettings { .voiceIndex = 0, .sampleRate = testRate, .runEffects = false } };
            const auto first = fresh.render (rig.samples (0.3), 512, { { 0, kickANote, 127 } });
            EXPECT_NEAR (quenz::test::rms (again), quenz::test::rms (first), 1.0e-3 * quenz::test::rms (first));
        }
    }
}
