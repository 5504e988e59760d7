#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace quenz::gui
{
class Context;

/**
 * One child of the editor: its row in the back-to-front order, how it is made, its fixed
 * bounds in design pixels and whether it shows when the editor opens. The editor adds the rows
 * in this order; a row the Context makes itself (the tooltip) is already a child by then.
 */
struct Editor_Row
{
    int row;
    juce::Component* (*make) (Context&);
    juce::Rectangle<int> bounds;
    bool (*visible_at_start) (const Context&);
};

namespace rows
{
    juce::Component* tooltip (Context& context);
    juce::Component* presets_overlay (Context& context);
    juce::Component* presets_overlay_extra (Context& context);
    inline bool hidden (const Context&) { return false; }
    inline bool shown (const Context&) { return true; }
} // namespace rows

inline const std::array editor_rows {
    Editor_Row { 0, &rows::tooltip, { 1272, 635, 520, 60 }, &rows::hidden },
    Editor_Row { 10, &rows::presets_overlay, { 0, 56, 1822, 1042 }, &rows::hidden },
    Editor_Row { 11, &rows::presets_overlay_extra, { 1252, 10, 560, 46 }, &rows::hidden },
};
} // namespace quenz::gui
