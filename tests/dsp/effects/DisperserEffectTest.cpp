/*
 * Tests the disperser, an 88-section cascade whose output is read at a tap chosen by the
 * dispersion amount. The fixture writes plain values into snare a's disperser parameters and
 * renders them through effects built on an effect rig. The tests check four things: bit-exact
 * pass-through at amount zero with a clean restart afterwards, the pure delay each kernel adds at
 * full amount, unity magnitude with a group-delay peak at the set frequency, and linear reading
 * between neighbouring taps. They also check that frequency and Q changes take effect at once,
 * that the kernel follows the CPU record, and the reported parameters.
 */
#include "EffectReports.h"
#include "VoiceEffectBlocks.h"

#include <dsp/common/CPU_Features.h>
#include <dsp/effects/DisperserEffect.h>

#include <support/AudioAnalysis.h>
#include <support/EffectRig.h>
#include <support/Fft.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;
using Kernel = dsp::DisperserEffect::Kernel;

/** The amount at which the output is read at tap t (t sections along the cascade). */
float amountForTap (double tap)
{
    // Tap 52 gives (52/88)^(4/3) ≈ 0.496, and tap 88 gives 1, the whole cascade; the inverse is
    // tap = 88 × amount^(3/4).
    return (float) std::pow (tap / 88.0, 4.0 / 3.0);
}

// set writes the parameters, and render then builds a new effect and rig from them, so each render
// starts from an empty cascade at the current settings.
struct DisperserEffectTest : ::testing::Test
{
    void set (float amount, float frequency, float q)
    {
        setPlain (disperser.dispersion, amount);
        setPlain (disperser.freq, frequency);
        setPlain (disperser.q, q);
    }

    std::vector<float> render (Kernel kernel, const std::vector<float>& input)
    {
        dsp::DisperserEffect effect { disperser, kernel };
        EffectRig rig { effect };
        return rig.process (input);
    }

    VoiceEffectBlocks blocks;
    dsp::DisperserParams& disperser = blocks.snareA.chainParams.disperser;
};

/** The group delay in samples at every bin of an impulse response's spectrum: Re (DFT (n h) / DFT (h)). */
std::vector<double> groupDelay (const std::vector<float>& h, std::size_t fftSize)
{
    // Weighting h[n] by n and dividing its spectrum by that of h gives the group delay bin by bin;
    // the rectangular window leaves the response unweighted.
    std::vector<float> rampWeighted (h.size());
    for (std::size_t n = 0; n < h.size(); ++n)
        rampWeighted[n] = (float) n * h[n];
    const auto spectrum = spectrumOf (h, fftSize, Window::rectangular);
    const auto weighted = spectrumOf (rampWeighted, fftSize, Window::rectangular);
    std::vector<double> delay (spectrum.size());
    for (std::size_t k = 0; k < spectrum.size(); ++k)
        delay[k] = (weighted[k] / spectrum[k]).real();
    return delay;
}
} // namespace

TEST_F (DisperserEffectTest, AtAmountZeroAfterItsGlideTheVoicePassesBitExactAndTheCascadeStartsAfresh)
{
    // Active settings come first, so the output is known to differ before the amount is taken
    // down.
    set (0.8f, 350.0f, 0.3f);
    dsp::DisperserEffect effect { disperser };
    EffectRig rig { effect, { .maxBlockSize = 480 } };
    const auto input = mix (whiteNoise (4800, 5, 0.5), decayingSine (180.0, testRate, 4800, 0.1));
    EXPECT_NE (rig.process (input), input);

    setPlain (disperser.dispersion, 0.0f);
    rig.process (input); // the 50 ms glide down
    // Once the glide has finished, the next block must equal the input sample for sample.
    EXPECT_EQ (rig.process (input), input);

    // Raised again, it sounds like an effect that was never on: nothing of the earlier sound
    // is left in the cascade.
    setPlain (disperser.dispersion, 1.0f);
    const auto again = rig.process (input);
    setPlain (disperser.dispersion, 0.0f);
    // The reference is built at amount zero and then raised, so it glides up from zero just as the
    // reused effect does; equal output shows that nothing of the earlier sound stayed in the
    // cascade.
    dsp::DisperserEffect fresh { disperser };
    EffectRig freshRig { fresh, { .maxBlockSize = 480 } };
    setPlain (disperser.dispersion, 1.0f);
    EXPECT_EQ (freshRig.process (input), again);
}

TEST_F (DisperserEffectTest, AtFullAmountAnImpulseArrivesAfterTheDelaysOfItsGrouping)
{
    // Through all 88 sections: 87 − floor (87 / W) one-sample delays.
    set (1.0f, 400.0f, 0.5f);
    // For four lanes, 87 − floor(87/4) = 87 − 21 = 66; for eight lanes, 87 − 10 = 77; every sample
    // before that delay must be exactly zero.
    for (const auto& [kernel, delay] : { std::pair { Kernel::fourLanes, 66 }, std::pair { Kernel::eightLanes, 77 } })
    {
        dsp::DisperserEffect effect { disperser, kernel };
        EffectRig rig { effect };
        const auto response = rig.impulseResponse (1024);
        for (int n = 0; n < delay; ++n)
            ASSERT_EQ (response[(std::size_t) n], 0.0f) << "W delay " << delay << ", sample " << n;
        EXPECT_NE (response[(std::size_t) delay], 0.0f) << delay;
    }
}

TEST_F (DisperserEffectTest, TheCascadeIsAnAllPassWhoseGroupDelayPeaksAtTheFrequency)
{
    // 2^16 samples fix the bin spacing used to find the group-delay peak and give the tails room
    // to die away.
    constexpr std::size_t length = 1 << 16;
    const auto impulseResponse = [&] (Kernel kernel, float frequency, float q) {
        const juce::ScopedNoDenormals noDenormals; // as on the audio thread: the tails die away quickly
        set (1.0f, frequency, q);
        dsp::DisperserEffect effect { disperser, kernel };
        EffectRig rig { effect };
        return rig.impulseResponse ((int) length);
    };

    // The voices' own settings and the sharpest Q. (Single-precision coefficients leave a ripple
    // that grows as the frequency falls: about 0.03 dB at 100 Hz and Q 2.)
    for (const auto kernel : { Kernel::fourLanes, Kernel::eightLanes })
        for (const auto& [frequency, q] : { std::pair { 350.0f, 0.3f }, std::pair { 400.0f, 0.2f }, std::pair { 500.0f, 0.5f },
                                            std::pair { 400.0f, 2.0f }, std::pair { 1000.0f, 2.0f } })
        {
            // Every bin must stay within 0.01 dB of unity gain, which is what makes the cascade an
            // all-pass.
            const auto spectrum = spectrumOf (impulseResponse (kernel, frequency, q), length, Window::rectangular);
            for (std::size_t k = 0; k < spectrum.size(); ++k)
                ASSERT_NEAR (gainToDb (std::abs (spectrum[k])), 0.0, 0.01) << frequency << " Hz, Q " << q << ", bin " << k;
        }

    for (const float frequency : { 150.0f, 500.0f, 1000.0f })
    {
        const auto delay = groupDelay (impulseResponse (Kernel::fourLanes, frequency, 2.0f), length);
        // The search skips bin 0 and stops below 5 kHz; the peak must lie within 5 % of the set
        // frequency, e.g. 950–1050 Hz for 1000 Hz.
        std::size_t peakBin = 1;
        for (std::size_t k = 1; (double) k * testRate / length < 5000.0; ++k)
            if (delay[k] > delay[peakBin])
                peakBin = k;
        EXPECT_NEAR ((double) peakBin * testRate / length, frequency, 0.05 * frequency);
    }
}

TEST_F (DisperserEffectTest, AFractionalTapIsReadLinearlyBetweenItsNeighbours)
{
    const auto input = mix (whiteNoise (9600, 8, 0.5), toneBurst (300.0, testRate, 9600, 100, 2000, 0.5));
    for (const auto kernel : { Kernel::fourLanes, Kernel::eightLanes })
    {
        // Amounts for taps 52 and 53 bracket amount 0.5.
        set (amountForTap (52.0), 350.0f, 0.6f);
        const auto tap52 = render (kernel, input);
        setPlain (disperser.dispersion, amountForTap (53.0));
        const auto tap53 = render (kernel, input);
        setPlain (disperser.dispersion, 0.5f);
        const auto between = render (kernel, input);

        // Amount 0.5 maps to tap 88 × 0.5^(3/4) ≈ 52.33, so the expected output is about two
        // thirds of tap 52 plus one third of tap 53.
        const auto fraction = 88.0 * std::pow (0.5, 0.75) - 52.0;
        double largestError = 0.0, largestStep = 0.0;
        for (std::size_t n = 0; n < input.size(); ++n)
        {
            const auto expected = (1.0 - fraction) * tap52[n] + fraction * tap53[n];
            largestError = std::max (largestError, std::abs (between[n] - expected));
            largestStep = std::max (largestStep, (double) std::abs (tap53[n] - tap52[n]));
        }
        // The taps must differ by more than 0.05 somewhere, or any blend would pass the error
        // check.
        EXPECT_GT (largestStep, 0.05);
        EXPECT_LT (largestError, 1.0e-5);
    }
}

TEST_F (DisperserEffectTest, FrequencyAndQChangesTakeEffectWholeAtTheNextBlock)
{
    // The impulse sits at sample 512, so the first 512-sample block runs the effect on silence
    // under the old settings.
    const auto impulseAfterSilence = impulse (1024, 512);
    for (const auto& [frequency, q] : { std::pair { 900.0f, 0.3f }, std::pair { 350.0f, 1.8f } })
    {
        set (1.0f, 350.0f, 0.3f);
        dsp::DisperserEffect changed { disperser };
        EffectRig changedRig { changed, { .maxBlockSize = 512 } };
        changedRig.process ({ impulseAfterSilence.begin(), impulseAfterSilence.begin() + 512 });
        // The change lands between blocks; the next block's response must match a new effect built
        // at the new settings, so neither frequency nor Q glides.
        set (1.0f, frequency, q);
        const auto next = changedRig.process ({ impulseAfterSilence.begin() + 512, impulseAfterSilence.end() });

        dsp::DisperserEffect fresh { disperser };
        EffectRig freshRig { fresh, { .maxBlockSize = 512 } };
        EXPECT_EQ (next, freshRig.impulseResponse (512)) << frequency << " Hz, Q " << q;
    }
}

TEST_F (DisperserEffectTest, TheKernelFollowsTheCpuRecordAndAvxSoundsLikeEightLanesOnFourLaneRegisters)
{
    const bool avx = CPU_Features::get_shared_instance()->useAVX;
    // Without an explicit kernel, the effect picks eightLanesAvx when the CPU record reports AVX
    // and fourLanes otherwise.
    EXPECT_EQ (dsp::DisperserEffect { disperser }.getKernel(), avx ? Kernel::eightLanesAvx : Kernel::fourLanes);
    if (! avx)
        GTEST_SKIP() << "no AVX here: the AVX kernel stands in as the four-lane one";

    // A glide of the amount between two settings, so every tap is read somewhere.
    const auto input = mix (whiteNoise (24000, 11, 0.5), decayingSine (220.0, testRate, 24000, 0.3));
    const auto renderGlide = [&] (Kernel kernel) {
        set (0.2f, 600.0f, 1.2f);
        dsp::DisperserEffect effect { disperser, kernel };
        EXPECT_EQ (effect.getKernel(), kernel);
        EffectRig rig { effect };
        auto output = rig.process ({ input.begin(), input.begin() + 4096 });
        // Raising the amount from 0.2 to 1 at sample 4096 makes the read tap glide across the
        // cascade during the second block.
        setPlain (disperser.dispersion, 1.0f);
        const auto rest = rig.process ({ input.begin() + 4096, input.end() });
        output.insert (output.end(), rest.begin(), rest.end());
        return output;
    };
    // The AVX kernel must match the plain eight-lane kernel bit for bit.
    EXPECT_EQ (renderGlide (Kernel::eightLanesAvx), renderGlide (Kernel::eightLanes));
}

TEST_F (DisperserEffectTest, ReportsItsDispersionAsAmountAndFrequencyAndQAsItsSection)
{
    // Dispersion is the only amount; frequency and Q, in that order, form the single Dispersion
    // section.
    expectReport (dsp::DisperserEffect { disperser },
                  { .name = "Disperser",
                    .amounts = { disperser.dispersion.get() },
                    .sections = { { "Dispersion", { disperser.freq.get(), disperser.q.get() } } } });
}
