#pragma once

#include <array>
#include <string_view>

namespace quenz::gui
{
class Context;

/**
 * The one-line help of the editor's buttons, by help id; id 0 means no help. The ids are
 * fixed: each button's owner sets the one that describes it.
 */
inline constexpr std::array<std::string_view, 17> help_texts {
    "",
    "Click+drag to export sample to DAW or folder",
    "",
    "Reset all settings back to their default values",
    "Open voice calibration menu",
    "Open effects calibration menu",
    "Select ducking sidechain inputs",
    "Open preset browser",
    "Save preset",
    "Use alt+click to also randomize calibration",
    "Use alt+click to also randomize calibration",
    "",
    "Toggle between notes and Hz",
    "Open voice preset browser",
    "Save voice preset",
    "Open and close the mixer view",
    "Click for MIDI notes overview",
};

/**
 * The mouse moved over a button whose help id is `help_id`: the tooltip takes that button's
 * text. Nothing happens while the tooltip already belongs to that id. With a calibration page
 * open the id counts as 0, which hides the tooltip. With tooltips switched off the id and text
 * are recorded but the tooltip keeps its visibility, so switching them on later shows nothing
 * until the mouse reaches a button with another id. Every button with help calls this from
 * its mouseMove.
 */
void help_tip_mouse_move (Context& context, int help_id);

/** The mouse left a button with help: the tooltip is hidden if it showed anything. */
void help_tip_mouse_exit (Context& context);
} // namespace quenz::gui
