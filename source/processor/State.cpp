/*
 * Builds the plug-in state with the plugin version and a share of the global settings, and
 * releases that share on destruction.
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
    global_state.reset();
}

void State::deserialize (juce::MemoryBlock&& data)
{
    // The loading bracket applies only on the message thread, which is where the loading flag is
    // used.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const ExtraState::ScopedLoading bracket { nonParams };
        PluginStateImpl::deserialize (std::move (data));
        return;
    }
    PluginStateImpl::deserialize (std::move (data));
}
} // namespace quenz::state
