#include "CompressorLanes.h"

#include "FollowerLanes.h"

namespace quenz::dsp
{
namespace
{
    template <typename F, int Lanes>
    [[gnu::always_inline]] inline void runDetectors (const CompressorLanePiece* pieces, int count) noexcept
    {
        const auto follower = floatlanes::FollowerLanes<F>::template of<Lanes> (pieces, [] (const auto& p) -> const qlib::dsp::PeakFollower& { return p.follower; });
        F e {};
        for (int k = 0; k < Lanes; ++k)
            e[k] = *pieces[k].envelope;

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

    void runDetectorsOnFourLanes (const CompressorLanePiece* pieces, int count) noexcept
    {
        runDetectors<floatlanes::Floats4, 4> (pieces, count);
    }

#if defined(__x86_64__) || defined(__i386__)
    [[gnu::target ("avx2")]]
#endif
    void
    runDetectorsOnEightLanes (const CompressorLanePiece* pieces, int count) noexcept
    {
        runDetectors<floatlanes::Floats8, 8> (pieces, count);
    }
} // namespace

CompressorLanes::CompressorLanes()
    : Batch (runDetectorsOnFourLanes, runDetectorsOnEightLanes)
{
}
} // namespace quenz::dsp
