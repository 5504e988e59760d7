#pragma once

#include "ReverbSend.h"

#include <core/ArenaAllocator.h>
#include <parameters/MixerParams.h>

#include <cstddef>

namespace quenz::dsp
{
/**
 * Holds the send effects, the reverb, built in its owner's object arena (the reverb carries its
 * delay memory inside, about 4.19 MB). The owner prepares, resets and processes the reverb
 * through getReverb(); the voices' sends feed its input bus.
 */
class SendEffectsRack
{
public:
    static constexpr std::size_t reverbAlignment = 16;
    /** The most the rack places in its owner's arena, at any fill level. */
    static constexpr std::size_t placedObjectBytes = sizeof (ReverbSend) + reverbAlignment - 1;

    /** Places the reverb, on the reverb parameters of params, in objectArena; throws std::bad_alloc when it is full. */
    SendEffectsRack (const SendEffectsParams& params, qlib::core::ArenaAllocator& objectArena);

    /** Destroys the reverb in place; its memory goes with the arena. */
    ~SendEffectsRack();

    SendEffectsRack (const SendEffectsRack&) = delete;
    SendEffectsRack& operator= (const SendEffectsRack&) = delete;

    [[nodiscard]] ReverbSend& getReverb() noexcept { return *reverb; }
    [[nodiscard]] const ReverbSend& getReverb() const noexcept { return *reverb; }

private:
    ReverbSend* reverb = nullptr;
};
} // namespace quenz::dsp
