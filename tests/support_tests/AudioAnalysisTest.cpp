/*
 * Checks the audio-analysis helpers against signals whose answers are known in advance: sines of
 * given level and frequency, seeded white noise, and sines or noise decaying at a known rate. The
 * cases cover level measures and segments, the FFT against a direct DFT, peak frequency and
 * amplitude between bins, band energies and spectral centroids, decay slope, T60 and envelope, and
 * onset detection. Edge cases such as silence, empty input and too-short input are checked
 * alongside for their fixed results.
 */
#include "support/AudioAnalysis.h"
#include "support/Fft.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace quenz::test;

TEST (AudioAnalysis, LevelsOfASineAndOfSilence)
{
    const auto signal = sine (1000.0, 48000.0, 48000, 0.5);
    EXPECT_NEAR (peak (signal), 0.5f, 1.0e-6f);
    // A sine of amplitude 0.5 has a mean square of 0.25 / 2 = 0.125, so its RMS is 0.5 / √2, and
    // its energy summed over 48000 samples is 48000 × 0.125 = 6000.
    EXPECT_NEAR (rms (signal), 0.5 / std::sqrt (2.0), 1.0e-6);
    EXPECT_NEAR (energy (signal), 48000.0 * 0.125, 1.0e-3);
    EXPECT_EQ (peak ({}), 0.0f);
    EXPECT_EQ (rms ({}), 0.0);
    // Zero gain gives a floor of −400 dB instead of minus infinity.
    EXPECT_EQ (gainToDb (0.0), -400.0);
    EXPECT_DOUBLE_EQ (gainToDb (10.0), 20.0);

    // Start and length are in seconds: 0.5 s is sample 24000 and 0.25 s is 12000 samples, and the
    // segment points into the signal's own storage instead of a copy.
    const auto tail = segment (signal, 48000.0, 0.5, 0.25);
    EXPECT_EQ (tail.data(), signal.data() + 24000);
    EXPECT_EQ (tail.size(), 12000u);
    // With no length the segment runs to the end (48000 − 36000 = 12000 samples); a start past the
    // end gives nothing.
    EXPECT_EQ (segment (signal, 48000.0, 0.75).size(), 12000u);
    EXPECT_TRUE (segment (signal, 48000.0, 2.0).empty());
}

TEST (AudioAnalysis, FftMatchesTheDefiningSum)
{
    const auto signal = whiteNoise (64, 7);
    std::vector<std::complex<double>> data (signal.begin(), signal.end());
    fft (data);
    // Bins 0, 32 (Nyquist) and 63 cover the edges and the middle of a 64-point transform.
    for (std::size_t k : { 0u, 1u, 5u, 32u, 63u })
    {
        std::complex<double> expected;
        for (std::size_t n = 0; n < signal.size(); ++n)
            expected += (double) signal[n] * std::polar (1.0, -2.0 * std::numbers::pi * (double) (k * n) / 64.0);
        EXPECT_NEAR (std::abs (data[k] - expected), 0.0, 1.0e-12) << k;
    }
}

TEST (AudioAnalysis, SpectralPeakReadsFrequencyAndAmplitudeBetweenBins)
{
    struct Case
    {
        double frequency, sampleRate, seconds, amplitude;
    };
    for (const auto& c : { Case { 1000.3, 48000.0, 0.25, 0.7 },
                           Case { 1000.3, 22050.0, 0.1, 0.1 },
                           Case { 55.55, 44100.0, 0.5, 1.0 },
                           Case { 7777.7, 96000.0, 0.05, 0.02 },
                           Case { 15123.4, 44100.0, 0.2, 0.5 } })
    {
        SCOPED_TRACE (testing::Message() << c.frequency << " Hz at " << c.sampleRate);
        // The tolerance of 0.01 Hz is far finer than the bin width, which for 0.25 s at 48 kHz is
        // 4 Hz, so the peak must be interpolated between bins.
        const auto signal = sine (c.frequency, c.sampleRate, (std::size_t) (c.seconds * c.sampleRate), c.amplitude, 0.3);
        const auto found = spectralPeak (signal, c.sampleRate);
        EXPECT_NEAR (found.frequency, c.frequency, c.frequency * 0.0005); // within 0.05 %
        EXPECT_NEAR (found.frequency, c.frequency, 0.01); // and in fact within a hundredth of a hertz
        EXPECT_NEAR (gainToDb (found.amplitude / c.amplitude), 0.0, 0.01);
    }
}

TEST (AudioAnalysis, SpectralPeakFindsTheStrongestSineInsideItsRangeThroughNoise)
{
    // The 4321 Hz sine is 20 dB below the 300 Hz one, so only the frequency range passed to
    // spectralPeak lets it be found.
    const auto signal = mix (mix (sine (300.0, 48000.0, 24000, 1.0), sine (4321.0, 48000.0, 24000, 0.1)),
                             whiteNoise (24000, 3, 0.05));
    EXPECT_NEAR (spectralPeak (signal, 48000.0).frequency, 300.0, 0.05);
    const auto upper = spectralPeak (signal, 48000.0, 1000.0, 10000.0);
    EXPECT_NEAR (upper.frequency, 4321.0, 0.1);
    EXPECT_NEAR (gainToDb (upper.amplitude / 0.1), 0.0, 0.2);
    // Three samples are too few to find a peak, and the result's frequency is then 0.
    EXPECT_EQ (spectralPeak (std::vector<float> (3, 1.0f), 48000.0).frequency, 0.0);
}

TEST (AudioAnalysis, AmplitudeAtOneFrequencyIgnoresTheOthers)
{
    const auto signal = mix (sine (440.0, 48000.0, 9600, 0.3), sine (3000.0, 48000.0, 9600, 0.5));
    EXPECT_NEAR (amplitudeAt (signal, 48000.0, 440.0), 0.3, 0.3 * 0.001);
    EXPECT_NEAR (amplitudeAt (signal, 48000.0, 3000.0), 0.5, 0.5 * 0.001);
    EXPECT_LT (amplitudeAt (signal, 48000.0, 1500.0), 1.0e-4);
}

TEST (AudioAnalysis, BandEnergiesOfAPartitionAddUpToTheWhole)
{
    const auto noise = whiteNoise (10000, 11, 0.5);
    const auto total = energy (noise);
    // The top band reaches just past 24000 Hz, Nyquist at 48 kHz, so the three bands together
    // cover every bin.
    const auto parts = bandEnergy (noise, 48000.0, 0.0, 1000.0) + bandEnergy (noise, 48000.0, 1000.0, 12000.0)
                       + bandEnergy (noise, 48000.0, 12000.0, 24000.1);
    EXPECT_NEAR (parts, total, total * 1.0e-9);
    EXPECT_NEAR (bandEnergyShare (noise, 48000.0, 0.0, 12000.0), 0.5, 0.03); // white: half below half of Nyquist

    const auto tone = sine (1000.0, 48000.0, 4800, 1.0);
    EXPECT_GT (bandEnergyShare (tone, 48000.0, 900.0, 1100.0), 0.98); // the rest leaks from its cut ends
    EXPECT_LT (bandEnergyShare (tone, 48000.0, 2000.0, 24000.0), 0.001);
    EXPECT_EQ (bandEnergyShare (std::vector<float> (100, 0.0f), 48000.0, 0.0, 1000.0), 0.0);
}

TEST (AudioAnalysis, SpectralCentroidSitsBetweenEqualPartials)
{
    EXPECT_NEAR (spectralCentroid (sine (2500.0, 48000.0, 8192, 0.5), 48000.0), 2500.0, 2500.0 * 0.01);
    const auto pair = mix (sine (1000.0, 48000.0, 8192, 0.5), sine (3000.0, 48000.0, 8192, 0.5));
    // Equal partials at 1000 and 3000 Hz average to 2000 Hz; limiting the range to 2000–24000 Hz
    // leaves only the 3000 Hz partial.
    EXPECT_NEAR (spectralCentroid (pair, 48000.0), 2000.0, 2000.0 * 0.01);
    EXPECT_NEAR (spectralCentroid (pair, 48000.0, 2000.0, 24000.0), 3000.0, 3000.0 * 0.01);
    // White noise spreads evenly up to Nyquist, so its centroid lies midway at 12000 Hz.
    EXPECT_NEAR (spectralCentroid (whiteNoise (48000, 5), 48000.0), 12000.0, 12000.0 * 0.03);
    EXPECT_EQ (spectralCentroid (std::vector<float> (64, 0.0f), 48000.0), 0.0);
}

TEST (AudioAnalysis, DecayRateAndT60OfKnownDecays)
{
    struct Case
    {
        const char* name;
        std::vector<float> signal;
        double sampleRate, t60;
    };
    auto noise = whiteNoise (44100, 9);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] *= (float) std::pow (10.0, -3.0 * (double) i / (44100.0 * 0.3));

    const Case cases[] {
        { "440 Hz", decayingSine (440.0, 48000.0, 48000, 0.5), 48000.0, 0.5 },
        { "80 Hz, long", decayingSine (80.0, 44100.0, 3 * 44100, 1.2, 0.3), 44100.0, 1.2 },
        { "5 kHz, short", decayingSine (5000.0, 96000.0, 9600, 0.04), 96000.0, 0.04 },
        { "noise", noise, 44100.0, 0.3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_NEAR (t60Seconds (c.signal, c.sampleRate), c.t60, c.t60 * 0.02);
        // A T60 of t seconds means a slope of −60 / t dB per second: −120 dB/s for the 0.5 s case.
        EXPECT_NEAR (decaySlopeDbPerSecond (c.signal, c.sampleRate), -60.0 / c.t60, 60.0 / c.t60 * 0.02);
    }

    // Silence has no decay to measure and gives NaN.
    EXPECT_TRUE (std::isnan (t60Seconds (std::vector<float> (100, 0.0f), 48000.0)));
}

TEST (AudioAnalysis, EnvelopeFallsWithTheDecay)
{
    const auto levels = envelopeDb (decayingSine (1000.0, 48000.0, 48000, 0.5), 48000.0, 0.01);
    // 48000 samples in 0.01 s windows at 48 kHz make 48000 / 480 = 100 levels.
    ASSERT_EQ (levels.size(), 100u);
    // 120 dB per second: 12 dB from each 0.1 s to the next.
    for (std::size_t i = 10; i < levels.size(); i += 10)
        EXPECT_NEAR (levels[i - 10] - levels[i], 12.0, 0.2) << i;
}

TEST (AudioAnalysis, OnsetsOfHitsAlsoOverAPreviousTail)
{
    const double rate = 48000.0;
    std::vector<float> signal (48000, 0.0f);
    const auto addHit = [&] (std::size_t at, double frequency, double amplitude) {
        const auto hit = decayingSine (frequency, rate, signal.size() - at, 0.4, amplitude);
        for (std::size_t i = 0; i < hit.size(); ++i)
            signal[at + i] += hit[i];
    };
    addHit (1000, 200.0, 0.8);
    addHit (9000, 1500.0, 0.9); // 0.17 s into the first hit's tail, which is still at −20 dB
    addHit (30000, 60.0, 0.05); // a quiet low hit after the others have faded

    const auto found = onsets (signal, rate);
    ASSERT_EQ (found.size(), 3u);
    // The tolerance of 48 samples is 1 ms at 48 kHz.
    EXPECT_NEAR ((double) found[0], 1000.0, 48.0);
    EXPECT_NEAR ((double) found[1], 9000.0, 48.0);
    EXPECT_NEAR ((double) found[2], 30000.0, 48.0);

    EXPECT_TRUE (onsets (std::vector<float> (4800, 0.0f), rate).empty());
    EXPECT_EQ (onsets (sine (50.0, rate, 48000), rate), (std::vector<std::size_t> { 1 })); // sin (0) is 0
    const auto bursts = mix (noiseBurst (48000, 2400, 4800), toneBurst (3000.0, rate, 48000, 24000, 4800));
    const auto burstOnsets = onsets (bursts, rate);
    ASSERT_EQ (burstOnsets.size(), 2u);
    // The noise burst is found at its first sample, 2400; the tone burst only within 1 ms of
    // sample 24000.
    EXPECT_EQ (burstOnsets[0], 2400u);
    EXPECT_NEAR ((double) burstOnsets[1], 24000.0, 48.0);
}
