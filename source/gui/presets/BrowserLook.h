#pragma once

#include <presets/PresetDatabase.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quenz::gui::presets
{
/** The browser's regular font (embedded "Gal.otf"), height 14; users copy it and set their height. */
const juce::Font& browserRegularFont();
/** The browser's medium font (embedded "Gal_medium.otf"), height 14. */
const juce::Font& browserMediumFont();

/**
 * An icon of the browser's set. Throws std::system_error naming the file when the set has no
 * such file.
 */
std::unique_ptr<juce::Drawable> loadBrowserIcon (std::string_view name);

/** The colours of the browser's icon buttons: at rest and under the mouse. */
inline const juce::Colour iconNormal { 0xff777777 };
inline const juce::Colour iconOver { 0xfff0f0f0 };

/** The colour a preset's tag shows in: grey, yellow, orange, red; white for a value beyond. */
juce::Colour tagColour (quenz::presets::PresetColourTag tag) noexcept;

/**
 * A click button showing a one-colour icon of the browser set: the icon's white is drawn in the
 * normal colour, the mouse-over colour under the mouse, or the disabled colour while the button
 * (or a parent) is disabled. The button's name is the icon's file name.
 */
class SolidSVGButton : public juce::Button
{
public:
    explicit SolidSVGButton (const std::string& iconFile);

    void setColours (juce::Colour normal, juce::Colour over, juce::Colour disabled);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    std::unique_ptr<juce::Drawable> icon;
    juce::Colour normalColour { 0xffff0000 };
    std::optional<juce::Colour> overColour { juce::Colour (0xffff0000) };
    std::optional<juce::Colour> disabledColour { juce::Colour (0xffff0000) };
};

/** The scroll bar of the browser's lists: a dark rounded track and a grey thumb. */
class PresetViewportLNF : public juce::LookAndFeel_V4
{
public:
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
};
} // namespace quenz::gui::presets
