/*
 * Supplies the lane kernel that follows several voices' fast and slow envelopes side by side, and
 * hands it to the floatlanes batch base. Each lane starts from its voice's stored envelopes, and
 * the envelopes after each sample are written out.
 */
#include "ShaperLanes.h"

#include "FollowerLanes.h"

namespace quenz::dsp
{
namespace
{
    struct Envelopes
    {
        template <typename F, int Lanes>
        [[gnu::always_inline]] static void run (const ShaperLanePiece* pieces, int count) noexcept
        {
            const auto gather = [pieces] (auto field) { return floatlanes::gather<F, Lanes> (pieces, field); };
            using Followers = floatlanes::FollowerLanes<F>;
            const auto fastFollower = Followers::template of<Lanes> (pieces, [] (const auto& p) -> const qlib::dsp::PeakFollower& { return p.fastFollower; });
            const auto slowFollower = Followers::template of<Lanes> (pieces, [] (const auto& p) -> const qlib::dsp::PeakFollower& { return p.slowFollower; });
            F f = gather ([] (const auto& p) { return *p.fast; });
            F s = gather ([] (const auto& p) { return *p.slow; });

            // Every lane runs the length of pieces[0], so the pieces of one group must share that
            // length.
            const int n = pieces[0].numSamples;
            for (int i = 0; i < n; ++i)
            {
                F a;
                for (int k = 0; k < Lanes; ++k)
                    a[k] = std::abs (pieces[k].samples[i]);
                // Both followers step on the same vector of rectified samples, each lane as
                // runAlone steps one voice.
                f = fastFollower.step (f, a);
                s = slowFollower.step (s, a);
                for (int k = 0; k < Lanes; ++k)
                {
                    pieces[k].fastEnvelope[i] = f[k];
                    pieces[k].slowEnvelope[i] = s[k];
                }
            }

            // Only the first count pieces take back the lanes' end state.
            for (int k = 0; k < count; ++k)
            {
                *pieces[k].fast = f[k];
                *pieces[k].slow = s[k];
            }
        }
    };
} // namespace

// Passes the kernel type to Batch, which builds its lane kernels from it.
ShaperLanes::ShaperLanes()
    : Batch (std::type_identity<Envelopes> {})
{
}
} // namespace quenz::dsp
