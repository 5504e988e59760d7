#include "support/AudioAnalysis.h"
#include "support/TestSignals.h"

#include <dsp/voices/oscillators/MetalBankPair.h>
#include <dsp/voices/oscillators/MetalBanks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using quenz::dsp::FmMetalBank;
using quenz::dsp::MetalSquareBank;
using quenz::dsp::SquareLanes;

using quenz::test::testRate;

TEST (SquareLanes, PlayASquareOfAmplitudeOneFromZero)
{
    SquareLanes<4> lanes;
    lanes.prepare ((float) testRate);
    lanes.resetPhases();
    const SquareLanes<4>::Values frequencies { 100.0f, 441.0f, 1234.5f, 5000.0f };
    lanes.setFrequencies (frequencies);

    std::vector<std::vector<float>> out (4, std::vector<float> ((std::size_t) testRate));
    for (std::size_t n = 0; n < out[0].size(); ++n)
    {
        SquareLanes<4>::Values v;
        lanes.step (v);
        for (std::size_t k = 0; k < 4; ++k)
            out[k][n] = v[k];
    }
    for (std::size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ (out[k][0], 0.0f) << k;
        const auto line = quenz::test::spectralPeak (out[k], testRate, 20.0, 20000.0);
        EXPECT_NEAR (line.frequency / frequencies[k], 1.0, 1.0e-4) << k;
        // A square of amplitude 1 has a fundamental of 4 / π.
        EXPECT_NEAR (line.amplitude, 4.0 / 3.14159265, 0.05) << k;
        EXPECT_LT (quenz::test::peak (out[k]), 1.1f) << k;
        // Odd harmonics only: nothing at twice the frequency.
        EXPECT_LT (quenz::test::amplitudeAt (out[k], testRate, 2.0 * frequencies[k]), 0.01) << k;
    }
}

TEST (SquareLanes, TheShortWrapGivesTheFullWrapsPhases)
{
    // A phase in [-1, 1) advanced by an increment in [0, 2): every phase just below a wrap, at
    // it and just above it, and a dense grid between.
    using Saw = quenz::dsp::SawtoothLanes<4>;
    std::vector<float> phases;
    for (const float edge : { -1.0f, 0.0f, 1.0f, 2.0f })
    {
        float below = edge, above = edge;
        for (int k = 0; k < 64; ++k)
        {
            below = std::nextafter (below, -2.0f);
            above = std::nextafter (above, 4.0f);
            phases.push_back (below);
            phases.push_back (above);
        }
        phases.push_back (edge);
    }
    for (float p = -1.0f; p < 3.0f; p += 0.000731f)
        phases.push_back (p);

    for (const float p : phases)
    {
        if (p < -1.0f || p >= 3.0f)
            continue;
        ASSERT_EQ (Saw::wrapOnce (p), Saw::wrap (p)) << p;
    }
}

TEST (SquareLanes, LanesBelowAndAboveTheSampleRatePlayTheSamePhases)
{
    // One bank whose increments all stay below 2 takes the short wrap; the same lanes beside a
    // lane above the sample rate take the full one. The shared lanes must not notice.
    SquareLanes<4> slow, mixed;
    for (auto* lanes : { &slow, &mixed })
    {
        lanes->prepare ((float) testRate);
        lanes->resetPhases();
    }
    slow.setFrequencies ({ 100.0f, 7919.0f, 23999.0f, 47999.0f });
    mixed.setFrequencies ({ 100.0f, 7919.0f, 23999.0f, 70000.0f });
    for (int n = 0; n < 20000; ++n)
    {
        SquareLanes<4>::Values a, b;
        slow.step (a);
        mixed.step (b);
        for (std::size_t k = 0; k < 3; ++k)
            ASSERT_EQ (a[k], b[k]) << "lane " << k << ", sample " << n;
    }
}

TEST (MetalSquareBank, LinesLieWhereToneAndPitchPutThem)
{
    const double base[] = { 244.399994, 304.600006, 364.5, 412.100006, 432.399994, 604.099976 };
    const double slope[] = { -39.0999908, -0.200012207, 4.8999939, 110.199982, 108.000031, 195.900024 };
    for (const auto tone : { 0.0, 0.5, 1.0 })
    {
        for (const auto pitch : { -1.0, 0.3 })
        {
            MetalSquareBank bank;
            bank.prepare ((float) testRate);
            bank.setTone ((float) tone, (float) pitch);
            std::vector<float> out ((std::size_t) (4.0 * testRate));
            bank.process (out.data(), (int) out.size());

            for (int k = 0; k < 6; ++k)
            {
                const auto expected = std::clamp ((base[k] + slope[k] * 8.0 * std::pow (tone, 0.1)) * std::pow (std::sqrt (6.0), pitch + 1.0), 10.0, 20000.0);
                if (expected <= 10.0)
                    continue; // joins the 10 Hz lanes, checked below
                // At tone 1 lanes 4 and 5 lie 0.2 % apart: the search stays closer than that.
                const auto line = quenz::test::spectralPeak (out, testRate, expected * 0.999, expected * 1.001);
                EXPECT_NEAR (line.frequency / expected, 1.0, 0.0005) << "tone " << tone << ", pitch " << pitch << ", lane " << k + 1;
            }
        }
    }
}

TEST (MetalSquareBank, TheLastTwoLanesPlayA10HzSquare)
{
    MetalSquareBank bank;
    bank.prepare ((float) testRate);
    bank.setTone (0.0f, 0.0f);
    std::vector<float> out ((std::size_t) (4.0 * testRate));
    bank.process (out.data(), (int) out.size());

    const auto slow = quenz::test::spectralPeak (out, testRate, 2.0, 50.0);
    EXPECT_NEAR (slow.frequency, 10.0, 0.02);
    // Two squares in phase: a fundamental of 2 × 4 / π, and their third harmonic.
    EXPECT_NEAR (slow.amplitude, 8.0 / 3.14159265, 0.1);
    EXPECT_NEAR (quenz::test::amplitudeAt (out, testRate, 30.0), 8.0 / (3.0 * 3.14159265), 0.05);
}

TEST (FmMetalBank, PhasesStayInRangeWhenTheCarriersPassNyquist)
{
    // At 22.05 kHz with every carrier at 4000 Hz, pitch 1 and depth 1 the carriers swing up to
    // 45 kHz: increments above 2 per sample.
    constexpr float lowRate = 22050.0f;
    FmMetalBank bank;
    bank.prepare (lowRate);
    bank.setControls ({ 4000.0f, 4000.0f, 4000.0f, 4000.0f }, 1.0f, 1.0f);

    const auto inRange = [] (const auto& phases) {
        for (const auto p : phases)
            if (! (p >= -1.0f && p < 1.0f))
                return false;
        return true;
    };
    float sample = 0.0f;
    float largest = 0.0f;
    for (int n = 0; n < (int) (10.0f * lowRate); ++n)
    {
        bank.process (&sample, 1);
        largest = std::max (largest, std::abs (sample));
        ASSERT_TRUE (inRange (bank.carrierLanes().firstSawtooth().getPhases())) << n;
        ASSERT_TRUE (inRange (bank.carrierLanes().secondSawtooth().getPhases())) << n;
        ASSERT_TRUE (inRange (bank.modulatorLane().firstSawtooth().getPhases())) << n;
        ASSERT_TRUE (inRange (bank.modulatorLane().secondSawtooth().getPhases())) << n;
    }
    EXPECT_TRUE (std::isfinite (largest));
    EXPECT_LT (largest, 8.0f);
}

// A run of samples with the lanes in locals gives the samples one sample at a time gives, bit for
// bit, and hands back the states those leave: with controls changed between runs, carriers that
// pass the sample rate (the full wrap) and a carrier at 0 Hz.
TEST (MetalBanks, RunsRenderWhatSampleBySampleRenders)
{
    std::mt19937 random { 5 };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    std::uniform_int_distribution<int> lengths { 0, 300 };
    const auto same = [] (const std::vector<float>& a, const std::vector<float>& b) {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
    };

    for (const float rate : { 22050.0f, 48000.0f, 96000.0f })
    {
        FmMetalBank fmAlone, fmRun;
        MetalSquareBank squareAlone, squareRun;
        for (auto* bank : { &fmAlone, &fmRun })
            bank->prepare (rate);
        for (auto* bank : { &squareAlone, &squareRun })
            bank->prepare (rate);
        for (int block = 0; block < 60; ++block)
        {
            const std::array<float, 4> base { 0.0f, 300.0f + 9000.0f * unit (random), 8000.0f * unit (random), 4000.0f };
            const float fmPitch = unit (random) < 0.5f ? 1.0f : 0.3f, depth = unit (random);
            for (auto* bank : { &fmAlone, &fmRun })
                bank->setControls (base, fmPitch, depth);
            const float tone = unit (random), pitch = 2.0f * unit (random) - 1.0f;
            for (auto* bank : { &squareAlone, &squareRun })
                bank->setTone (tone, pitch);

            const auto n = (std::size_t) lengths (random);
            std::vector<float> fmOne (n), fmMany (n), squareOne (n), squareMany (n);
            fmAlone.process (fmOne.data(), (int) n);
            squareAlone.process (squareOne.data(), (int) n);
            auto fm = fmRun.beginRun();
            auto square = squareRun.beginRun();
            for (std::size_t i = 0; i < n; ++i)
            {
                fmMany[i] = fm.nextSample();
                squareMany[i] = square.nextSample();
            }
            fmRun.endRun (fm);
            squareRun.endRun (square);
            ASSERT_TRUE (same (fmOne, fmMany)) << rate << " Hz, block " << block;
            ASSERT_TRUE (same (squareOne, squareMany)) << rate << " Hz, block " << block;
        }
        std::vector<float> fmOne (64), fmMany (64);
        fmAlone.process (fmOne.data(), 64);
        fmRun.process (fmMany.data(), 64);
        EXPECT_TRUE (same (fmOne, fmMany)) << rate << " Hz: the states handed back play on alike";
        EXPECT_EQ (fmAlone.carrierLanes().getFrequencies(), fmRun.carrierLanes().getFrequencies());
    }
}

// Two banks side by side give each bank's own samples and states, bit for bit: with controls
// changed between runs, and with one bank's carriers past the sample rate (the full wrap) while
// the other's stay below it.
TEST (FmMetalBankPair, EachBankRendersWhatItRendersAlone)
{
    std::mt19937 random { 9 };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    std::uniform_int_distribution<int> lengths { 0, 300 };
    for (const float rate : { 22050.0f, 48000.0f })
    {
        std::array<FmMetalBank, 2> alone, paired;
        for (auto* banks : { &alone, &paired })
            for (auto& bank : *banks)
                bank.prepare (rate);
        for (int block = 0; block < 60; ++block)
        {
            for (std::size_t k = 0; k < 2; ++k)
            {
                // The second bank passes the sample rate in about half the blocks.
                const float top = k == 1 && unit (random) < 0.5f ? 9000.0f : 1500.0f;
                const std::array<float, 4> base { 200.0f + top * unit (random), 300.0f, top * unit (random), 0.0f };
                const float pitch = unit (random), depth = unit (random);
                alone[k].setControls (base, pitch, depth);
                paired[k].setControls (base, pitch, depth);
            }
            const auto n = (std::size_t) lengths (random);
            std::array<std::vector<float>, 2> one { std::vector<float> (n), std::vector<float> (n) }, both = one;
            for (std::size_t k = 0; k < 2; ++k)
                alone[k].process (one[k].data(), (int) n);
            auto pair = quenz::dsp::FmMetalBankPair::of (paired[0], paired[1]);
            for (std::size_t i = 0; i < n; ++i)
                pair.nextSamples (both[0][i], both[1][i]);
            pair.storeInto (paired[0], paired[1]);
            for (std::size_t k = 0; k < 2; ++k)
                ASSERT_EQ (std::memcmp (one[k].data(), both[k].data(), n * sizeof (float)), 0) << rate << " Hz, block " << block << ", bank " << k;
        }
        for (std::size_t k = 0; k < 2; ++k)
        {
            std::vector<float> one (64), both (64);
            alone[k].process (one.data(), 64);
            paired[k].process (both.data(), 64);
            EXPECT_EQ (std::memcmp (one.data(), both.data(), sizeof (float) * 64), 0) << rate << " Hz, bank " << k << ": the states handed back play on alike";
        }
    }
}
} // namespace
