#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string_view>

namespace quenz::gui
{
class Context;

/**
 * One labelled on/off row of a menu (220 x 25), with a round indicator at its right end: a grey
 * dot while off, a light dot while hovered, a light dot in a ring while on. The owner sets the
 * toggle state and acts in onClick.
 */
class Circle_Button : public juce::Button
{
public:
    static constexpr juce::uint32 light_colour = 0xffe5e5e5;
    static constexpr juce::uint32 grey_colour = 0xff909399;
    static inline const juce::Rectangle<float> ring_bounds { 188.0f, 2.0f, 20.0f, 20.0f };
    static inline const juce::Rectangle<float> dot_bounds { 192.0f, 6.0f, 12.0f, 12.0f };

    /** `label` must outlive the button (a string literal). */
    Circle_Button (Context& context, std::string_view label);
    ~Circle_Button() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    Context& context;
    std::string_view label;

    JUCE_DECLARE_NON_COPYABLE (Circle_Button)
};

/** A row's label, in the editor font at the row's height, on its left. */
void paint_row_label (juce::Graphics& g, const Context& context, std::string_view label, juce::Rectangle<int> bounds);
} // namespace quenz::gui
