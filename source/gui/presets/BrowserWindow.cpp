/*
 * Builds the preset browser. The window makes the control bar, packs column, preset list, pack
 * grid and prompt panel from the state's component arena and wires the list's previous and next,
 * and the state's prompt and chosen-pack hooks, to them. The overlay holds the window and the help
 * bubble and follows the state's isShowingBrowser flag. It closes the browser on clicks that reach
 * the backdrop. While it is visible and tooltips are on, a timer polls the component under the
 * mouse and matches its component ID against the help table to fill and place the bubble. A
 * database rescan rebuilds the pack grid and keeps the chosen pack by its folder path.
 */
#include "BrowserWindow.h"

#include "../Context.h"
#include "../Fit_Font.h"
#include "BrowserLook.h"
#include "ConfirmCancelPanel.h"
#include "ControlBar.h"
#include "PackList.h"
#include "PackSelector.h"
#include "PresetList.h"

#include <presets/PresetSaving.h>

#include <array>

namespace quenz::gui::presets
{
namespace
{
    // Left edge that centres a box of the given width over r: with r at x 100, r 40 wide and a
    // bubble 200 wide, x is 100 + (40 - 200) / 2 = 20.
    int centred (juce::Rectangle<int> r, int width) { return r.getX() + (r.getWidth() - width) / 2; }
    // Above puts the bubble's top 55 pixels over r, its 40 pixel height plus a 15 pixel gap; below
    // puts it 18 pixels under r's bottom.
    juce::Point<int> centredAbove (juce::Rectangle<int> r, int width) { return { centred (r, width), r.getY() - 40 - 15 }; }
    juce::Point<int> centredBelow (juce::Rectangle<int> r, int width) { return { centred (r, width), r.getBottom() + 18 }; }

    // updateHelp searches this table in order and takes the first entry whose ID matches. The
    // captureless lambdas convert to the plain function pointer that the place field holds, and
    // they ignore the width.
    const std::array<BrowserHelp, 13> helpTable { {
        { "presetFakeShop", "Shop expansion packs", 200, &centredAbove },
        { "presetLefty", "Go to previous preset", 220, &centredBelow },
        { "presetRighty", "Go to next preset", 180, &centredBelow },
        { "presetFilterByC", "Sort by tag", 120, &centredBelow },
        { "presetRandomB", "Load random preset", 200, &centredBelow },
        { "presetSaveB", "Save preset", 130, &centredBelow },
        { "presetDeleteB", "Delete preset", 130, &centredBelow },
        { "presetImportB", "Import preset pack", 180, &centredBelow },
        { "presetCreateB", "Create preset pack", 180, &centredBelow },
        { "presetEditPack", "Edit pack", 100, &centredAbove },
        { "presetSignleColour", "Tag preset", 100, [] (juce::Rectangle<int> r, int) { return juce::Point<int> { r.getX() + 80, r.getY() - 15 }; } },
        { "goto", "Go to pack", 100, [] (juce::Rectangle<int> r, int) { return juce::Point<int> { r.getX() - 100, r.getY() + 75 }; } },
        { "eye", "Show/Hide", 100, [] (juce::Rectangle<int> r, int) { return juce::Point<int> { r.getX() - 122, r.getY() - 15 }; } },
    } };

    // The flag is written only while it is set, so an already closed browser gets no second write.
    void closeBrowser (PresetsUIState& ui)
    {
        if (ui.isShowingBrowser.get())
            ui.isShowingBrowser.set (false);
    }

    // Half-transparent black, shared by both backdrop components so they dim alike.
    void paintBackdrop (juce::Graphics& g) { g.fillAll (juce::Colour (0x80000000)); }
} // namespace

std::span<const BrowserHelp> browserHelpTable()
{
    return helpTable;
}

CustomPresetTooltip::CustomPresetTooltip()
{
    // Clicks pass through the bubble to whatever lies beneath it.
    setInterceptsMouseClicks (false, false);
}

juce::Rectangle<float> CustomPresetTooltip::box() const
{
    // One pixel is inset on each side so the 1 pixel outline is not clipped at the edges; the size
    // is clamped at zero for tiny bubbles.
    return { 1.0f, 1.0f, std::max (0.0f, (float) getWidth() - 2.0f), std::max (0.0f, (float) getHeight() - 2.0f) };
}

juce::Font CustomPresetTooltip::textFont() const
{
    // A text too wide for its bubble at the usual height is drawn smaller, never cut; it keeps
    // clear of the rounded corners.
    const auto r = box();
    // With the default fraction 0.6 and a bubble 40 high, the box is 38 high and the font 22.8;
    // the text must fit in the box width minus two corner sizes (12).
    return fit_font_to_width (browserRegularFont().withHeight (r.getHeight() * fontHeightFraction), r.getWidth() - 2.0f * cornerSize, text);
}

void CustomPresetTooltip::paint (juce::Graphics& g)
{
    const auto r = box();
    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (r, cornerSize);
    g.setFont (textFont());
    g.setColour (juce::Colour (0xffffffff));
    g.drawRoundedRectangle (r, cornerSize, 1.0f);
    g.drawText (text, r, juce::Justification::centred, true);
}

PresetBrowserWindow::PresetBrowserWindow (PresetsUIState& ui)
{
    // The layout uses fixed pixels in the 1032 square window the overlay sets. The bar spans y 4
    // to 60, and the list starts at the bar's bottom, so the two stay flush.
    controlBar = ui.componentArena.make<PresetBrowserControlBar> (ui, juce::Rectangle<float> { 220.0f, 4.0f, 808.0f, 56.0f });
    addAndMakeVisible (controlBar);

    packsMenu = ui.componentArena.make<PresetPacksMenu> (ui, juce::Rectangle<float> { 4.0f, 4.0f, 216.0f, 1010.0f });
    addAndMakeVisible (packsMenu);

    listMenu = buildPresetListMenu (ui, { 220, controlBar->getBottom(), 808, 954 });
    addAndMakeVisible (listMenu);
    // The bar's callback is read at call time, so an unset one is skipped and whatever the bar
    // assigns is what runs.
    listMenu->onPrevious = [bar = controlBar] {
        if (bar->onPrevious)
            bar->onPrevious();
    };
    listMenu->onNext = [bar = controlBar] {
        if (bar->onNext)
            bar->onNext();
    };

    packSelection = ui.componentArena.make<PackSelectionView>();
    // The grid covers the list except its top 200 pixels, the band where the prompt panel draws
    // its texts.
    packSelection->setBounds (listMenu->getBounds().withTrimmedTop (200));
    addChildComponent (packSelection);
    // Cells are built now so the grid is ready before a prompt shows it; it stays hidden until
    // then, added as a child but not made visible.
    packSelection->selector.setupCells (ui);

    panel = ui.componentArena.make<ConfirmCancelPanel>();
    panel->setBounds (listMenu->getBounds());
    panel->packSelection = packSelection;
    addChildComponent (panel);

    ui.showConfirmCancel = [p = panel] (const ConfirmCancelPanel::Setup& setup, const ConfirmCancelPanel::Answer& answer) { p->prompt (setup, answer); };
    ui.getSelectedPack = [s = &packSelection->selector] { return s->selectedPack(); };

    // The grid's cells point into the database: a rescan rebuilds them, keeping the chosen
    // pack (by its folder) when it is still there, and the open pack question names the choice.
    ui.callbacks += ui.presetsListChanged.connect ([this, &ui] {
        auto& selector = packSelection->selector;
        const auto* chosen = selector.selectedPack();
        // The path is copied before setupCells because the old cells, and the pack they point to,
        // are replaced by the rebuild.
        const std::string chosenPath = chosen != nullptr ? std::string (chosen->path) : std::string {};
        selector.setupCells (ui);
        // With no earlier choice the loop does not run, and the choice stays as setupCells left
        // it.
        for (std::size_t i = 0; i < selector.numCells && ! chosenPath.empty(); ++i)
            if (selector.cells[i]->pack->path == chosenPath)
                selector.choose (*selector.cells[i]->pack);
        // Only a shown pack question (its packSelected connection live) refreshes the grid's
        // visibility and the line; other prompts keep their text.
        if (panel->isVisible() && panel->packSelectedConnection.is_connected())
        {
            packSelection->setVisible (selector.numCells > 0);
            panel->text = quenz::presets::packQuestionLine (ui).toStdString();
            panel->repaint();
        }
    });
    // A pack picked in the packs column while the grid shows becomes the choice too.
    ui.callbacks += ui.packSelected.connect ([this] (const quenz::presets::PresetDatabase::PackInfo& pack) {
        // Ignored while the grid is hidden, so a click in the packs column outside a pack question
        // changes no choice.
        if (packSelection->isVisible())
            packSelection->selector.choose (pack);
    });
}

void PresetBrowserWindow::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (juce::Colour (0xff000000));
    // The body leaves 22 pixels free at the bottom. The line at y 60 matches the control bar's
    // bottom edge (4 + 56), and the line at x 220 matches the left edge of bar and list.
    g.fillRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 24.0f, 8.0f);
    g.setColour (juce::Colour (0xff5a5a5a));
    g.drawLine (2.0f, 60.0f, w - 2.0f, 60.0f, 2.0f);
    g.drawLine (220.0f, 2.0f, 220.0f, h - 22.0f, 2.0f);
    g.drawRoundedRectangle (2.0f, 2.0f, w - 4.0f, h - 24.0f, 12.0f, 8.0f);
}

PresetsEditorOverlay::PresetsEditorOverlay (PresetsUIState& ui)
    : uiState (ui)
{
    window = ui.componentArena.make<PresetBrowserWindow> (ui);
    addAndMakeVisible (window);
    // The window sits at a fixed offset inside the overlay.
    window->setBounds (114, 10, 1032, 1032);

    // Visibility follows the state flag; setVisible then runs visibilityChanged, which starts or
    // stops the help timer.
    ui.callbacks += ui.isShowingBrowser.changeBroadcaster.connect ([this] { setVisible (uiState.isShowingBrowser.get()); });

    tooltip = ui.componentArena.make<CustomPresetTooltip>();
    addChildComponent (tooltip);

    if (ui.context != nullptr)
        ui.callbacks += ui.context->show_tooltips.changeBroadcaster.connect ([this] { visibilityChanged(); });
    setVisible (false);
}

PresetsEditorOverlay::~PresetsEditorOverlay()
{
    stopTimer();
}

void PresetsEditorOverlay::mouseDown (const juce::MouseEvent&)
{
    // The window covers its area and has no mouseDown of its own, so only clicks on the bare
    // backdrop arrive here.
    closeBrowser (uiState);
}

void PresetsEditorOverlay::visibilityChanged()
{
    if (isVisible() && uiState.context != nullptr && uiState.context->show_tooltips.get())
    {
        startTimer (helpIntervalMs);
        return;
    }
    // When hidden or with tooltips off, the bubble is cleared and hidden and polling stops.
    tooltip->text = {};
    tooltip->setVisible (false);
    stopTimer();
}

void PresetsEditorOverlay::paint (juce::Graphics& g)
{
    paintBackdrop (g);
}

void PresetsEditorOverlay::updateHelp()
{
    if (uiState.context == nullptr || ! uiState.context->show_tooltips.get())
        return;
    // The main mouse source is polled instead of listening to mouse moves, so any child is found
    // without forwarding events.
    auto* component = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    if (component == nullptr)
        return;

    const auto id = component->getComponentID();
    auto* parent = component->getParentComponent();
    for (const auto& help : helpTable)
    {
        // A component without a parent is skipped because its bounds cannot be mapped into the
        // overlay.
        if (id != juce::String (help.componentID.data(), help.componentID.size()) || parent == nullptr)
            continue;
        // Converts the component's bounds from its parent's space into the overlay's, the space
        // the place functions expect.
        const auto r = getLocalArea (parent, component->getBoundsInParent());
        tooltip->text = juce::String (help.text.data(), help.text.size());
        // The height is always 40, the figure centredAbove's 55 pixel offset assumes.
        tooltip->setSize (help.width, 40);
        tooltip->setTopLeftPosition (help.place (r, help.width));
        tooltip->setVisible (true);
        tooltip->repaint();
        return;
    }
    // When no entry matches, the bubble hides.
    tooltip->setVisible (false);
    tooltip->text = {};
}

PresetsEditorOverlayExtra::PresetsEditorOverlayExtra (PresetsUIState& ui)
    : uiState (ui)
{
    // Same visibility rule as the main overlay, without help polling.
    ui.callbacks += ui.isShowingBrowser.changeBroadcaster.connect ([this] { setVisible (uiState.isShowingBrowser.get()); });
    setVisible (false);
}

void PresetsEditorOverlayExtra::mouseDown (const juce::MouseEvent&)
{
    closeBrowser (uiState);
}

void PresetsEditorOverlayExtra::paint (juce::Graphics& g)
{
    paintBackdrop (g);
}
} // namespace quenz::gui::presets
