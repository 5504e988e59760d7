#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenz::state
{
/**
 * The plug-in state: the parameter tree and the named non-parameter values, saved as one
 * document inside the host's project.
 *
 * Not built yet: this state holds no values, saves an empty block and ignores what a host
 * hands back, so a host can already load the plug-in.
 */
class State
{
public:
    explicit State (juce::AudioProcessor& processor);

    void serialize (juce::MemoryBlock& data) const;
    void deserialize (juce::MemoryBlock&& data);
};
} // namespace quenz::state
