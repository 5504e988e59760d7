#pragma once

#include "VoiceModel.h"

#include <parameters/DrumVoicesParams.h>

namespace quenz::dsp
{
/**
 * Holds a voice slot whose model is not built yet: a voice model like the real one will be (over
 * the slot's parameter group and mixer channel, named from the voice table, cloned the same
 * way), minus the sound and the effect chain. Its main parameters are collected from its group.
 */
template <Voice Slot>
class SilentVoice final : public VoiceModel<Slot, SilentVoice<Slot>, VoiceParamsOf<Slot>>
{
public:
    using VoiceModel<Slot, SilentVoice<Slot>, VoiceParamsOf<Slot>>::VoiceModel;

    std::size_t prepareVoice (double, int) override { return 0; }
    void reset() override {}
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView) override { block.clear(); }
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}
};
} // namespace quenz::dsp
