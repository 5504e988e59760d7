/*
 * Gives the sliders the processor's plug-in state and builds Slider_Base once for both attachment
 * types.
 */
#include "Slider_Base.h"

#include <processor/Quenz.h>

namespace quenz::gui
{
qlib::state::PluginState& plugin_state (Context& context)
{
    return context.processor.getState();
}

template class Slider_Base<qlib::state::SliderAttachment>;
template class Slider_Base<qlib::state::SliderChoiceAttachment>;
} // namespace quenz::gui
