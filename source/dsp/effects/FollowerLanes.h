#pragma once

#include <dsp/PeakFollower.h>

namespace quenz::dsp::floatlanes
{
/** PeakFollowers' weights, one voice per lane of a vector of floats F. */
template <typename F>
struct FollowerLanes
{
    F riseKeep {}, riseTake {}, fallKeep {}, fallTake {};

    /** The followers of the first Lanes pieces, as followerOf (piece) gives each. */
    template <int Lanes, typename Piece, typename FollowerOf>
    [[gnu::always_inline]] static FollowerLanes of (const Piece* pieces, FollowerOf&& followerOf) noexcept
    {
        FollowerLanes lanes;
        for (int k = 0; k < Lanes; ++k)
        {
            const qlib::dsp::PeakFollower& follower = followerOf (pieces[k]);
            lanes.riseKeep[k] = follower.riseKeep;
            lanes.riseTake[k] = follower.riseTake;
            lanes.fallKeep[k] = follower.fallKeep;
            lanes.fallTake[k] = follower.fallTake;
        }
        return lanes;
    }

    /** PeakFollower::step, lane by lane: each lane the step of its follower alone. */
    [[gnu::always_inline]] F step (F envelope, F input) const noexcept
    {
        const F rising = envelope * riseKeep + input * riseTake;
        const F falling = envelope * fallKeep + input * fallTake;
        return input > envelope ? rising : falling;
    }
};
} // namespace quenz::dsp::floatlanes
