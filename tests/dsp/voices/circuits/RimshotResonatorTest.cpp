/*
 * Tests a rimshot resonator model driven by soft-clipped pulses. Values set after prepare must
 * leave every port resistance and the output as values set before it would, and switching away and
 * back must restore the scattering matrix and diode exactly. The model must answer a drive and
 * fade out. Its loop form, alone or packed two to a vector, must match processSample on the tree
 * bit for bit; each loop starts with beginLoop, runs on loopValues and hands its state back
 * through endLoop.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <dsp/voices/ModelPairLanes.h>
#include <dsp/voices/circuits/RimshotResonatorWDF.h>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using namespace quenz::dsp;

std::vector<float> render (RimshotResonatorWDF& resonator, int length)
{
    std::vector<float> out;
    for (int n = 0; n < length; ++n)
    {
        const float u = n % 480 < 48 ? 1.0f : 0.0f;
        // A 1 for the first 48 of every 480 samples, soft-clipped by u / √(u²+1) to about 0.707,
        // with 0 elsewhere.
        out.push_back (resonator.processSample (u / std::sqrt (u * u + 1.0f)));
    }
    return out;
}

struct Values
{
    float rfb, rg, c1, c2;
};

constexpr Values changed { 350.0e3f, 7200.0f, 3.3e-9f, 5.6e-9f };

TEST (RimshotResonator, UpdatedValuesReachEveryAdaptorUpToTheDiode)
{
    // One resonator takes new values after it was prepared (one deferred update); the other takes
    // them before it is prepared, so the sample-rate change propagates them through the whole tree.
    RimshotResonatorWDF updated;
    updated.prepare (48000.0f);
    // After prepare this is one deferred update; prepared below gets the values first and takes
    // them through the whole tree when prepared.
    updated.setComponentValues (changed.rfb, changed.rg, changed.c1, changed.c2);

    RimshotResonatorWDF prepared;
    prepared.setComponentValues (changed.rfb, changed.rg, changed.c1, changed.c2);
    prepared.prepare (48000.0f);

    const float junction = updated.rtype.getPortResistance();
    EXPECT_EQ (junction, prepared.rtype.getPortResistance());
    // Pr is 10 kohms in parallel with the junction's port; a 10 kohm junction would give 5 kohms.
    EXPECT_FLOAT_EQ (updated.Pr.getPortResistance(), 1.0f / (1.0f / 10.0e3f + 1.0f / junction));
    EXPECT_EQ (updated.Pr.getPortResistance(), prepared.Pr.getPortResistance());
    EXPECT_EQ (updated.Stop.getPortResistance(), prepared.Stop.getPortResistance());
    EXPECT_EQ (updated.diode.getPortResistance(), updated.Stop.getPortResistance());

    // Beyond equal resistances, both must give bit-identical output for the same drive.
    const auto a = render (updated, 4800);
    const auto b = render (prepared, 4800);
    for (std::size_t n = 0; n < a.size(); ++n)
        ASSERT_EQ (a[n], b[n]) << n;
}

TEST (RimshotResonator, ChangingAValueAndBackRestoresTheCircuitExactly)
{
    RimshotResonatorWDF reference;
    reference.prepare (48000.0f);
    RimshotResonatorWDF resonator;
    resonator.prepare (48000.0f);

    resonator.setComponentValues (changed.rfb, changed.rg, changed.c1, changed.c2);
    // The reference is never given values, so these must equal the ones it was built with for the
    // exact checks below to hold.
    resonator.setComponentValues (1.0e6f, 5600.0f, 4.7e-9f, 4.7e-9f);

    // All 25 entries of the 5×5 matrix must match bit for bit, so no rounding from the detour may
    // remain.
    for (std::size_t k = 0; k < 5; ++k)
        for (std::size_t j = 0; j < 5; ++j)
            EXPECT_EQ (resonator.rtype.getSMatrixEntry (k, j), reference.rtype.getSMatrixEntry (k, j));
    EXPECT_EQ (resonator.diode.getPortResistance(), reference.diode.getPortResistance());

    const auto a = render (resonator, 2400);
    const auto b = render (reference, 2400);
    for (std::size_t n = 0; n < a.size(); ++n)
        ASSERT_EQ (a[n], b[n]) << n;
}

TEST (RimshotResonator, RespondsToTheDriveAndFadesOut)
{
    RimshotResonatorWDF resonator;
    resonator.prepare (48000.0f);

    float peak = 0.0f;
    // A 0.7 drive for the first 1 ms of a 10 ms window; the peak scales the fade checks.
    for (int n = 0; n < 480; ++n)
        peak = std::max (peak, std::abs (resonator.processSample (n < 48 ? 0.7f : 0.0f)));
    EXPECT_GT (peak, 0.05f);

    float tail = 0.0f;
    for (int n = 0; n < 48000; ++n)
    {
        const float y = resonator.processSample (0.0f);
        ASSERT_TRUE (std::isfinite (y));
        // Only the last 999 samples of the silent second count toward the tail, which must stay
        // under a thousandth of the peak.
        if (n > 47000)
            tail = std::max (tail, std::abs (y));
    }
    EXPECT_LT (tail, 1e-3f * peak);

    // reset must clear the stored energy, so the very next sample already meets the bound.
    resonator.reset();
    EXPECT_LT (std::abs (resonator.processSample (0.0f)), 1e-3f * peak);
}
TEST (RimshotResonator, ALoopGivesTheSamplesOfTheTree)
{
    // The loop runs the tree's arithmetic in locals; processSample evaluates the tree. At the
    // default values and at changed ones, driven hard enough for the diode to conduct.
    for (const auto& values : { Values { 1.0e6f, 5600.0f, 4.7e-9f, 4.7e-9f }, changed })
    {
        RimshotResonatorWDF tree, looped;
        for (auto* r : { &tree, &looped })
        {
            r->prepare (48000.0f);
            r->setComponentValues (values.rfb, values.rg, values.c1, values.c2);
        }
        auto driveAt = [] (int n) {
            // A 3 for 48 of every 1200 samples less a sine of period about 3140 samples;
            // soft-clipped, 3 becomes about 0.95, enough for the diode to conduct.
            const float u = (n % 1200 < 48 ? 3.0f : 0.0f) - 0.4f * std::sin (0.002f * static_cast<float> (n));
            return u / std::sqrt (u * u + 1.0f);
        };

        float peak = 0.0f;
        for (int start = 0; start < 4800; start += 160)
        {
            auto loop = looped.beginLoop();
            const auto loopValues = looped.loopValues();
            for (int n = start; n < start + 160; ++n)
            {
                const float y = loop.processSample (loopValues, driveAt (n));
                ASSERT_EQ (y, tree.processSample (driveAt (n))) << "sample " << n;
                peak = std::max (peak, std::abs (y));
            }
            // endLoop hands the state back, so the next block and the final processSample continue
            // from it.
            looped.endLoop (loop);
        }
        EXPECT_GT (peak, 0.05f);
        ASSERT_EQ (looped.processSample (0.0f), tree.processSample (0.0f)) << "after the loops";
    }
}

TEST (RimshotResonator, TwoLoopsSideBySideGiveEachTreeItsOwnSamples)
{
    // Two trees of different values in the lanes of one vector (lanes 0 and 2, 1 and 3), driven
    // hard enough for the diodes to conduct: each lane gives exactly its tree's samples.
    using quenz::dsp::modelpair::Pair;
    std::array<RimshotResonatorWDF, 2> trees, looped;
    const std::array<Values, 2> values { Values { 1.0e6f, 5600.0f, 4.7e-9f, 4.7e-9f }, changed };
    for (std::size_t k = 0; k < 2; ++k)
        for (auto* r : { &trees[k], &looped[k] })
        {
            r->prepare (48000.0f);
            r->setComponentValues (values[k].rfb, values[k].rg, values[k].c1, values[k].c2);
        }
    const auto driveAt = [] (int n, std::size_t k) {
        // Tree 1's pulses repeat every 1500 samples, so the lanes differ in timing as well as in
        // values.
        const float u = (n % (1200 + 300 * (int) k) < 48 ? 3.0f : 0.0f) - 0.4f * std::sin (0.002f * static_cast<float> (n));
        return u / std::sqrt (u * u + 1.0f);
    };
    const auto lanes = quenz::dsp::modelpair::pairRuns<RimshotResonatorWDF::LoopValuesOf<Pair>> (looped[0].loopValues(), looped[1].loopValues());
    float peak = 0.0f;
    for (int start = 0; start < 4800; start += 160)
    {
        auto loop = quenz::dsp::modelpair::pairRuns<RimshotResonatorWDF::LoopOf<Pair>> (looped[0].beginLoop(), looped[1].beginLoop());
        for (int n = start; n < start + 160; ++n)
        {
            // The input repeats the two drives, so lanes 0 and 2 carry tree 0 and lanes 1 and 3
            // carry tree 1.
            const Pair y = loop.processSample (lanes, Pair { driveAt (n, 0), driveAt (n, 1), driveAt (n, 0), driveAt (n, 1) });
            for (std::size_t k = 0; k < 2; ++k)
            {
                ASSERT_EQ (y[k], trees[k].processSample (driveAt (n, k))) << "tree " << k << ", sample " << n;
                ASSERT_EQ (y[k + 2], y[k]);
                peak = std::max (peak, std::abs (y[k]));
            }
        }
        RimshotResonatorWDF::Loop first, second;
        // splitRuns unpacks the lanes into one Loop per tree, so each endLoop stores only its own
        // state.
        quenz::dsp::modelpair::splitRuns (loop, first, second);
        looped[0].endLoop (first);
        looped[1].endLoop (second);
    }
    EXPECT_GT (peak, 0.05f);
}
} // namespace
