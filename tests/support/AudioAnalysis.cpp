/*
 * Measures test audio as free functions over spans of float samples. The level helpers (peak,
 * energy, rms, gainToDb) feed the others. segment cuts a time range, and the spectral measures run
 * a fresh zero-padded FFT from Fft.h on each call. Decay is measured by backward energy
 * integration and a straight-line fit. Onsets come from per-hop peaks, and ulpsFrom scores a float
 * result against an exact double. No state is kept between calls.
 */
#include "AudioAnalysis.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace quenz::test
{
namespace
{
    constexpr auto notANumber = std::numeric_limits<double>::quiet_NaN();

    /** The frequency of one bin of an fftSize-point spectrum. */
    double binHz (std::size_t bin, std::size_t fftSize, double sampleRate) noexcept
    {
        // For example, bin 10 of a 1024-point spectrum at 48000 Hz lies at 468.75 Hz.
        return (double) bin * sampleRate / (double) fftSize;
    }
} // namespace

float peak (std::span<const float> signal) noexcept
{
    auto largest = 0.0f;
    for (const auto x : signal)
        largest = std::max (largest, std::abs (x));
    return largest;
}

double energy (std::span<const float> signal) noexcept
{
    auto sum = 0.0;
    for (const auto x : signal)
        sum += (double) x * (double) x;
    return sum;
}

double rms (std::span<const float> signal) noexcept
{
    return signal.empty() ? 0.0 : std::sqrt (energy (signal) / (double) signal.size());
}

double gainToDb (double gain) noexcept
{
    // The floor equals 20·log10(1e-20) exactly, so the curve stays continuous while zero and
    // negative gains give −400 instead of −infinity or NaN.
    return gain > 1.0e-20 ? 20.0 * std::log10 (gain) : -400.0;
}

// Negative start times clamp to 0, and starts past the end give an empty span. A negative length
// means up to the end. At 48000 Hz, start 0.5 s and length 0.1 s give samples 24000 to 28799,
// clipped to what remains.
std::span<const float> segment (std::span<const float> signal, double sampleRate, double startSeconds, double lengthSeconds) noexcept
{
    const auto start = std::min (signal.size(), (std::size_t) std::max (0.0, std::round (startSeconds * sampleRate)));
    auto rest = signal.subspan (start);
    if (lengthSeconds < 0.0)
        return rest;
    const auto length = (std::size_t) std::max (0.0, std::round (lengthSeconds * sampleRate));
    return rest.first (std::min (rest.size(), length));
}

SpectralPeak spectralPeak (std::span<const float> signal, double sampleRate, double minHz, double maxHz)
{
    if (signal.size() < 4)
        return {};

    // Four times zero-padded: the Hann main lobe spans 16 bins, and a parabola through the log
    // magnitudes of the top three fits it to a few thousandths of a bin.
    const auto fftSize = nextPowerOfTwo (4 * signal.size());
    const auto spectrum = spectrumOf (signal, fftSize, Window::hann);
    const auto binWidth = sampleRate / (double) fftSize;

    // The first usable bin is at least 1 and the last at most fftSize/2 − 1, so top − 1 and top +
    // 1 are always valid neighbours.
    const auto first = (std::size_t) std::max (1.0, std::ceil (minHz / binWidth));
    const auto last = (std::size_t) std::min ((double) (fftSize / 2 - 1), std::floor (maxHz / binWidth));
    if (first > last)
        return {};

    auto top = first;
    for (auto k = first; k <= last; ++k)
        if (std::abs (spectrum[k]) > std::abs (spectrum[top]))
            top = k;

    const auto logMagnitude = [&spectrum] (std::size_t k) { return std::log (std::max (std::abs (spectrum[k]), 1.0e-300)); };
    const auto a = logMagnitude (top - 1);
    const auto b = logMagnitude (top);
    const auto c = logMagnitude (top + 1);
    const auto curvature = a - 2.0 * b + c;
    // This is the vertex of a parabola through three log magnitudes, used only when it bends
    // downward. With a = 1, b = 2 and c = 1.5, the curvature is −1.5 and the offset is 0.167 bins
    // toward c.
    const auto offset = curvature < 0.0 ? 0.5 * (a - c) / curvature : 0.0;

    auto windowSum = 0.0;
    for (const auto w : windowWeights (Window::hann, signal.size()))
        windowSum += w;

    // The interpolated peak magnitude is doubled for the one-sided spectrum and divided by the
    // window sum, which gives a sine's amplitude.
    return { ((double) top + offset) * binWidth, std::exp (b - 0.25 * (a - c) * offset) * 2.0 / windowSum };
}

// Sums one DFT bin directly at any frequency, not just at bin centres, with a Hann window. An
// empty signal gives 0.
double amplitudeAt (std::span<const float> signal, double sampleRate, double frequency)
{
    const auto weights = windowWeights (Window::hann, signal.size());
    const auto step = 2.0 * std::numbers::pi * frequency / sampleRate;
    std::complex<double> sum;
    auto windowSum = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i)
    {
        sum += weights[i] * (double) signal[i] * std::polar (1.0, -step * (double) i);
        windowSum += weights[i];
    }
    return windowSum > 0.0 ? 2.0 * std::abs (sum) / windowSum : 0.0;
}

double bandEnergy (std::span<const float> signal, double sampleRate, double loHz, double hiHz)
{
    if (signal.empty())
        return 0.0;

    const auto fftSize = nextPowerOfTwo (signal.size());
    // A rectangular window keeps Parseval's relation for an unnormalised DFT. The doubled
    // one-sided bins divided by fftSize then add up to the time-domain energy when the band covers
    // everything.
    const auto spectrum = spectrumOf (signal, fftSize, Window::rectangular);
    auto sum = 0.0;
    for (std::size_t k = 0; k <= fftSize / 2; ++k)
    {
        const auto f = binHz (k, fftSize, sampleRate);
        // The band is half-open, [loHz, hiHz), so adjacent bands do not count a bin twice.
        if (f < loHz || f >= hiHz)
            continue;
        // The one-sided spectrum counts every bin but DC and Nyquist twice.
        const auto weight = (k == 0 || k == fftSize / 2) ? 1.0 : 2.0;
        sum += weight * std::norm (spectrum[k]);
    }
    return sum / (double) fftSize;
}

double bandEnergyShare (std::span<const float> signal, double sampleRate, double loHz, double hiHz)
{
    const auto total = energy (signal);
    // Empty or silent input gives a share of 0.
    return total > 0.0 ? bandEnergy (signal, sampleRate, loHz, hiHz) / total : 0.0;
}

// Returns the power-weighted mean frequency over the closed band [loHz, hiHz], or 0 when that band
// holds no power.
double spectralCentroid (std::span<const float> signal, double sampleRate, double loHz, double hiHz)
{
    if (signal.empty())
        return 0.0;

    const auto fftSize = nextPowerOfTwo (signal.size());
    const auto spectrum = spectrumOf (signal, fftSize, Window::hann);
    auto weighted = 0.0;
    auto total = 0.0;
    for (std::size_t k = 0; k <= fftSize / 2; ++k)
    {
        const auto f = binHz (k, fftSize, sampleRate);
        if (f < loHz || f > hiHz)
            continue;
        const auto power = std::norm (spectrum[k]);
        weighted += f * power;
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

std::vector<double> envelopeDb (std::span<const float> signal, double sampleRate, double windowSeconds)
{
    // Windows do not overlap, and the last one may be shorter. For example, 1000 samples at 48000
    // Hz with 0.01 s give windows of 480, 480 and 40 samples.
    const auto window = std::max<std::size_t> (1, (std::size_t) std::round (windowSeconds * sampleRate));
    std::vector<double> levels;
    for (std::size_t start = 0; start < signal.size(); start += window)
        levels.push_back (gainToDb (rms (signal.subspan (start, std::min (window, signal.size() - start)))));
    return levels;
}

double decaySlopeDbPerSecond (std::span<const float> signal, double sampleRate, double fromDb, double toDb)
{
    // Backward integral: what energy is still to come from each sample on.
    std::vector<double> remaining (signal.size() + 1, 0.0);
    for (auto i = signal.size(); i-- > 0;)
        remaining[i] = remaining[i + 1] + (double) signal[i] * (double) signal[i];
    if (signal.empty() || remaining[0] <= 0.0)
        return notANumber;

    // Levels are relative to the total energy, so they start at 0 dB and never rise.
    const auto levelAt = [&] (std::size_t i) { return 10.0 * std::log10 (std::max (remaining[i], 1.0e-300) / remaining[0]); };
    std::size_t begin = 0;
    // begin is the first sample at or below fromDb, and end the first at or below toDb. If toDb is
    // never reached, or fewer than three points lie between, the result is NaN.
    while (begin < signal.size() && levelAt (begin) > fromDb)
        ++begin;
    auto end = begin;
    while (end < signal.size() && levelAt (end) > toDb)
        ++end;
    if (end >= signal.size() || end <= begin + 1)
        return notANumber;

    // Least squares line through (time, level) of every sample in between.
    auto sumT = 0.0, sumL = 0.0, sumTT = 0.0, sumTL = 0.0;
    const auto count = (double) (end - begin + 1);
    for (auto i = begin; i <= end; ++i)
    {
        const auto t = (double) (i - begin) / sampleRate;
        const auto level = levelAt (i);
        sumT += t;
        sumL += level;
        sumTT += t * t;
        sumTL += t * level;
    }
    // This is the slope of the least-squares line, in dB per second.
    return (count * sumTL - sumT * sumL) / (count * sumTT - sumT * sumT);
}

double t60Seconds (std::span<const float> signal, double sampleRate, double fromDb, double toDb)
{
    const auto slope = decaySlopeDbPerSecond (signal, sampleRate, fromDb, toDb);
    // A slope of −120 dB/s gives 0.5 s. Flat, rising or NaN slopes give NaN, since the comparison
    // fails for NaN.
    return slope < 0.0 ? -60.0 / slope : notANumber;
}

std::vector<std::size_t> onsets (std::span<const float> signal, double sampleRate, const OnsetSettings& settings)
{
    const auto hop = std::max<std::size_t> (1, (std::size_t) std::round (settings.hopSeconds * sampleRate));
    // The lookback is measured in hops, not samples.
    const auto lookback = std::max<std::size_t> (1, (std::size_t) std::round (settings.lookbackSeconds / settings.hopSeconds));
    const auto minGap = (std::size_t) std::round (settings.minGapSeconds * sampleRate);
    const auto floor = (double) peak (signal) * std::pow (10.0, settings.floorDb / 20.0);
    const auto rise = std::pow (10.0, settings.riseDb / 20.0);

    std::vector<double> levels;
    for (std::size_t start = 0; start < signal.size(); start += hop)
        levels.push_back ((double) peak (signal.subspan (start, std::min (hop, signal.size() - start))));

    std::vector<std::size_t> found;
    for (std::size_t h = 0; h < levels.size(); ++h)
    {
        auto before = 0.0;
        for (auto back = h >= lookback ? h - lookback : 0; back < h; ++back)
            before = std::max (before, levels[back]);
        // A hop is an onset when its peak beats both the loudest of the previous lookback hops
        // times the rise factor and a floor relative to the whole signal's peak. For example,
        // riseDb 6 gives a factor of about 1.995.
        const auto threshold = std::max (before * rise, floor);
        if (! (levels[h] > threshold))
            continue;

        auto position = h * hop;
        // The hop's peak exceeded the threshold, so this search stops inside the hop at its first
        // sample above it.
        while (std::abs ((double) signal[position]) <= threshold)
            ++position;
        // An onset closer than minGap samples to the previous one is dropped.
        if (found.empty() || position - found.back() >= minGap)
            found.push_back (position);
    }
    return found;
}

// Measures the error in units of the float spacing just above the exact value rounded to float.
// For exact 1.0 the spacing is 2^−23, about 1.19e-7, so an error of 2.4e-7 is about 2 ulps.
double ulpsFrom (float got, double exact) noexcept
{
    const auto nearest = (float) exact;
    const auto ulp = (double) std::nextafter (std::abs (nearest), std::numeric_limits<float>::infinity()) - std::abs (nearest);
    return std::abs ((double) got - exact) / ulp;
}
} // namespace quenz::test
