#pragma once

#include <wdf/Omega.h>

namespace quenz::dsp
{
/** Wright omega provider of the pulse shapers and the rimshot resonator: the piecewise cubic
    without a refinement step. It needs neither exp nor log: a polynomial in the middle, zero
    below it and x - ln(x) with the bit-level logarithm above it. */
struct PulseShaperOmega
{
    static float omega (float x) noexcept { return qlib::wdf::Omega::omega3 (x); }

    /** omega for a vector of floats, lane by lane the same. */
    template <typename F>
    static F omegaLanes (F x) noexcept
    {
        return qlib::wdf::Omega::lanes::omega3 (x);
    }
};
} // namespace quenz::dsp
