#pragma once

#include "LoneFrames.h"

#include <algorithm>
#include <cmath>

namespace qlib::dsp
{
/**
 * One channel of linear interpolation at a fixed ratio (output rate over input rate, 0.01 ...
 * 100), written to give exactly the samples of libsamplerate's linear converter (SRCResampler<4>)
 * in every chunking, without a library call, a division or a rounding call per sample.
 *
 * Its reckoning, kept to the operation: the read position (a double) steps by 1 / ratio per
 * output sample; its whole part moves on through the input and its fraction weighs the step
 * between two neighbouring input frames, (double) a + t · ((double) b − a), rounded once to a
 * float. Before the call's first frame the neighbour on the left is the last frame of the call
 * before (or, after a reset, the first frame itself). An output sample needs the frame after its
 * position inside the call; whatever position the call ends on carries over, counted from the
 * call's last frame.
 *
 * A call with a single input frame waits for the next call, as the library's does (LoneFrames).
 * Nothing here allocates.
 */
class LinearResampler
{
public:
    static constexpr double minRatio = 0.01;
    static constexpr double maxRatio = 100.0;

    LinearResampler() noexcept { reset(); }

    /** Clears the history (and keeps the ratio). */
    void reset() noexcept
    {
        position = 0.0;
        previous = 0.0f;
        started = false;
        loneFrames.clear();
    }

    /** The ratio for the next call, limited to 0.01 ... 100. */
    void setRatio (double newRatio) noexcept
    {
        ratio = std::clamp (newRatio, minRatio, maxRatio);
        step = 1.0 / ratio;
        wholeStep = std::floor (step);
        wholeFrames = (long) wholeStep;
    }

    [[nodiscard]] double getRatio() const noexcept { return ratio; }

    /**
     * Converts numIn input samples into at most maxOut output samples; returns how many were
     * written. A single input frame may be held back until the next call.
     */
    int process (const float* input, int numIn, float* output, int maxOut) noexcept
    {
        return loneFrames.process (input, numIn, output, maxOut, [this] (const float* in, int n, float* out, int m) { return convert (in, n, out, m); });
    }

private:
    /** Takes the whole frames out of a read position t ≥ 0 (as advance explains): returns them. */
    static long wholeFramesOf (double& t) noexcept
    {
        const auto whole = (long) t;
        t -= (double) whole;
        return whole;
    }

    /**
     * Steps the read position t (in [0, 1)) on by one output sample: returns how many whole
     * frames it passed and leaves its fraction in t. The library takes the fraction of the sum x
     * as x − round (x), plus one where that is negative; for x ≥ 0 that, x − floor (x) and the
     * steps below are all exact, so they give the same number. x lies below step + 1, so its
     * whole part is the step's or one more: one compare instead of a round trip through an
     * integer, which is the loop's longest chain.
     */
    long advance (double& t) const noexcept
    {
        auto x = t + step - wholeStep;
        long whole = wholeFrames;
        const auto over = x >= 1.0;
        x -= over ? 1.0 : 0.0;
        whole += over ? 1 : 0;
        while (x >= 1.0) [[unlikely]] // only where rounding carried the sum up to a whole number
        {
            x -= 1.0;
            ++whole;
        }
        t = x;
        return whole;
    }

    int convert (const float* input, int numIn, float* output, int maxOut) noexcept
    {
        if (numIn <= 0)
            return 0;
        if (! started)
        {
            previous = input[0];
            started = true;
        }

        const auto frames = (double) numIn;
        auto t = position;
        int written = 0;

        // Between the last call's frame and this call's first.
        while (t < 1.0 && written < maxOut && 1.0 + t < frames)
        {
            output[written++] = (float) ((double) previous + t * ((double) input[0] - (double) previous));
            t += step;
        }

        auto used = wholeFramesOf (t);

        while (written < maxOut && (double) used + t < frames)
        {
            const auto a = (double) input[used - 1];
            output[written++] = (float) (a + t * ((double) input[used] - a));
            used += advance (t);
        }

        if (used > numIn)
        {
            t += (double) (used - numIn);
            used = numIn;
        }
        position = t;
        if (used > 0)
            previous = input[used - 1];
        return written;
    }

    double ratio = 1.0;
    double step = 1.0; // the read position's step per output sample
    double wholeStep = 1.0; // its whole frames
    long wholeFrames = 1;
    double position = 0.0; // the read position carried over, from the last call's last frame
    float previous = 0.0f; // the last call's last frame taken
    bool started = false; // a call has set previous since the reset
    LoneFrames loneFrames;
};
} // namespace qlib::dsp
