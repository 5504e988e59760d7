#pragma once

#include "BrowserLook.h"
#include "ColourPanel.h"

#include <presets/ComponentArena.h>
#include <presets/PresetsUIState.h>

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>

namespace quenz::gui::presets
{
using PackInfo = quenz::presets::PresetDatabase::PackInfo;
using PresetInfo = quenz::presets::PresetDatabase::PresetInfo;
using quenz::presets::ComponentArena;
using quenz::presets::PresetsUIState;

/** The plain container of the preset list; carries the list's previous/next hooks. */
struct PresetListMenu : juce::Component
{
    std::function<void()> onPrevious;
    std::function<void()> onNext;
};

/**
 * One row of the preset list, 44 pixels high: a pack header (its name over a band of the pack
 * image) or a preset (name, colour-tag button, highlight while it is the current preset). The
 * row does not toggle itself; the list sets its toggle state.
 */
class PresetCellComponent : public juce::Button // a SettableTooltipClient through juce::Button
{
public:
    PresetCellComponent();
    ~PresetCellComponent() override;

    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    const PackInfo* pack = nullptr;
    const PresetInfo* preset = nullptr;
    juce::dsp::FixedSizeFunction<8, void (const PresetInfo&)> onPresetClicked;
    juce::dsp::FixedSizeFunction<8, void()> onClicked;
    juce::dsp::FixedSizeFunction<8, void()> onDoubleClicked;
    ColourButton colourTagButton;
    juce::Image packImage;
    juce::Image bannerImage;
};

/**
 * The scrollable column of rows: every preset of the shown packs that passes the colour filter
 * and the search, pack by pack, with pinned pack headers, the current preset highlighted, and
 * the tag picker. Arrow keys without modifiers step through presets (onPreviousKey/onNextKey).
 */
class ScrollablePresetsList : public juce::Viewport
{
public:
    static constexpr int rowHeight = 44;

    explicit ScrollablePresetsList (PresetsUIState& uiState);
    ~ScrollablePresetsList() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    /** Marks the current preset's row and scrolls it into view. */
    void showCurrentPreset (const PresetInfo* current);
    /** Scrolls a pack's header to the top, when the pack has one. */
    void scrollToPack (const PackInfo& pack);
    /** Gives a preset's row its tag's colour. */
    void updateTagColour (const PresetInfo& preset);
    /** Opens the tag picker on a row, or closes it when it is open on that row. */
    void toggleTagPicker (PresetCellComponent& row);

    /** The decoded header image of a pack image file, kept while the file stays the same. */
    juce::Image headerImage (std::string_view path);

    struct Internal : juce::Component
    {
        explicit Internal (ScrollablePresetsList& owner) : list (owner) {}
        void resized() override;
        ScrollablePresetsList& list;
    };

    PresetsUIState& ui;
    PresetCellComponent** cells = nullptr;
    std::size_t numCells = 0;
    ComponentArena cellArena;
    int viewTop = 0;
    ColourPanel colourPanel { false };
    Internal content { *this };
    PresetViewportLNF lookAndFeel;
    std::function<void()> onPreviousKey;
    std::function<void()> onNextKey;

private:
    struct CachedImage
    {
        juce::Time modified;
        juce::Image image;
    };
    std::map<std::string, CachedImage, std::less<>> headerImages;
};

/** Rebuilds the list's rows from the database, the shown packs, the colour filter and the search. */
void updatePresetsList (ScrollablePresetsList* list, PresetsUIState& ui);

/**
 * Builds the list menu at its bounds in the browser window, with the list inside, fills it,
 * marks the current preset and connects the list to the browser state's signals.
 */
PresetListMenu* buildPresetListMenu (PresetsUIState& ui, juce::Rectangle<int> bounds);
} // namespace quenz::gui::presets
