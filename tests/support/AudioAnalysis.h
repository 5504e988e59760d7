#pragma once

// Measures of rendered audio that every DSP test uses: levels, pitch, decay, onsets and spectra.
// Tests compare these against what a model should do instead of counting zero crossings or
// copying the model's arithmetic.

#include <cstddef>
#include <span>
#include <vector>

namespace quenz::test
{
/** The largest absolute sample (0 for no samples). */
[[nodiscard]] float peak (std::span<const float> signal) noexcept;

/** The root mean square (0 for no samples), summed in double precision. */
[[nodiscard]] double rms (std::span<const float> signal) noexcept;

/** The sum of the squared samples. */
[[nodiscard]] double energy (std::span<const float> signal) noexcept;

/** 20 log10 of a gain; silence is −400 dB rather than −infinity, so it still compares. */
[[nodiscard]] double gainToDb (double gain) noexcept;

/** The samples from startSeconds on, at most lengthSeconds of them (all the rest when negative). */
[[nodiscard]] std::span<const float> segment (std::span<const float> signal, double sampleRate, double startSeconds, double lengthSeconds = -1.0) noexcept;

/** The strongest sinusoid of a signal. */
struct SpectralPeak
{
    double frequency = 0.0; // Hz, between bins
    double amplitude = 0.0; // of the sinusoid (a sine of amplitude a reads a)
};

/**
 * The strongest spectral peak between minHz and maxHz: a Hann window over the whole signal,
 * zero-padded four times, and a parabola through the log magnitudes of the peak bin and its
 * neighbours. A steady sine of a few dozen cycles or more reads within a few millihertz.
 */
[[nodiscard]] SpectralPeak spectralPeak (std::span<const float> signal, double sampleRate, double minHz = 0.0, double maxHz = 1.0e12);

/**
 * The amplitude of the signal's component at one frequency: Hann-windowed correlation with a
 * complex tone. Other components leak in only through the window's side lobes, so it reads a
 * steady sine's level through distortion and noise (an effect's response at that frequency).
 */
[[nodiscard]] double amplitudeAt (std::span<const float> signal, double sampleRate, double frequency);

/**
 * The signal's energy in [loHz, hiHz) (sum of squared samples, by Parseval over an unwindowed,
 * zero-padded spectrum): the bands of a partition add up to energy (signal).
 */
[[nodiscard]] double bandEnergy (std::span<const float> signal, double sampleRate, double loHz, double hiHz);

/** bandEnergy as a share of the whole energy (0 for silence). */
[[nodiscard]] double bandEnergyShare (std::span<const float> signal, double sampleRate, double loHz, double hiHz);

/**
 * The power-weighted mean frequency of the Hann-windowed spectrum between loHz and hiHz (0 for
 * silence). Weighting by power keeps a partial's weight independent of where it falls between bins.
 */
[[nodiscard]] double spectralCentroid (std::span<const float> signal, double sampleRate, double loHz = 0.0, double hiHz = 1.0e12);

/** A short-time level curve: the RMS of consecutive windows of windowSeconds, in dB. */
[[nodiscard]] std::vector<double> envelopeDb (std::span<const float> signal, double sampleRate, double windowSeconds);

/**
 * The decay rate in dB per second (negative for a decay) between the points where the backward
 * (Schroeder) integral of the energy has fallen by fromDb and by toDb: a straight-line fit,
 * insensitive to the beating of partials and to noise. NaN when the signal does not fall that far.
 * The integral ends with the signal: render until the sound has died away, or a cut-off reads
 * as part of the decay.
 */
[[nodiscard]] double decaySlopeDbPerSecond (std::span<const float> signal, double sampleRate, double fromDb = -5.0, double toDb = -35.0);

/** The time the decay measured as above takes to fall by 60 dB, in seconds (NaN as above). */
[[nodiscard]] double t60Seconds (std::span<const float> signal, double sampleRate, double fromDb = -5.0, double toDb = -35.0);

/** How onsets are found: a jump of the short-time level. */
struct OnsetSettings
{
    double hopSeconds = 0.0005; // level resolution
    double lookbackSeconds = 0.005; // the level a new hit must rise above: the loudest of these hops
    double riseDb = 12.0; // how far above it
    double floorDb = -60.0; // hops quieter than this, relative to the whole signal's peak, never start one
    double minGapSeconds = 0.02; // onsets closer than this count once
};

/**
 * The sample positions where new sound starts: where the level jumps by riseDb over the recent
 * past, also over a previous hit's tail. Each is the first sample that crosses the jump's
 * threshold, so a hit is placed within a fraction of a cycle.
 */
[[nodiscard]] std::vector<std::size_t> onsets (std::span<const float> signal, double sampleRate, const OnsetSettings& settings = {});

/** |got − exact| in units in the last place of the float nearest to exact (in double). */
[[nodiscard]] double ulpsFrom (float got, double exact) noexcept;
} // namespace quenz::test
