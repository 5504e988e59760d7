#pragma once

namespace qlib::dsp
{
/**
 * The front of a linear converter that cannot take a call with a single input frame (it never
 * takes the frame in), which blocks of one host sample would give all the time: a lone frame
 * waits here and goes in with the next call's first frame.
 */
class LoneFrames
{
public:
    /** Forgets a frame that waits. */
    void clear() noexcept { waiting = false; }

    /**
     * Hands numIn input samples to convert (in, n, out, maxOut), which returns how many samples
     * it wrote, as calls of at least two frames; returns how many were written in all. Input the
     * converter could not take (only when maxOut runs short) is dropped.
     */
    template <typename Convert>
    int process (const float* input, int numIn, float* output, int maxOut, Convert&& convert) noexcept
    {
        int produced = 0;
        int used = 0;
        if (waiting && numIn > 0)
        {
            const float pair[2] { held, input[0] };
            produced += convert (pair, 2, output, maxOut);
            waiting = false;
            used = 1;
        }

        const auto rest = numIn - used;
        if (rest == 1)
        {
            held = input[used];
            waiting = true;
        }
        else if (rest >= 2)
        {
            produced += convert (input + used, rest, output + produced, maxOut - produced);
        }
        return produced;
    }

private:
    float held = 0.0f;
    bool waiting = false;
};
} // namespace qlib::dsp
