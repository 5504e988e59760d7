/*
 * Places the reverb in the owner's object arena on construction, throwing std::bad_alloc when it
 * fails, and destroys it in place.
 */
#include "SendEffectsRack.h"

#include <new>

namespace quenz::dsp
{
SendEffectsRack::SendEffectsRack (const SendEffectsParams& params, qlib::core::ArenaAllocator& objectArena)
    : reverb (objectArena.constructAligned<ReverbSend> (reverbAlignment, params.reverb))
{
    if (reverb == nullptr)
        throw std::bad_alloc();
}

SendEffectsRack::~SendEffectsRack()
{
    reverb->~ReverbSend();
}
} // namespace quenz::dsp
