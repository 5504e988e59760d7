/*
 * Creates the state with this build's version and takes a share of the process-wide global
 * settings.
 */
#include "State.h"

#include "PluginVersion.h"

namespace quenz::state
{
State::State (juce::AudioProcessor& processorToUse)
    : PluginStateImpl (processorToUse, pluginVersion),
      global_state (get_global_state())
{
}

State::~State()
{
    // Releases this instance's share; the global object goes once its last holder lets go.
    global_state.reset();
}

void State::applyHostDocument (const juce::MemoryBlock& data)
{
    // The loading bracket covers the whole base apply.
    const ExtraState::ScopedLoading bracket { nonParams };
    PluginStateImpl::applyHostDocument (data);
}
} // namespace quenz::state
