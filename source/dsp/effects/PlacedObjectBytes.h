#pragma once

#include <cstddef>

namespace quenz::dsp
{
/**
 * The bytes an object places in its owner's object arena while it is built (a voice its effect
 * chain, a send rack its reverb), at most, whatever the arena's fill level. Owners size their
 * object arenas from it, so that placing never runs out of room.
 *
 * A type that places something says so with `static constexpr std::size_t placedObjectBytes`
 * (for a chain, placedChainBytes<Chain> of FixedVoiceEffectsChain.h); a type that says nothing
 * places nothing.
 */
template <typename T>
inline constexpr std::size_t placedObjectBytes = [] {
    if constexpr (requires { T::placedObjectBytes; })
        return (std::size_t) T::placedObjectBytes;
    else
        return std::size_t { 0 };
}();
} // namespace quenz::dsp
