#pragma once

#include "DrumVoice.h"

#include <parameters/blocks/VoiceTable.h>

namespace quenz::dsp
{
/**
 * Holds a voice slot whose model is not built yet: the whole voice frame (trigger, hold time,
 * peak, step report) around a model that renders silence. It carries the slot's display name, so
 * logs and the editor name the slot as they will once the model is there.
 */
class SilentVoice final : public DrumVoice
{
public:
    explicit SilentVoice (Voice slotVoice) noexcept : slot (slotVoice) {}

    [[nodiscard]] std::string_view getName() const override { return getVoiceFacts (slot).displayName; }

    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView) override { block.clear(); }

    [[nodiscard]] DrumVoice* clone (qlib::core::ChainedArenaAllocator& objectArena, qlib::core::ArenaAllocator*) const override
    {
        return objectArena.construct<SilentVoice> (slot);
    }

    [[nodiscard]] Voice getSlot() const noexcept { return slot; }

private:
    Voice slot;
};
} // namespace quenz::dsp
