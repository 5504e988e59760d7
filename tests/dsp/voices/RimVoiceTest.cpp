/*
 * Checks a rim voice's resonators, envelope controls and level through a voice rig with effects
 * off. The fixture builds each voice from the params in a shared tree, and each applySettings call
 * stays in force for the rest of a test, so later hits render with every earlier setting. Hits are
 * measured by ring frequency, T60, RMS and peak; the printed values are for reading and are not
 * asserted. One test detours through other component values, restores them, settles the voice and
 * expects bit-identical output to a voice never changed.
 */
#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/TestSignals.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/RimVoice.h>

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
using quenz::dsp::RimVoice;
using quenz::test::applySettings;
using quenz::test::Hit;
using quenz::test::VoiceRig;

using quenz::test::testRate;
constexpr int rimNote = 70;

struct Rim : ::testing::Test
{
    quenz::test::VoiceParamsTree tree;
    quenz::dsp::RimParams& params = tree.voices.rim;

    quenz::test::VoiceFactory<> factory()
    {
        return [this] (quenz::test::VoiceArenas& arenas) { return arenas.objects.construct<RimVoice> (params, arenas.chains); };
    }

    std::unique_ptr<VoiceRig<>> makeRig (bool quiet = false)
    {
        // Quiet rigs use velocity mode 1 with a 0.1 floor, so a velocity-1 hit is the softest;
        // otherwise mode 2.
        return std::make_unique<VoiceRig<>> (factory(), quenz::test::RigSettings { .voiceIndex = 10, .velocityMode = quiet ? 1 : 2, .minLevel = 0.1f, .runEffects = false });
    }

    /** One hit (the softest one when quiet) until the voice is idle. */
    std::vector<float> hit (bool quiet = false)
    {
        auto rig = makeRig (quiet);
        // Rendered in 256-sample blocks until idle, capped at 3 s.
        return rig->renderUntilIdle (rig->samples (3.0), 256, { { 0, rimNote, quiet ? 1 : 127 } });
    }

    /** The ring of one resonator: the other turned down, a long envelope and a low cutoff. */
    double ringOf (int resonator)
    {
        // `1 - resonator` is the other one: +12 against -12 dB puts 24 dB between them, so the
        // peak between 200 Hz and 10 kHz is the chosen ring.
        applySettings ({ { params.oscGain[(std::size_t) resonator].get(), 12.0f },
                         { params.oscGain[(std::size_t) (1 - resonator)].get(), -12.0f },
                         { params.snappy.get(), 0.0f },
                         { params.cutoff.get(), 500.0f } });
        return quenz::test::spectralPeak (hit (true), testRate, 200.0, 10000.0).frequency;
    }
};

TEST_F (Rim, PassesTheStandardVoiceChecks)
{
    // The soft clip takes four samples at a time through the reciprocal square root estimate.
    quenz::test::runStandardVoiceChecks ({ .slot = quenz::Voice::Rimshot,
                                           .make = factory(),
                                           .parameters = &params,
                                           .runEffects = false,
                                           .blockSizes = { .maxDifference = 1.0e-6f },
                                           .afterReset = { .maxDifference = 1.0e-6f } });
}

TEST_F (Rim, PitchRaisesEachRing)
{
    for (int resonator = 0; resonator < 2; ++resonator)
    {
        // Resonator 0 follows `pitch1`, resonator 1 `pitch2`.
        auto* pitch = resonator == 0 ? params.pitch1.get() : params.pitch2.get();
        std::vector<double> rings;
        for (const auto value : { 0.0f, 0.5f, 1.0f })
        {
            // ringOf sets both gains each call, so the previous resonator's settings do not carry
            // into this loop.
            applySettings ({ { pitch, value } });
            rings.push_back (ringOf (resonator));
        }
        std::cout << "rim resonator " << resonator + 1 << " rings at " << rings[0] << ", " << rings[1] << ", " << rings[2] << " Hz\n";
        EXPECT_LT (rings[0], rings[1]) << resonator;
        EXPECT_LT (rings[1], rings[2]) << resonator;
    }
}

TEST_F (Rim, DecayFeedsTheRingBack)
{
    applySettings ({ { params.snappy.get(), 0.0f } });
    std::vector<double> t60s;
    for (const auto decay : { 0.0f, 0.5f, 1.0f })
    {
        applySettings ({ { params.decay.get(), decay } });
        t60s.push_back (quenz::test::t60Seconds (hit(), testRate));
    }
    std::cout << "rim T60 at decay 0, 0.5, 1: " << t60s[0] << ", " << t60s[1] << ", " << t60s[2] << " s\n";
    // Decay 0.5 and 1 are each compared only with 0, not with each other.
    EXPECT_LT (t60s[0], t60s[1]);
    EXPECT_LT (t60s[0], t60s[2]);
}

TEST_F (Rim, SnappyShortensTheHit)
{
    std::vector<double> t60s;
    for (const auto snappy : { 0.0f, 0.5f, 1.0f })
    {
        applySettings ({ { params.snappy.get(), snappy } });
        t60s.push_back (quenz::test::t60Seconds (hit(), testRate));
    }
    std::cout << "rim T60 at snappy 0, 0.5, 1: " << t60s[0] << ", " << t60s[1] << ", " << t60s[2] << " s\n";
    EXPECT_GT (t60s[0], t60s[1]);
    EXPECT_GT (t60s[1], t60s[2]);
}

TEST_F (Rim, BalancesScaleTheLevel)
{
    // The softest hit at the lowest cutoff keeps the output in the soft clip's linear range.
    applySettings ({ { params.cutoff.get(), 500.0f }, { params.oscGain[0].get(), 0.0f }, { params.oscGain[1].get(), 0.0f } });
    // Both balances at 0 dB; a -12 dB drop on both should scale the RMS by 10^(-12/20), about
    // 0.251, within 0.01.
    const auto full = quenz::test::rms (hit (true));
    applySettings ({ { params.oscGain[0].get(), -12.0f }, { params.oscGain[1].get(), -12.0f } });
    const auto quarter = quenz::test::rms (hit (true));
    EXPECT_NEAR (quarter / full, std::pow (10.0, -12.0 / 20.0), 0.01);
}

TEST_F (Rim, AResonatorChangeAndItsUndoRestoreTheCircuit)
{
    // The detour changes three component values, plays 50 ms, then restores their defaults; both
    // paths then reset and settle, so only leftover circuit state could differ.
    const auto settledHit = [this] (bool detour) {
        auto rig = makeRig();
        if (detour)
        {
            applySettings ({ { params.resonatorRfb[0].get(), 150000.0f }, { params.resonatorC58[1].get(), 1.5e-9f }, { params.resonatorRg[1].get(), 9000.0f } });
            rig->render (rig->samples (0.05), 256, { { 0, rimNote } });
            applySettings ({ { params.resonatorRfb[0].get(), params.resonatorRfb[0]->getDefaultPlainValue() },
                             { params.resonatorC58[1].get(), params.resonatorC58[1]->getDefaultPlainValue() },
                             { params.resonatorRg[1].get(), params.resonatorRg[1]->getDefaultPlainValue() } });
        }
        rig->voice.resetAndSettle (rig->arena);
        return rig->render (rig->samples (0.3), 256, { { 0, rimNote } });
    };
    // Exact sample equality, not a tolerance.
    EXPECT_EQ (settledHit (true), settledHit (false));
}

TEST_F (Rim, LoudHitsStayWithinFullScale)
{
    // A 5 kHz cutoff and the highest decay tested above, for the loudest hit; its peak must sit
    // between 0.9 and 1.
    applySettings ({ { params.cutoff.get(), 5000.0f }, { params.decay.get(), 1.0f } });
    const auto output = hit();
    EXPECT_LT (quenz::test::peak (output), 1.0f);
    EXPECT_GT (quenz::test::peak (output), 0.9f);
}
} // namespace
