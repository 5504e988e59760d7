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
 * A row with a `behind_row` is moved, once added, to just behind that row's child, when the
 * editor has one.
 */
struct Editor_Row
{
    int row;
    juce::Component* (*make) (Context&);
    juce::Rectangle<int> bounds;
    bool (*visible_at_start) (const Context&);
    int behind_row = -1;
};

namespace rows
{
    juce::Component* tooltip (Context& context);
    juce::Component* presets_overlay (Context& context);
    juce::Component* presets_overlay_extra (Context& context);
    inline bool hidden (const Context&) { return false; }
    inline bool shown (const Context&) { return true; }

    juce::Component* top_bar (Context& context);

    juce::Component* pads_section (Context& context);
    /** The pads show while the mixer does not. */
    bool pads_shown (const Context& context);

    juce::Component* edit_section (Context& context);

    juce::Component* bypass_button (Context& context);
    juce::Component* bypass_overlay (Context& context);
    /** Whether the "bypass" parameter is on. */
    bool bypassed (const Context& context);
    juce::Component* product_logo (Context& context);
    juce::Component* visualizer (Context& context);
    juce::Component* mix_section (Context& context);
    /** Whether the mixer view is shown (the Context's mix_mode). */
    bool mix_mode_on (const Context& context);

    /** The visualizer's row, which hides while a calibration page is open. */
    inline constexpr int visualizer_row = 2;

    juce::Component* calibration_section (Context& context);
    juce::Component* master_section (Context& context);

    /** The calibration section's row, which covers the bypass button while a page is open. */
    inline constexpr int calibration_section_row = 3;
} // namespace rows

inline const std::array editor_rows {
    Editor_Row { 0, &rows::tooltip, { 1272, 635, 520, 60 }, &rows::hidden },
    Editor_Row { 1, &rows::top_bar, { 0, 0, 1252, 56 }, &rows::shown },
    Editor_Row { rows::visualizer_row, &rows::visualizer, { 1252, 149, 560, 480 }, &rows::shown },
    Editor_Row { 3, &rows::calibration_section, { 1252, 177, 560, 545 }, &rows::hidden },
    Editor_Row { 4, &rows::master_section, { 1252, 724, 560, 365 }, &rows::shown },
    Editor_Row { 5, &rows::pads_section, { 0, 55, 1250, 667 }, &rows::pads_shown },
    Editor_Row { 6, &rows::mix_section, { 0, 55, 1250, 667 }, &rows::mix_mode_on },
    Editor_Row { 7, &rows::edit_section, { 0, 722, 1252, 376 }, &rows::shown },
    Editor_Row { 8, &rows::bypass_button, { 1464, 648, 138, 33 }, &rows::shown, rows::calibration_section_row },
    Editor_Row { 9, &rows::bypass_overlay, { 0, 0, 1822, 1098 }, &rows::bypassed },
    Editor_Row { 10, &rows::presets_overlay, { 0, 56, 1822, 1042 }, &rows::hidden },
    Editor_Row { 11, &rows::presets_overlay_extra, { 1252, 10, 560, 46 }, &rows::hidden },
    Editor_Row { 12, &rows::product_logo, { 1427, 41, 215, 85 }, &rows::shown },
};
} // namespace quenz::gui
