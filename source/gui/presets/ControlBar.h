#pragma once

#include "BrowserLook.h"
#include "ColourPanel.h"

#include <presets/PresetsUIState.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace quenz::gui::presets
{
using PresetInfo = quenz::presets::PresetDatabase::PresetInfo;
using quenz::presets::PresetDatabase;
using quenz::presets::PresetsUIState;

/** The search box: a magnifier (or a clear button while there is text) and the text box. */
struct PresetSearchComponent : juce::Component
{
    PresetSearchComponent (PresetsUIState& ui, juce::Rectangle<int> bounds);
    ~PresetSearchComponent() override;

    SolidSVGButton* searchIcon = nullptr;
    SolidSVGButton* clearButton = nullptr;
    juce::TextEditor* textBox = nullptr;

private:
    SolidSVGButton searchIconButton { "Icon_Search.svg" };
    SolidSVGButton clearIconButton { "Icon_Close.svg" };
    juce::TextEditor text;
};

/**
 * The strip over the preset list: search box, previous and next, the colour filter, random,
 * save and delete. Its controls live in the browser's component arena.
 */
class PresetBrowserControlBar : public juce::Component
{
public:
    PresetBrowserControlBar (PresetsUIState& ui, juce::Rectangle<float> bounds);
    ~PresetBrowserControlBar() override;

    void paint (juce::Graphics& g) override;

    std::function<void()> onPrevious;
    std::function<void()> onNext;

    struct Line
    {
        juce::Point<float> start, end;
    };
    /** Between save and delete, random and save, filter and random, previous and next. */
    Line separators[4];
    float dividerX = 0.0f;
};

/** Wires the colour filter: its button opens the panel, the close button closes it, the panel sets the filter. */
void setupColourFilterButtons (ColourButton& filterButton, ColourPanel& panel, SolidSVGButton& closeButton, PresetsUIState& ui);

/** The preset after the current one in database order (empty packs skipped), or null at the end. */
const PresetInfo* findNextPreset (const PresetDatabase& database, const PresetInfo* current);
/** The preset before the current one in database order (the INIT preset included), or null at the start. */
const PresetInfo* findPreviousPreset (const PresetDatabase& database, const PresetInfo* current);
/** A preset drawn at random: up to five draws of a pack, then one of its presets; null when all five hit empty packs. */
const PresetInfo* pickRandomPreset (const PresetDatabase& database, juce::Random& random);

/**
 * Asks to delete the current preset, then deletes its file, rescans and loads INIT. Nothing for
 * no preset or the INIT preset. A file that cannot be deleted is logged and reported in the
 * prompt; the current preset and the sound stay.
 */
void deleteCurrentPreset (PresetsUIState& ui);
} // namespace quenz::gui::presets
