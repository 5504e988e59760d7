#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

namespace quenz::gui
{
class Context;

/**
 * The editor's one help box: an info icon and a line of help text for the control under the
 * mouse. Hidden until a control with help is hovered while tooltips are on (Context::show_help).
 */
class Tooltip : public juce::Component
{
public:
    static constexpr juce::uint32 fill_colour = 0xf71f1f1f;
    static constexpr juce::uint32 text_colour = 0xffe5e5e5;
    static constexpr float text_height = 25.0f;
    static constexpr int text_width = 480;

    explicit Tooltip (Context& context);
    ~Tooltip() override;

    void paint (juce::Graphics& g) override;

    /** The font the text is drawn in: the UI font at text_height, or smaller where the text needs it. */
    [[nodiscard]] juce::Font text_font() const;
    /** The right-hand part of the box that the text is centred in. */
    [[nodiscard]] juce::Rectangle<int> text_area() const;

    Context& context;
    std::unique_ptr<juce::Drawable> info_icon;
    std::string_view text;

private:
    [[nodiscard]] juce::String shown_text() const;
};
} // namespace quenz::gui
