#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <span>
#include <string>
#include <typeindex>
#include <vector>

namespace quenz::gui
{
class Quenz_Editor;
} // namespace quenz::gui

namespace quenz::test
{
/** Paints a window (the outer editor) at its current size, with no display needed. */
juce::Image paint_window (juce::Component& window);

/** Writes an image as "<name>.png" into the screenshots folder beside the test executable. */
juce::File save_screenshot (const juce::Image& image, const juce::String& name);

/** True when every pixel of the image has the same colour (or the image is empty). */
bool is_one_colour (const juce::Image& image);

/** True when any pixel of the area differs between the two images. */
bool regions_differ (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area);

/**
 * The smallest rectangle of the area holding every pixel that stands out from `background`:
 * one of its colour channels at least `contrast` brighter. Empty when none does.
 */
juce::Rectangle<int> ink_bounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background, int contrast = 48);

/**
 * The smallest rectangle of the area holding every pixel where two pictures of the same place
 * differ by at least `contrast` in one of their colour channels (what a text drawn into one of
 * them adds, say). Empty when none does.
 */
juce::Rectangle<int> difference_bounds (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int contrast = 48);

/**
 * Where a line of text puts ink when its line box's top left corner is at (0, 0): its glyphs'
 * outlines, as a font draws them.
 */
juce::Rectangle<float> text_ink (const juce::Font& font, const juce::String& text);

/** Two kinds of component that may overlap as siblings, in either order. */
struct AllowedOverlap
{
    std::type_index first;
    std::type_index second;
};

/**
 * A kind of component laid out to reach past its parent's edges, by at most these many pixels
 * on each side.
 */
struct AllowedOverhang
{
    std::type_index kind;
    juce::BorderSize<int> by;
};

/**
 * What is wrong with the editor as it stands, one line each; empty when nothing is. Every
 * visible component inside it (the editor's children and theirs) must:
 * - not be one flat colour when painted on its own, unless its kind is one of `flat`: a plain
 *   backdrop, or a click area over something its parent paints;
 * - lie inside its parent (a viewport's content, which scrolls, excepted), or within its
 *   kind's overhang;
 * - overlap no visible sibling, unless the pair is allowed;
 * - show text, when it is a text box (a label, a text editor or the tooltip).
 * Every image slot the editor has asked for must hold a valid image.
 */
std::vector<std::string> check_editor (gui::Quenz_Editor& editor,
                                       std::span<const AllowedOverlap> allowed = {},
                                       std::span<const std::type_index> flat = {},
                                       std::span<const AllowedOverhang> overhangs = {});
} // namespace quenz::test
