#include "PresetsUIState.h"

namespace quenz::presets
{
PresetsUIState::PresetsUIState (state::State& pluginState, juce::Component* parent)
    : state (&pluginState),
      database (PresetDatabase::getSharedInstance()),
      parentComponent (parent)
{
    searchIndex.reset (100, 1000);
}
} // namespace quenz::presets
