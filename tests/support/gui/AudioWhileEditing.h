#pragma once

#include <processor/Quenz.h>

#include "support/AllocationGuard.h"
#include "support/gui/EditorSupport.h"

#include <atomic>
#include <functional>
#include <thread>

namespace quenz::test
{
/**
 * Plays `blocks` blocks of `block` samples on an audio thread of its own while the message thread
 * runs the editor's timers until the last block is done. `before_block (b)` runs on the audio
 * thread before block b (hits, a moving play head); `on_message_loop` at each turn of the message
 * loop. The processor must be prepared for `block`. Returns how many allocations the blocks made.
 */
inline std::size_t play_while_the_editor_runs (Quenz& plugin,
                                               int block,
                                               int blocks,
                                               const std::function<void (int)>& before_block,
                                               const std::function<void()>& on_message_loop = {})
{
    std::atomic<bool> done { false };
    std::size_t allocations = 0;
    std::thread audio { [&] {
        juce::AudioBuffer<float> buffer (plugin.getTotalNumOutputChannels(), block);
        juce::MidiBuffer midi;
        midi.ensureSize (256);
        for (int b = 0; b < blocks; ++b)
        {
            before_block (b);
            const AllocationGuard guard { false };
            plugin.processBlock (buffer, midi);
            allocations += guard.getNumAllocations();
            if (b % 4 == 0)
                std::this_thread::yield();
        }
        done = true;
    } };
    pumpMessagesUntil ([&] {
        if (on_message_loop)
            on_message_loop();
        return done.load();
    },
                       20000);
    audio.join();
    return allocations;
}
} // namespace quenz::test
