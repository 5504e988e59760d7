/*
 * Keeps the Context's hover_topic and the one shared tooltip in step as the mouse moves onto and
 * off buttons that have help.
 */
#include "Help_Tips.h"

#include "Context.h"
#include "Tooltip.h"

namespace quenz::gui
{
void help_tip_mouse_move (Context& context, int help_id)
{
    if (help_id == context.hover_topic)
        return;

    const auto id = context.calibration_page != 0 ? 0 : help_id;
    context.hover_topic = id;

    auto& tooltip = *context.tooltip;
    if (id != 0)
    {
        // at() throws for an id past the table's 17 entries, so a button's help_id must index
        // help_texts.
        tooltip.text = help_texts.at ((std::size_t) id);
        tooltip.repaint();
        if (! context.show_tooltips.get())
            return;
    }
    tooltip.setVisible (id != 0);
}

void help_tip_mouse_exit (Context& context)
{
    if (context.hover_topic == 0)
        return;
    context.hover_topic = 0;
    context.tooltip->setVisible (false);
}
} // namespace quenz::gui
