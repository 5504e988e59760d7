#include "TiltLanes.h"

namespace quenz::dsp
{
namespace
{
    template <typename F, int Lanes>
    [[gnu::always_inline]] inline void runShelves (const TiltLanePiece* pieces, int count) noexcept
    {
        F b0 {}, b1 {}, a1 {}, z {};
        for (int k = 0; k < Lanes; ++k)
        {
            const auto run = pieces[k].shelf->beginRun();
            b0[k] = run.c.b0;
            b1[k] = run.c.b1;
            a1[k] = run.c.a1;
            z[k] = run.z;
        }

        // FirstOrderFilter's step, lane by lane. Every lane's sample is read before any lane writes
        // its output over it: a spare lane, a copy of the first, then reads and writes what the
        // first does.
        const int n = pieces[0].numSamples;
        for (int i = 0; i < n; ++i)
        {
            F x;
            for (int k = 0; k < Lanes; ++k)
                x[k] = pieces[k].samples[i];
            const F y = b0 * x + z;
            z = b1 * x - a1 * y;
            for (int k = 0; k < Lanes; ++k)
                pieces[k].samples[i] = y[k];
        }

        for (int k = 0; k < count; ++k)
        {
            auto run = pieces[k].shelf->beginRun();
            run.z = z[k];
            pieces[k].shelf->endRun (run);
        }
    }

    void runShelvesOnFourLanes (const TiltLanePiece* pieces, int count) noexcept
    {
        runShelves<floatlanes::Floats4, 4> (pieces, count);
    }

#if defined(__x86_64__) || defined(__i386__)
    [[gnu::target ("avx2")]]
#endif
    void
    runShelvesOnEightLanes (const TiltLanePiece* pieces, int count) noexcept
    {
        runShelves<floatlanes::Floats8, 8> (pieces, count);
    }
} // namespace

TiltLanes::TiltLanes()
    : Batch (runShelvesOnFourLanes, runShelvesOnEightLanes)
{
}
} // namespace quenz::dsp
