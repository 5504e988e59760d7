#include "TiltLanes.h"

namespace quenz::dsp
{
namespace
{
    struct Shelves
    {
        template <typename F, int Lanes>
        [[gnu::always_inline]] static void run (const TiltLanePiece* pieces, int count) noexcept
        {
            const auto gather = [pieces] (auto field) { return floatlanes::gather<F, Lanes> (pieces, [&field] (const TiltLanePiece& p) { return field (p.shelf->beginRun()); }); };
            const F b0 = gather ([] (const auto& run) { return run.c.b0; });
            const F b1 = gather ([] (const auto& run) { return run.c.b1; });
            const F a1 = gather ([] (const auto& run) { return run.c.a1; });
            F z = gather ([] (const auto& run) { return run.z; });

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
    };
} // namespace

TiltLanes::TiltLanes()
    : Batch (std::type_identity<Shelves> {})
{
}
} // namespace quenz::dsp
