/*
 * Renders a whole processor into one flat vector of samples, lists the upper note of every voice
 * from the voice table, and finds where two renders first differ bit for bit, so tests can hold
 * renders exactly to each other.
 */
#include "ProcessorRenders.h"

#include <parameters/blocks/VoiceTable.h>

#include <algorithm>
#include <cstring>

namespace quenz::test
{
std::vector<float> renderProcessorBlocks (juce::AudioProcessor& processor, const std::vector<int>& notes, int blocks, int blockSize)
{
    juce::AudioBuffer<float> buffer { processor.getTotalNumOutputChannels(), blockSize };
    juce::MidiBuffer midi;
    std::vector<float> rendered;
    // The reserve covers every block of every channel, so the appends below fit in it.
    rendered.reserve ((std::size_t) (blocks * blockSize * buffer.getNumChannels()));
    for (int block = 0; block < blocks; ++block)
    {
        // Cleared on every block so the notes sound only once; processBlock can also leave its own
        // events in the buffer.
        midi.clear();
        if (block == 0)
            for (const auto note : notes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            rendered.insert (rendered.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
    }
    return rendered;
}

std::vector<int> everyVoiceUpperNote()
{
    std::vector<int> notes;
    for (const auto& facts : voiceTable)
        notes.push_back (facts.upperNote);
    return notes;
}

std::ptrdiff_t firstDifferentSample (std::span<const float> a, std::span<const float> b) noexcept
{
    const auto n = std::min (a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (std::ptrdiff_t) i;
    // Example: 10 samples that equal the first 10 of a 12-sample render give 10.
    return a.size() == b.size() ? -1 : (std::ptrdiff_t) n;
}
} // namespace quenz::test
