#pragma once

// Whole-processor renders held to each other bit for bit: a processor's output over every bus,
// the notes that play every voice, and where two renders first part.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <span>
#include <vector>

namespace quenz::test
{
/**
 * Renders blocks of blockSize samples through a prepared processor and returns every channel of
 * every bus of a block one after the other, block after block. The notes (velocity 100) go in
 * at the first sample of the first block.
 */
[[nodiscard]] std::vector<float> renderProcessorBlocks (juce::AudioProcessor& processor, const std::vector<int>& notes, int blocks, int blockSize);

/** The upper note of every voice, in voice order: the whole kit at once. */
[[nodiscard]] std::vector<int> everyVoiceUpperNote();

/** Where two renders first part, bit for bit: -1 when they agree, the shorter length when only the other goes on. */
[[nodiscard]] std::ptrdiff_t firstDifferentSample (std::span<const float> a, std::span<const float> b) noexcept;
} // namespace quenz::test
