#pragma once

#include <presets/PresetsUIState.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <span>
#include <string_view>

namespace quenz::gui::presets
{
using quenz::presets::PresetsUIState;

class ConfirmCancelPanel;
class PackSelectionView;
class PresetBrowserControlBar;
class PresetPacksMenu;
struct PresetListMenu;

/** The help bubble of the browser: a black rounded box with a white outline and centred text. */
struct CustomPresetTooltip : juce::Component
{
    static constexpr float cornerSize = 6.0f;

    CustomPresetTooltip();
    void paint (juce::Graphics& g) override;

    /** The rounded box inside the bubble's edge. */
    [[nodiscard]] juce::Rectangle<float> box() const;
    /**
     * The font the text is drawn in: the regular font at fontHeightFraction of the box's height,
     * or smaller where the text would not fit between the rounded corners.
     */
    [[nodiscard]] juce::Font textFont() const;

    juce::String text;
    float fontHeightFraction = 0.6f;
};

/** One line of the browser's help: the component ID it belongs to, its text and where it shows. */
struct BrowserHelp
{
    std::string_view componentID;
    std::string_view text;
    int width;
    /** Where the bubble goes for a component at r (in the overlay). */
    juce::Point<int> (*place) (juce::Rectangle<int> r, int width);
};

/** The browser's help texts, in lookup order. */
std::span<const BrowserHelp> browserHelpTable();

/**
 * The browser window: control bar, packs column, preset list, the pack grid and the prompt
 * panel over the list. It installs the state's prompt and chosen-pack hooks.
 */
class PresetBrowserWindow : public juce::Component
{
public:
    explicit PresetBrowserWindow (PresetsUIState& ui);
    void paint (juce::Graphics& g) override;

    PresetBrowserControlBar* controlBar = nullptr;
    PresetPacksMenu* packsMenu = nullptr;
    PresetListMenu* listMenu = nullptr;
    PackSelectionView* packSelection = nullptr;
    ConfirmCancelPanel* panel = nullptr;
};

/**
 * The dimmed backdrop below the editor's top bar while the browser shows: it holds the window
 * and the help bubble, closes the browser on a click outside the window, and every 200 ms puts
 * the help of the component under the mouse into the bubble (while tooltips are on).
 */
class PresetsEditorOverlay : public juce::Component, private juce::Timer
{
public:
    static constexpr int helpIntervalMs = 200;

    explicit PresetsEditorOverlay (PresetsUIState& ui);
    ~PresetsEditorOverlay() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

    /** One help update, as the timer runs it. */
    void updateHelp();

    CustomPresetTooltip* tooltip = nullptr;
    PresetBrowserWindow* window = nullptr;
    PresetsUIState& uiState;

private:
    void timerCallback() override { updateHelp(); }
};

/** The backdrop strip right of the top bar, shown with the browser. */
class PresetsEditorOverlayExtra : public juce::Component
{
public:
    explicit PresetsEditorOverlayExtra (PresetsUIState& ui);
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    PresetsUIState& uiState;
};
} // namespace quenz::gui::presets
