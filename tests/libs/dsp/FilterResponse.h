#pragma once

// Measuring a filter against its analogue prototype: the response at a frequency is the DFT of
// the filter's impulse response (long enough to have died away), and the prototype is evaluated
// at the analogue frequency that the pre-warped bilinear transform maps onto that frequency.

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace qlib::dsp::test
{
using Complex = std::complex<double>;

/** Up to `length` outputs of a filter (anything with processSample (x)) fed a unit impulse; it
    stops early once 1000 outputs in a row were below 10⁻¹⁵ (the rest would be denormal dust). */
template <typename Filter>
std::vector<double> impulseResponse (Filter& filter, int length = 16384)
{
    std::vector<double> h;
    h.reserve ((size_t) length);
    int quiet = 0;
    for (int n = 0; n < length && quiet < 1000; ++n)
    {
        h.push_back ((double) filter.processSample (n == 0 ? 1.0f : 0.0f));
        quiet = std::abs (h.back()) < 1.0e-15 ? quiet + 1 : 0;
    }
    return h;
}

/** H(e^jω) at frequency f: the sum of h[n] e^(−j 2π f n / fs). */
inline Complex responseAt (const std::vector<double>& h, double frequency, double sampleRate)
{
    const auto rotation = std::polar (1.0, -2.0 * std::numbers::pi * frequency / sampleRate);
    Complex phasor { 1.0, 0.0 };
    Complex sum {};
    for (const double x : h)
    {
        sum += x * phasor;
        phasor *= rotation;
    }
    return sum;
}

/** The prototype's normalised frequency q = jΩ / ωc that a transform pre-warped at fc maps onto f. */
inline Complex prototypeFrequency (double frequency, double cutoff, double sampleRate)
{
    return { 0.0, std::tan (std::numbers::pi * frequency / sampleRate) / std::tan (std::numbers::pi * cutoff / sampleRate) };
}

inline double decibels (Complex h)
{
    return 20.0 * std::log10 (std::abs (h));
}

/** Whether an impulse response stays finite and has died away by its end. */
inline bool settles (const std::vector<double>& h)
{
    double tail = 0.0;
    for (size_t n = 0; n < h.size(); ++n)
    {
        if (! std::isfinite (h[n]))
            return false;
        if (n + 1000 >= h.size())
            tail = std::max (tail, std::abs (h[n]));
    }
    return tail < 1.0e-6;
}
} // namespace qlib::dsp::test
