#include "EffectReports.h"

#include "support/AudioAnalysis.h"
#include "support/EffectRig.h"
#include "support/TestSignals.h"

#include <dsp/effects/FilterEffect.h>
#include <parameters/MixerParams.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

namespace
{
using quenz::test::EffectRig;

/** The master filter on its parameters, driven as a stereo bus at 48 kHz in blocks of 512. */
struct FilterRig
{
    explicit FilterRig (int numChannels = 2)
        : rig (filter, { .sampleRate = 48000.0, .maxBlockSize = 512, .numChannels = numChannels })
    {
    }

    void set (float lowPassHz, float highPassHz, float resonance = 0.5f)
    {
        params.lpfFreqHz->setPlainValueExact (lowPassHz);
        params.hpfFreqHz->setPlainValueExact (highPassHz);
        params.resonance->setPlainValueExact (resonance);
    }

    quenz::dsp::MasterEffectsParams master;
    quenz::dsp::FilterParams& params = master.filter;
    quenz::dsp::FilterEffect filter { params };
    EffectRig rig;
};

/** |H| in dB of the bilinear transform of the fourth-order Butterworth low- or high-pass at fc, pre-warped at fc. */
double butterworthDb (double f, double fc, bool highPass, double fs = 48000.0)
{
    const auto w = std::tan (std::numbers::pi * f / fs) / std::tan (std::numbers::pi * fc / fs);
    const auto w8 = std::pow (w, 8.0);
    return 10.0 * std::log10 ((highPass ? w8 : 1.0) / (1.0 + w8));
}

/** RMS of out over RMS of in, for samples [start, start + length). */
double levelRatio (const std::vector<float>& out, const std::vector<float>& in, std::size_t start, std::size_t length)
{
    return quenz::test::rms (std::span<const float> { out }.subspan (start, length))
           / quenz::test::rms (std::span<const float> { in }.subspan (start, length));
}
} // namespace

TEST (FilterEffect, BothHalvesAtTheirEndsPassTheBlockUntouched)
{
    for (const auto numChannels : { 1, 2 })
    {
        FilterRig f { numChannels };
        const auto noise = quenz::test::whiteNoise (4096, 3, 0.8);
        EXPECT_EQ (f.rig.process (noise, 100), noise) << numChannels;

        // Away and back again: once a reset finds both halves at their ends they are off again.
        f.set (5000.0f, 200.0f);
        f.rig.process (noise);
        EXPECT_NE (f.rig.process (noise), noise);
        f.set (20000.0f, 20.0f);
        f.filter.reset();
        EXPECT_EQ (f.rig.process (noise), noise) << numChannels;
    }
}

TEST (FilterEffect, AtTheMiddleResonanceBothHalvesAreFourthOrderButterworth)
{
    FilterRig f;
    for (const auto fc : { 100.0, 1000.0, 10000.0 })
    {
        for (const auto highPass : { false, true })
        {
            if (highPass)
                f.set (20000.0f, (float) fc);
            else
                f.set ((float) fc, 20.0f);
            const std::array frequencies { fc / 2.0, fc, 2.0 * fc };
            const auto measured = f.rig.responseDb (frequencies, 0.25, 1.0);
            for (std::size_t i = 0; i < frequencies.size(); ++i)
                EXPECT_NEAR (measured[i], butterworthDb (frequencies[i], fc, highPass), 0.1)
                    << (highPass ? "high-pass " : "low-pass ") << fc << " Hz at " << frequencies[i] << " Hz";
        }
    }
}

TEST (FilterEffect, ResonanceSetsTheLevelAtTheCutoff)
{
    // At the cutoff each section has the gain of its Q: the second's 0.5412 times the first's,
    // r × 1.3066 × √2 with r from 0.5 (resonance 0) over 1/√2 (0.5) to 2.5 (1).
    const struct
    {
        float resonance;
        double expectedDb;
    } cases[] = { { 0.0f, -6.02 }, { 0.5f, -3.01 }, { 1.0f, 7.96 } };

    FilterRig f;
    for (const auto& c : cases)
    {
        f.set (2000.0f, 20.0f, c.resonance);
        const std::array frequencies { 2000.0 };
        EXPECT_NEAR (f.rig.responseDb (frequencies, 0.1, 0.5)[0], c.expectedDb, 0.1) << c.resonance;
    }
}

TEST (FilterEffect, SwitchingAHalfOnOrOffFadesOverOneBlock)
{
    // A tone the 19 kHz and 20 kHz low-passes take down by more than 40 dB.
    constexpr int n = 512;
    FilterRig f { 1 };
    const auto tone = quenz::test::sine (23000.0, 48000.0, 12 * n, 0.5);
    const auto block = [&] (int b) { return std::vector<float> (tone.begin() + b * n, tone.begin() + (b + 1) * n); };

    // On: the first block fades linearly from dry to filtered, the next ones are filtered.
    EXPECT_EQ (f.rig.process (block (0)), block (0));
    f.set (19000.0f, 20.0f);
    const auto fading = f.rig.process (block (1));
    EXPECT_EQ (fading[0], block (1)[0]);
    for (int segment = 0; segment < 8; ++segment)
    {
        const auto expected = 1.0 - (segment + 0.5) / 8.0; // the fade at the segment's middle; the filtered part adds < 0.01
        EXPECT_NEAR (levelRatio (fading, block (1), (std::size_t) segment * 64, 64), expected, 0.02) << segment;
    }
    for (int b = 2; b < 6; ++b)
        EXPECT_LT (quenz::test::gainToDb (levelRatio (f.rig.process (block (b)), block (b), 0, n)), -40.0) << b;

    // Off: filtered while the cutoff glides back (0.05 s: four whole blocks), faded to dry in the
    // block where it arrives, untouched from then on.
    f.set (20000.0f, 20.0f);
    for (int b = 6; b < 10; ++b)
        EXPECT_LT (quenz::test::gainToDb (levelRatio (f.rig.process (block (b)), block (b), 0, n)), -40.0) << b;
    const auto arriving = f.rig.process (block (10));
    EXPECT_LT (levelRatio (arriving, block (10), 0, 64), 0.08);
    EXPECT_NEAR (levelRatio (arriving, block (10), n - 64, 64), 1.0 - 0.5 / 8.0, 0.02);
    EXPECT_EQ (f.rig.process (block (11)), block (11));
}

TEST (FilterEffect, EachChannelOfABusIsFilteredAsAVoiceIs)
{
    // A bus filters its two channels side by side; each must come out as a lone channel does.
    FilterRig mono { 1 }, stereo { 2 };
    for (auto* f : { &mono, &stereo })
    {
        f->set (2500.0f, 120.0f, 0.9f);
        f->filter.reset();
    }
    const auto noise = quenz::test::whiteNoise (4096, 5, 0.5);
    EXPECT_EQ (stereo.rig.process (noise), mono.rig.process (noise));
    const auto channels = stereo.rig.processChannels ({ noise, noise });
    EXPECT_EQ (channels[0], channels[1]);
}

TEST (FilterEffect, ReportsItsSectionAndNoAmount)
{
    FilterRig f;
    quenz::test::expectReport (f.filter,
                               { .name = "Master Filter",
                                 .amounts = {},
                                 .sections = { { "Filter", { f.params.hpfFreqHz.get(), f.params.lpfFreqHz.get(), f.params.resonance.get() } } } });
}
