#pragma once

#include "Web_Links.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

namespace quenz::gui
{
class Context;

/**
 * One labelled row of the settings menu (220 x 25) that opens a web page: the label on the
 * left, a browser icon on the right at half opacity, full while hovered. It opens `url`, the
 * project's home page until the owner assigns the row's own, through the link launcher.
 * The settings menu knows it as Settings_Menu::Link_Button.
 */
class Link_Button : public juce::Button
{
public:
    static constexpr float idle_opacity = 0.5f;
    static inline const juce::Rectangle<float> icon_bounds { 195.0f, 2.0f, 19.0f, 19.0f };

    /** `label` must outlive the button (a string literal). */
    Link_Button (Context& context, std::string_view label);
    /** With an icon already made, or none (then no icon is drawn). */
    Link_Button (Context& context, std::string_view label, std::unique_ptr<juce::Drawable> icon);
    ~Link_Button() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    Context& context;
    std::unique_ptr<juce::Drawable> icon;
    std::string_view label;
    juce::URL url { web_page (Web_Page::home) };

    JUCE_DECLARE_NON_COPYABLE (Link_Button)
};
} // namespace quenz::gui
