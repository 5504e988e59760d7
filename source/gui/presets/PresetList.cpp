/*
 * Builds and keeps up the browser's preset list. updatePresetsList takes the database's active
 * packs, keeps the presets that pass the colour filter and the search, and lays out a header row
 * for each named pack followed by its preset rows, all allocated from the list's cell arena.
 * ScrollablePresetsList is a viewport over an Internal component whose resized stacks the rows and
 * pins the header of the pack at the top of the view. buildPresetListMenu creates the menu and the
 * list in the UI state's arena, fills the list, marks the current preset and connects the state's
 * signals so later changes rebuild, re-mark, scroll or recolour the list. Rows hold raw pointers
 * into the database, so each rebuild replaces every row.
 */
#include "PresetList.h"

#include <presets/PackOperations.h>
#include <state/State.h>

#include <algorithm>

namespace quenz::gui::presets
{
using quenz::presets::PresetColourTag;

PresetCellComponent::PresetCellComponent()
    : juce::Button ({})
{
    // The toggle state marks the current preset, and only showCurrentPreset sets it; a click must
    // not flip it.
    setClickingTogglesState (false);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    colourTagButton.setName ("colour_tag_selector");
    colourTagButton.setComponentID ("presetSignleColour");
    // Added hidden: updatePresetsList shows it only on preset rows, so header rows never show a
    // tag button.
    addChildComponent (colourTagButton);
    // A preset row loads its preset first, then runs onClicked, which closes the tag picker.
    // onPresetClicked is called unchecked, and updatePresetsList gives one to every row that has a
    // preset. Header rows have no preset, so they run only onClicked, and only when it is set.
    onClick = [this] {
        if (preset != nullptr)
            onPresetClicked (*preset);
        if (onClicked)
            onClicked();
    };
}

PresetCellComponent::~PresetCellComponent() = default;

void PresetCellComponent::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClicked)
        onDoubleClicked();
}

void PresetCellComponent::resized()
{
    // A 20-pixel square, centred vertically, with its left edge at 95% of the width: a 600 by 44
    // row puts it at x 570, y 12.
    colourTagButton.setBounds (juce::roundToInt (0.95 * getWidth()), (getHeight() - 20) / 2, 20, 20);
}

void PresetCellComponent::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto on = getToggleState();

    if (pack != nullptr)
    {
        // The band is cut once and kept. It is the middle fifth of the pack image, from 40% to 60%
        // of its height: a 500-pixel-high image gives y 200 and height 100.
        if (bannerImage.isNull() && packImage.isValid())
            bannerImage = packImage.getClippedImage ({ 0, juce::roundToInt (0.4 * packImage.getHeight()), packImage.getWidth(), juce::roundToInt (0.2 * packImage.getHeight()) });
        if (bannerImage.isValid() && bannerImage.getWidth() > 0 && bannerImage.getHeight() > 0)
        {
            const auto bw = (float) bannerImage.getWidth();
            const auto bh = (float) bannerImage.getHeight();
            // The larger of the two ratios makes the band cover the whole row, centred, with the
            // overflow cut off. A 500 by 100 band on a 600 by 44 row gives s = 1.2, so it is drawn
            // 600 by 120 at y offset -38.
            const auto s = std::max ((float) w / bw, (float) h / bh);
            g.drawImageTransformed (bannerImage, juce::AffineTransform::scale (s).translated (((float) w - bw * s) / 2.0f, ((float) h - bh * s) / 2.0f));
        }
        // Opaque black at the top-left fades to transparent at (1.5w, h), darkening the band
        // behind the name. The fill reaches 2 pixels past every edge.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff000000), 0.0f, 0.0f, juce::Colour (0x00ffffff), 1.5f * (float) w, (float) h, false));
        g.fillRect (-2, -2, std::max (0, w + 4), std::max (0, h + 4));

        g.setColour (juce::Colour (0xffffffff));
        g.setFont (browserMediumFont().withHeight (36.0f));
        g.drawFittedText (juce::String::fromUTF8 (pack->name.data(), (int) pack->name.size()), 0, 0, w, h, juce::Justification (1), 1, 0.0f);
        // Headers return here, so they never get the toggled or hover fill.
        return;
    }

    // The toggled colour wins over hover.
    if (on)
        g.fillAll (juce::Colour (0xff4d4d4d));
    else if (shouldDrawButtonAsHighlighted)
        g.fillAll (juce::Colour (0xff343434));

    if (preset == nullptr)
        return;
    g.setColour (juce::Colours::white.withAlpha (on ? 1.0f : 0.75f));
    g.setFont (browserMediumFont().withHeight (26.0f));
    g.drawFittedText (juce::String::fromUTF8 (preset->name.data(), (int) preset->name.size()), 10, 0, std::max (0, w - 20), std::max (0, h), juce::Justification (1), 1, 0.0f);
}

ScrollablePresetsList::ScrollablePresetsList (PresetsUIState& uiState)
    : ui (uiState)
{
    // The content is a member, so the viewport must not delete it.
    setViewedComponent (&content, false);
    // Only the vertical scroll bar is shown; the horizontal one never is.
    setScrollBarsShown (true, false, false, false);
    setScrollBarThickness (12);
    setLookAndFeel (&lookAndFeel);
    addChildComponent (colourPanel);
}

ScrollablePresetsList::~ScrollablePresetsList()
{
    // Members are destroyed before the Viewport base, so the look-and-feel and the viewed
    // component are detached here while they still exist.
    setLookAndFeel (nullptr);
    setViewedComponent (nullptr, false);
}

bool ScrollablePresetsList::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Only plain arrows step through presets; arrows with modifiers go to the viewport's own
    // handling.
    if (! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        const auto code = key.getKeyCode();
        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        {
            if (onPreviousKey)
                onPreviousKey();
            // The key is consumed even with no hook set, so plain arrows never scroll the
            // viewport.
            return true;
        }
        if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        {
            if (onNextKey)
                onNextKey();
            return true;
        }
    }
    return juce::Viewport::keyPressed (key);
}

void ScrollablePresetsList::visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea)
{
    // The new top moves the pinned header, so the rows are laid out again. The picker is a child
    // of the viewport and was placed against the old viewTop, so it would drift off its row; it is
    // hidden instead.
    viewTop = newVisibleArea.getY();
    content.resized();
    colourPanel.setVisible (false);
}

void ScrollablePresetsList::Internal::resized()
{
    const auto width = getWidth();
    const auto viewTop = list.viewTop;
    // Each row goes to its natural place first, in arena order; the pass below then moves at most
    // one header.
    for (std::size_t i = 0; i < list.numCells; ++i)
        list.cells[i]->setBounds (0, rowHeight * (int) i, width, rowHeight);

    // The header of the pack at the top of the view stays pinned there until the next header
    // pushes it up.
    PresetCellComponent* candidate = nullptr;
    // The candidate is the last header above the view top. When the next header lies within one
    // row of the top, the candidate is pushed to sit just above it. With viewTop 100 and headers
    // at 0 and 132, 132 < 144, so header 0 moves to 88. With the next header at 220, header 0
    // stays the candidate and is pinned at 100 after the loop. toFront draws it over the preset
    // rows it covers, without taking focus.
    for (std::size_t i = 0; i < list.numCells; ++i)
    {
        auto* cell = list.cells[i];
        if (cell->pack == nullptr)
            continue;
        const auto y = cell->getY();
        if (y < viewTop)
            candidate = cell;
        else if (candidate != nullptr && y < viewTop + rowHeight)
        {
            candidate->toFront (false);
            candidate->setBounds (0, y - rowHeight, width, rowHeight);
            candidate = nullptr;
        }
    }
    if (candidate != nullptr)
    {
        candidate->toFront (false);
        candidate->setBounds (0, viewTop, width, rowHeight);
    }
}

void ScrollablePresetsList::showCurrentPreset (const PresetInfo* current)
{
    PresetCellComponent* marked = nullptr;
    for (std::size_t i = 0; i < numCells; ++i)
    {
        // Header rows have no preset and are never marked, even when current is null.
        const auto on = cells[i]->preset != nullptr && cells[i]->preset == current;
        cells[i]->setToggleState (on, juce::dontSendNotification);
        if (on)
            marked = cells[i];
    }
    // When no row has the current preset (it is null or filtered out), the scroll position stays.
    if (marked == nullptr)
        return;
    const auto y = marked->getY();
    const auto h = marked->getHeight();
    const auto t = getViewPositionY();
    const auto v = getViewHeight();
    // The view stays when the row lies inside it with more than one row of space above. Otherwise
    // the row is placed one row below the top, clear of a pinned header. With top 0, view height
    // 440 and rows of 44, a row at 88 stays and a row at 440 scrolls the view to 396.
    if (! (y > t + h && y + h < t + v))
        setViewPosition (getViewPositionX(), y - h);
}

void ScrollablePresetsList::scrollToPack (const PackInfo& pack)
{
    for (std::size_t i = 0; i < numCells; ++i)
        if (cells[i]->pack == &pack)
        {
            // Rows are stacked at rowHeight, so the index gives the header's natural y. A pack
            // with an empty name has no header, and nothing scrolls.
            setViewPosition (getViewPositionX(), rowHeight * (int) i);
            return;
        }
}

void ScrollablePresetsList::updateTagColour (const PresetInfo& preset)
{
    for (std::size_t i = 0; i < numCells; ++i)
        if (cells[i]->preset == &preset)
        {
            cells[i]->colourTagButton.setFillColour (tagColour (preset.colourTag));
            return;
        }
}

void ScrollablePresetsList::toggleTagPicker (PresetCellComponent& row)
{
    // The picker's preset pointer tells whether it is open on this row.
    if (colourPanel.isVisible() && colourPanel.preset == row.preset)
    {
        colourPanel.setVisible (false);
        return;
    }
    const auto width = row.getWidth();
    // The picker starts at 77% of the row width and spans 17.5%, ending before the tag button at
    // 95%: 600 gives x 462 and width 105. y is turned from content to viewport coordinates by
    // subtracting viewTop.
    colourPanel.setBounds (juce::roundToInt (0.77 * width), row.getY() - viewTop, juce::roundToInt (0.175 * width), row.getHeight());
    // The records belong to the database, which lets the picker change a record's tag in place.
    colourPanel.connectToPreset (*ui.database, const_cast<PresetInfo*> (row.preset));
    colourPanel.setVisible (true);
}

juce::Image ScrollablePresetsList::headerImage (std::string_view path)
{
    // With no path the header gets a null image, and paintButton draws no band.
    if (path.empty())
        return {};
    const juce::File file (juce::String::fromUTF8 (path.data(), (int) path.size()));
    const auto modified = file.getLastModificationTime();
    auto found = headerImages.find (path);
    // The cache is keyed by path and reloads only when the file's modification time changes;
    // std::less<> lets a string_view look it up. A failed load caches a null image too.
    if (found != headerImages.end() && found->second.modified == modified)
        return found->second.image;
    auto image = juce::ImageFileFormat::loadFrom (file);
    headerImages.insert_or_assign (std::string (path), CachedImage { modified, image });
    return image;
}

void updatePresetsList (ScrollablePresetsList* list, PresetsUIState& ui)
{
    auto& database = *ui.database;
    // The arena is reused on each rebuild, so the previous match and taken arrays become invalid
    // here.
    ui.listArena.clear();

    ui.listPacks.clear();
    std::size_t totalPresets = 0;
    for (std::uint64_t p = 0; p < database.numPacks; ++p)
    {
        const auto& pack = database.packs[p];
        // Every pack is recorded, active or not, in database order.
        ui.listPacks.push_back ({ &pack, quenz::presets::isPackActive (ui.state->nonParams.preset_packs_state, pack.name) });
        // The sum of all presets bounds the taken array.
        totalPresets += (std::size_t) pack.numPresets;
    }

    // When the search yields no results, matches stays null and no search filter is applied.
    quenz::presets::searchPresets (ui.searchIndex);

    // The matches, by address, to test each preset against.
    const auto numMatches = (std::size_t) ui.searchIndex.numResults;
    const PresetInfo** matches = nullptr;
    if (numMatches > 0)
    {
        // Sorting the addresses lets each preset be tested with binary_search; std::less<> gives
        // pointers a total order.
        matches = ui.listArena.allocate<const PresetInfo*> (numMatches);
        for (std::size_t i = 0; i < numMatches; ++i)
            matches[i] = ui.searchIndex.results[i].preset;
        std::sort (matches, matches + numMatches, std::less<>());
    }

    // At least one slot, so the allocation is never zero-sized.
    auto** taken = ui.listArena.allocate<const PresetInfo*> (std::max<std::size_t> (1, totalPresets));
    std::size_t numTaken = 0;
    std::size_t numPackEntries = 0;
    for (auto& entry : ui.listPacks)
    {
        if (! entry.active)
            continue;
        ++numPackEntries;
        // Each active pack's presets form a contiguous slice of taken, starting where the previous
        // pack's slice ended.
        entry.taken = taken + numTaken;
        for (std::uint64_t i = 0; i < entry.pack->numPresets; ++i)
        {
            const auto* preset = &entry.pack->presets[i];
            // A preset must pass both the colour filter and the search.
            if (ui.colourFilter.has_value() && preset->colourTag != *ui.colourFilter)
                continue;
            if (matches != nullptr && ! std::binary_search (matches, matches + numMatches, preset, std::less<>()))
                continue;
            taken[numTaken++] = preset;
        }
        entry.numTaken = (std::size_t) (taken + numTaken - entry.taken);
    }

    // The tag picker belongs to a row about to go.
    list->colourPanel.setVisible (false);
    // The cell pointers are reset before the arena destroys the old rows, so nothing reaches freed
    // rows during the rebuild.
    list->cells = nullptr;
    list->numCells = 0;
    list->cellArena.clear();
    // One slot for each active pack's header, one for each kept preset, and one spare. Unnamed
    // packs get no header, so the count is an upper bound.
    auto* rows = static_cast<PresetCellComponent**> (list->cellArena.allocate ((numPackEntries + numTaken + 1) * sizeof (PresetCellComponent*), alignof (PresetCellComponent*)));
    std::size_t numRows = 0;

    for (const auto& entry : ui.listPacks)
    {
        if (! entry.active)
            continue;
        // A pack with an empty name gets no header; its presets follow the rows before them
        // directly.
        if (! entry.pack->name.empty())
        {
            auto* header = list->cellArena.make<PresetCellComponent>();
            header->pack = entry.pack;
            header->packImage = list->headerImage (entry.pack->thumbnail);
            rows[numRows++] = header;
            list->content.addAndMakeVisible (header);
        }
        for (std::size_t i = 0; i < entry.numTaken; ++i)
        {
            const auto* preset = entry.taken[i];
            auto* row = list->cellArena.make<PresetCellComponent>();
            row->preset = preset;
            row->colourTagButton.setVisible (true);
            row->colourTagButton.setFillColour (tagColour (preset->colourTag));
            // Each single-pointer capture fits the 8-byte FixedSizeFunction storage. The rows live
            // in the list's arena, so they never outlive the list.
            row->onClicked = [list] { list->colourPanel.setVisible (false); };
            row->onDoubleClicked = [uiState = &ui] {
                // A double click closes the browser only while it is shown.
                if (uiState->isShowingBrowser.get())
                    uiState->isShowingBrowser.set (false);
            };
            row->onPresetClicked = [uiState = &ui] (const PresetInfo& clicked) { uiState->loadPreset (clicked.path); };
            row->colourTagButton.onClick = [list, row] { list->toggleTagPicker (*row); };
            rows[numRows++] = row;
            list->content.addAndMakeVisible (row);
        }
    }

    list->cells = rows;
    list->numCells = numRows;
    // The content is at least as tall as the viewport, so a short list still fills it.
    list->content.setBounds (0, 0, list->getWidth() - 18, std::max (list->getHeight(), ScrollablePresetsList::rowHeight * (int) numRows));
    // Called directly so the rows and the pinned header are laid out even when the bounds did not
    // change.
    list->content.resized();
}

PresetListMenu* buildPresetListMenu (PresetsUIState& ui, juce::Rectangle<int> bounds)
{
    // Menu and list are allocated from, and owned by, the UI state's arena.
    auto* menu = ui.componentArena.make<PresetListMenu>();
    menu->setBounds (bounds);

    auto* list = ui.componentArena.make<ScrollablePresetsList> (ui);
    list->setBounds (10, 10, std::max (0, bounds.getWidth() - 20), std::max (0, bounds.getHeight() - 20));
    menu->addAndMakeVisible (list);
    // The hooks read the menu's callbacks when a key is pressed, so onPrevious and onNext can be
    // set after this returns.
    list->onPreviousKey = [menu] {
        if (menu->onPrevious)
            menu->onPrevious();
    };
    list->onNextKey = [menu] {
        if (menu->onNext)
            menu->onNext();
    };

    // The list is filled before marking, so showCurrentPreset can find the current row.
    updatePresetsList (list, ui);
    list->showCurrentPreset (ui.currentPreset);

    // Database and pack-state changes rebuild every row. Current-preset changes only re-mark and
    // scroll, pack selection only scrolls, and a preset update only recolours that preset's tag
    // button. The connections are kept in ui.callbacks.
    ui.callbacks += ui.presetsListChanged.connect ([list, &ui] { updatePresetsList (list, ui); });
    ui.callbacks += ui.packsStateChanged.connect ([list, &ui] { updatePresetsList (list, ui); });
    ui.callbacks += ui.currentPresetChanged.connect ([list] (const PresetInfo* current) { list->showCurrentPreset (current); });
    ui.callbacks += ui.packSelected.connect ([list] (const PackInfo& pack) { list->scrollToPack (pack); });
    ui.callbacks += ui.database->presetUpdated.connect ([list] (const PresetInfo& preset) { list->updateTagColour (preset); });
    return menu;
}
} // namespace quenz::gui::presets
