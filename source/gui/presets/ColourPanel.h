#pragma once

#include <presets/PresetDatabase.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>

namespace quenz::gui::presets
{
/**
 * A round button: a disc of its fill colour once one is set, else a ring with a slash (the
 * "no colour" button), whose ring turns to its mouse-over colour under the mouse.
 */
struct ColourButton : juce::Button
{
    ColourButton();

    void setFillColour (juce::Colour colour);
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    juce::Colour fillColour;
    bool filled = false;
    juce::Colour ringColour { 0xffffffff };
    juce::Colour ringOverColour { 0xffffffff };
};

/**
 * A rounded box with a row of colour buttons, one per tag, and optionally a fifth for no colour:
 * the tag picker of the preset list and the colour filter of the control bar.
 */
struct ColourPanel : juce::Component
{
    explicit ColourPanel (bool withNoneButton);

    /**
     * Makes the panel the tag picker of one preset record: a tag button sets the record's tag,
     * writes the tags to the metadata file at once (so a crash cannot lose them), hides the
     * panel and announces the change (presetUpdated).
     */
    void connectToPreset (quenz::presets::PresetDatabase& database, quenz::presets::PresetDatabase::PresetInfo* presetToTag);

    void paint (juce::Graphics& g) override;
    void resized() override;

    quenz::presets::PresetDatabase::PresetInfo* preset = nullptr;
    std::array<ColourButton, 5> buttons;
    std::size_t numShownButtons = 4;
};
} // namespace quenz::gui::presets
