#include "CompressorLanes.h"

#include "FollowerLanes.h"

namespace quenz::dsp
{
namespace
{
    struct Detectors
    {
        template <typename F, int Lanes>
        [[gnu::always_inline]] static void run (const CompressorLanePiece* pieces, int count) noexcept
        {
            const auto follower = floatlanes::FollowerLanes<F>::template of<Lanes> (pieces, [] (const auto& p) -> const qlib::dsp::PeakFollower& { return p.follower; });
            auto e = floatlanes::gather<F, Lanes> (pieces, [] (const auto& p) { return *p.envelope; });

            // Every lane's level is read before any lane writes its envelope over it: a spare lane,
            // a copy of the first, then reads and writes what the first does.
            const int n = pieces[0].numSamples;
            for (int i = 0; i < n; ++i)
            {
                F level;
                for (int k = 0; k < Lanes; ++k)
                    level[k] = pieces[k].levels[i];
                e = follower.step (e, level);
                for (int k = 0; k < Lanes; ++k)
                    pieces[k].levels[i] = e[k];
            }

            for (int k = 0; k < count; ++k)
                *pieces[k].envelope = e[k];
        }
    };
} // namespace

CompressorLanes::CompressorLanes()
    : Batch (std::type_identity<Detectors> {})
{
}
} // namespace quenz::dsp
