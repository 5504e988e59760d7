#include "ShaperLanes.h"

namespace quenz::dsp
{
namespace
{
    /** A PeakFollower's weights, one voice per lane. */
    template <typename F>
    struct FollowerLanes
    {
        F riseKeep {}, riseTake {}, fallKeep {}, fallTake {};

        /** PeakFollower::step, lane by lane. */
        [[gnu::always_inline]] F step (F envelope, F input) const noexcept
        {
            const F rising = envelope * riseKeep + input * riseTake;
            const F falling = envelope * fallKeep + input * fallTake;
            return input > envelope ? rising : falling;
        }
    };

    template <typename F, int Lanes>
    [[gnu::always_inline]] inline void runEnvelopes (const ShaperLanePiece* pieces, int count) noexcept
    {
        const auto gather = [&] (auto field) {
            F lanes {};
            for (int k = 0; k < Lanes; ++k)
                lanes[k] = field (pieces[k]);
            return lanes;
        };
        const auto followerOf = [&] (auto follower) {
            return FollowerLanes<F> { gather ([&] (const auto& p) { return follower (p).riseKeep; }),
                                      gather ([&] (const auto& p) { return follower (p).riseTake; }),
                                      gather ([&] (const auto& p) { return follower (p).fallKeep; }),
                                      gather ([&] (const auto& p) { return follower (p).fallTake; }) };
        };
        const auto fastFollower = followerOf ([] (const auto& p) -> const qlib::dsp::PeakFollower& { return p.fastFollower; });
        const auto slowFollower = followerOf ([] (const auto& p) -> const qlib::dsp::PeakFollower& { return p.slowFollower; });
        F f = gather ([] (const auto& p) { return *p.fast; });
        F s = gather ([] (const auto& p) { return *p.slow; });

        const int n = pieces[0].numSamples;
        for (int i = 0; i < n; ++i)
        {
            F a;
            for (int k = 0; k < Lanes; ++k)
                a[k] = std::abs (pieces[k].samples[i]);
            f = fastFollower.step (f, a);
            s = slowFollower.step (s, a);
            for (int k = 0; k < Lanes; ++k)
            {
                pieces[k].fastEnvelope[i] = f[k];
                pieces[k].slowEnvelope[i] = s[k];
            }
        }

        for (int k = 0; k < count; ++k)
        {
            *pieces[k].fast = f[k];
            *pieces[k].slow = s[k];
        }
    }

    void runEnvelopesOnFourLanes (const ShaperLanePiece* pieces, int count) noexcept
    {
        runEnvelopes<floatlanes::Floats4, 4> (pieces, count);
    }

#if defined(__x86_64__) || defined(__i386__)
    [[gnu::target ("avx2")]]
#endif
    void runEnvelopesOnEightLanes (const ShaperLanePiece* pieces, int count) noexcept
    {
        runEnvelopes<floatlanes::Floats8, 8> (pieces, count);
    }
} // namespace

ShaperLanes::ShaperLanes()
    : Batch (runEnvelopesOnFourLanes, runEnvelopesOnEightLanes)
{
}
} // namespace quenz::dsp
