#include "State.h"

namespace quenz::state
{
State::State (juce::AudioProcessor&) {}

void State::serialize (juce::MemoryBlock& data) const { data.reset(); }

void State::deserialize (juce::MemoryBlock&&) {}
} // namespace quenz::state
