#include "support/AudioAnalysis.h"
#include "support/StandardVoiceChecks.h"
#include "support/VoiceParamsTree.h"
#include "support/VoiceRig.h"

#include <dsp/voices/ClapVoice.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>
#include <vector>

namespace
{
using quenz::dsp::ClapVoice;
using quenz::test::applySettings;
using quenz::test::Hit;
using quenz::test::VoiceRig;

constexpr int clapNote = 69;

struct Clap : ::testing::Test
{
    quenz::test::VoiceParamsTree tree;
    quenz::dsp::ClapParams& params = tree.voices.clap;

    quenz::test::VoiceFactory<> factory()
    {
        return [this] (quenz::test::VoiceArenas& arenas) { return arenas.objects.construct<ClapVoice> (params, arenas.chains); };
    }

    /** Velocity mode 2 (every hit at full level) unless quiet: then the softest hits, well below the soft clip. */
    std::vector<float> render (double seconds, const std::vector<Hit>& hits, double rate = 48000.0, int blockSize = 64, bool quiet = false)
    {
        VoiceRig<> rig { factory(), { .voiceIndex = 9, .sampleRate = rate, .velocityMode = quiet ? 1 : 2, .minLevel = 0.1f, .runEffects = false } };
        return rig.render (rig.samples (seconds), blockSize, hits);
    }

    /** Hands that die away well before the next one, each placed by the level jump at its start. */
    void setShortHands (float hands, float spreadMs)
    {
        applySettings ({ { params.numHands.get(), hands },
                         { params.spread.get(), spreadMs },
                         { params.early_decay.get(), 4.0f },
                         { params.late_decay.get(), 4.0f },
                         { params.resfreq.get(), 8000.0f } });
        for (auto& offset : params.hands_off)
            applySettings ({ { offset.get(), 1.0f } });
    }

    /** Soft hits, whose hands the soft clip leaves apart. */
    std::vector<float> renderHands (const std::vector<Hit>& hits, double rate = 48000.0, double seconds = 0.15)
    {
        auto quietHits = hits;
        for (auto& hit : quietHits)
            hit.message = juce::MidiMessage::noteOn (1, clapNote, (juce::uint8) 1);
        return render (seconds, quietHits, rate, 64, true);
    }

    /** Onsets in ms. */
    static std::vector<double> handOnsetsMs (const std::vector<float>& output, double rate)
    {
        const quenz::test::OnsetSettings settings { .hopSeconds = 0.0005, .lookbackSeconds = 0.0015, .riseDb = 8.0, .minGapSeconds = 0.004 };
        std::vector<double> ms;
        for (const auto sample : quenz::test::onsets (output, rate, settings))
            ms.push_back (1000.0 * (double) sample / rate);
        return ms;
    }
};

TEST_F (Clap, PassesTheStandardVoiceChecks)
{
    // The noise is drawn for every sample the voice renders, from the start of the block in which
    // it woke: a hit inside a block meets other noise in blocks of another size, and the noise runs
    // on through a reset. Those renders are compared by their envelopes, which a single hand's
    // few cycles of noise still move by a dB or two.
    quenz::test::runStandardVoiceChecks ({ .slot = quenz::Voice::Clap,
                                           .make = factory(),
                                           .parameters = &params,
                                           .runEffects = false,
                                           .blockSizes = { .envelopeDb = 3.0f },
                                           .afterReset = { .envelopeDb = 3.0f } });
}

TEST_F (Clap, HandsFallEvenlyOverTheSpread)
{
    // Rendered in blocks of 64 samples: every hand after the first comes from a block without a hit.
    setShortHands (5.0f, 40.01f);
    const auto onsets = handOnsetsMs (renderHands ({ { 0, clapNote } }), 48000.0);
    ASSERT_EQ (onsets.size(), 5u);
    for (std::size_t k = 1; k < onsets.size(); ++k)
        EXPECT_NEAR (onsets[k] - onsets[k - 1], 10.0025, 0.1) << k;
}

TEST_F (Clap, TheHandCountRoundsHalvesToEven)
{
    for (const auto& [hands, expected] : { std::pair { 8.0f, 8u }, std::pair { 4.5f, 4u }, std::pair { 2.0f, 2u } })
    {
        setShortHands (hands, 50.0f);
        const auto onsets = handOnsetsMs (renderHands ({ { 0, clapNote } }), 48000.0);
        ASSERT_EQ (onsets.size(), expected) << hands;
        EXPECT_NEAR (onsets.back() - onsets.front(), 50.0, 0.1) << hands;
    }
}

TEST_F (Clap, DelaysStayWithinTheLine)
{
    // 50 ms at 192 kHz is 9600 samples: the last hand comes at the end of the line instead.
    setShortHands (2.0f, 50.0f);
    const auto limited = handOnsetsMs (renderHands ({ { 0, clapNote } }, 192000.0), 192000.0);
    ASSERT_EQ (limited.size(), 2u);
    EXPECT_NEAR (limited[1] - limited[0], 1000.0 * 8191.0 / 192000.0, 0.1);

    // At 1 kHz five hands over 5 ms lie 1.25 samples apart; with offsets of 0.5 the second early
    // gap is below a sample. Every hand still strikes once, within the spread: none is read from
    // the far end of the line, 8192 samples later.
    setShortHands (5.0f, 5.0f);
    applySettings ({ { params.resfreq.get(), 150.0f }, { params.hands_off[0].get(), 0.5f } });
    const auto slow = render (10.0, { { 0, clapNote } }, 1000.0, 16);
    EXPECT_GT (quenz::test::peak (quenz::test::segment (slow, 1000.0, 0.0, 0.05)), 0.01f);
    EXPECT_LT (quenz::test::peak (quenz::test::segment (slow, 1000.0, 8.0, 1.0)), 1.0e-4f);
}

TEST_F (Clap, HitsCloserThanTheSpreadOverlap)
{
    setShortHands (5.0f, 40.0f);
    const auto onsets = handOnsetsMs (renderHands ({ { 0, clapNote }, { 960, clapNote } }), 48000.0);
    // 0, 10, 20, 30, 40 and 20, 30, 40, 50, 60 ms.
    ASSERT_EQ (onsets.size(), 7u);
    EXPECT_NEAR (onsets.back() - onsets.front(), 60.0, 0.2);
}

TEST_F (Clap, TheNoiseRingsAtItsPitch)
{
    // Many long hits, so that the noise's spectrum is smooth; its peak is read as the centre of
    // the power between an octave below and an octave above the pitch.
    applySettings ({ { params.late_decay.get(), 400.0f } });
    std::vector<Hit> hits;
    for (int k = 0; k < 20; ++k)
        hits.emplace_back (k * 4800, clapNote);
    std::vector<double> ratios;
    for (const auto pitch : { 500.0f, 1000.0f, 2000.0f })
    {
        applySettings ({ { params.resfreq.get(), pitch } });
        const auto output = render (2.0, hits);
        EXPECT_LT (quenz::test::peak (output), 1.0f);
        ratios.push_back (quenz::test::spectralCentroid (output, 48000.0, 0.5 * pitch, 2.0 * pitch) / pitch);
    }
    const auto [low, high] = std::minmax_element (ratios.begin(), ratios.end());
    EXPECT_LT (*high / *low, 1.03) << "peak / pitch from " << *low << " to " << *high;
    std::cout << "clap peak / pitch at 500, 1000, 2000 Hz: " << ratios[0] << " " << ratios[1] << " " << ratios[2] << "\n";
}

TEST_F (Clap, TheLateDecaySetsTheTail)
{
    std::vector<double> t60s;
    for (const auto decay : { 20.0f, 80.0f, 300.0f })
    {
        applySettings ({ { params.late_decay.get(), decay } });
        t60s.push_back (quenz::test::t60Seconds (render (2.0, { { 0, clapNote } }), 48000.0));
    }
    EXPECT_LT (t60s[0], t60s[1]);
    EXPECT_LT (t60s[1], t60s[2]);
}

TEST_F (Clap, LoudInputStaysWithinFullScale)
{
    applySettings ({ { params.resonatorRfb.get(), 500000.0f }, { params.res_rmult.get(), 0.0f }, { params.numHands.get(), 8.0f } });
    const auto output = render (0.3, { { 0, clapNote, 127 }, { 100, clapNote, 127 } });
    EXPECT_LT (quenz::test::peak (output), 1.0f);
    EXPECT_GT (quenz::test::peak (output), 0.5f);
}
} // namespace
