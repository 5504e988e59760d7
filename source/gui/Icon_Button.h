#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace quenz::gui
{
class Context;

/**
 * A button that draws one SVG icon of the editor set, centred and kept in proportion, dimmed
 * to 60 % while the mouse is elsewhere. It never toggles itself: the owner mirrors its state
 * and acts in onClick, where `last_mods` holds the modifier flags of the press that led to the
 * click (the randomise buttons look for alt). A button with a help id shows that help in the
 * editor's tooltip while hovered.
 *
 * An icon that does not parse leaves `icon` empty, and the button then draws nothing.
 */
class Icon_Button : public juce::Button
{
public:
    static constexpr float idle_opacity = 0.6f;

    Icon_Button (Context& context, const std::string& asset_name);
    /** With an icon already made, or none. */
    Icon_Button (Context& context, std::unique_ptr<juce::Drawable> icon);
    ~Icon_Button() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    Context& context;
    std::unique_ptr<juce::Drawable> icon;
    /** The raw juce::ModifierKeys flags of the last press on the button. */
    int last_mods = 0;
    /** The button's entry in help_texts; 0 for none. */
    int help_id = 0;
    bool dims_when_idle = true;

    JUCE_DECLARE_NON_COPYABLE (Icon_Button)
};

/** An Icon_Button that lives as long as the Context; the caller shows it, adds it and sets it up. */
Icon_Button* make_icon_button (Context& context, const char* asset_name);
} // namespace quenz::gui
