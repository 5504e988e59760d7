/*
 * Builds the browser's top bar and the preset navigation helpers. The bar places its icon buttons
 * from right to left with RightToLeft, shares one slot between the colour filter button and its
 * close button, and gives the search field the width left on the left side. The buttons call free
 * functions that follow the database's pack and preset links, draw a random preset, or ask before
 * deleting the current one. The search text and the colour filter are written into the UI state
 * and announced through packsStateChanged.
 */
#include "ControlBar.h"

#include <presets/PresetSaving.h>

#include <plugin/Logger.h>

namespace quenz::gui::presets
{
namespace
{
    const juce::Colour iconDisabled { 0xff777777 };

    SolidSVGButton* makeIconButton (PresetsUIState& ui, const char* file)
    {
        // Every icon button of the bar gets the same normal, over and disabled colours.
        auto* button = ui.componentArena.make<SolidSVGButton> (file);
        button->setColours (iconNormal, iconOver, iconDisabled);
        return button;
    }

    juce::Random& browserRandom()
    {
        // One generator per thread, seeded once from the system generator on first use.
        thread_local juce::Random random { juce::Random::getSystemRandom().nextInt64() };
        return random;
    }

    /** Slots and gaps taken from the right end of the bar's free width. */
    struct RightToLeft
    {
        float x0 = 15.0f;
        float free = 0.0f;
        int y = 0;

        // Each slot is 25 pixels square and is cut from the right end of the free width: with x0
        // 15 and free 778, the first slot's left is 15 + 778 - 25 = 768 and free drops to 753.
        juce::Rectangle<int> slot()
        {
            const auto x = x0 + free - 25.0f;
            free = std::max (0.0f, free - 25.0f);
            return { juce::roundToInt (x), y, 25, 25 };
        }
        // A gap never takes more than is free, so free cannot go negative.
        void gap (float width) { free -= std::min (width, free); }
    };

    // Midpoint between left's right edge and right's left edge: the save slot at 722 (to 747) and
    // the delete slot at 768 give (722 + 25 + 768) / 2 = 757.
    int separatorX (juce::Rectangle<int> left, juce::Rectangle<int> right) { return (left.getX() + left.getWidth() + right.getX()) / 2; }
} // namespace

PresetSearchComponent::PresetSearchComponent (PresetsUIState& ui, juce::Rectangle<int> bounds)
{
    setBounds (bounds);
    const auto w = getWidth();
    const auto h = getHeight();
    searchIcon = &searchIconButton;
    clearButton = &clearIconButton;
    textBox = &text;
    for (auto* icon : { searchIcon, clearButton })
        icon->setColours (iconNormal, iconOver, iconDisabled);

    // The search icon and the clear button share the left 25 pixel square, and only one of them
    // shows, depending on whether the field is empty.
    searchIcon->setBounds (0, 0, juce::roundToInt (std::min (25.0f, (float) w)), h);
    addAndMakeVisible (searchIcon);
    clearButton->setBounds (searchIcon->getBounds());
    addAndMakeVisible (clearButton);
    clearButton->setVisible (false);

    const auto iconWidth = (float) searchIcon->getWidth();
    // The field starts 5 pixels after the icon and keeps 8 pixels free above and below.
    text.setBounds (juce::roundToInt (iconWidth + 5.0f), 8, juce::roundToInt (std::max (0.0f, (float) w - iconWidth - 10.0f)), juce::roundToInt (std::max (0.0f, (float) h - 16.0f)));
    addAndMakeVisible (text);
    text.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff000000));
    text.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xff808080));
    text.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xff000000));
    text.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff000000));
    text.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xd9ffffff));
    text.setCaretVisible (false);
    text.setFont (browserRegularFont().withHeight (0.6f * (float) h));
    text.setTextToShowWhenEmpty ("Search by name", juce::Colour (0xff808080));
    text.setMultiLine (false, false);

    // Each edit stores the query in the search index and announces packsStateChanged, and it swaps
    // the search icon for the clear button once there is text.
    text.onTextChange = [this, uiState = &ui] {
        const auto empty = text.isEmpty();
        searchIcon->setVisible (empty);
        clearButton->setVisible (! empty);
        uiState->searchIndex.query = text.getText().toStdString();
        uiState->packsStateChanged();
    };
    // onTextChange is called explicitly, so the query and the icons reset along with the text.
    clearButton->onClick = [this] {
        text.clear();
        if (text.onTextChange)
            text.onTextChange();
    };
}

PresetSearchComponent::~PresetSearchComponent() = default;

PresetBrowserControlBar::PresetBrowserControlBar (PresetsUIState& ui, juce::Rectangle<float> bounds)
{
    setBounds (juce::roundToInt (bounds.getX()), juce::roundToInt (bounds.getY()), juce::roundToInt (bounds.getWidth()), juce::roundToInt (bounds.getHeight()));
    const auto W = getWidth();
    const auto H = getHeight();

    RightToLeft layout;
    // The free width is the bar's width less 15 pixels on each side. The slot row is centred
    // vertically: height 56 gives (56 - 25) * 0.5 = 15.5, rounded to 16.
    layout.free = std::max (0.0f, (float) W - 30.0f);
    layout.y = juce::roundToInt ((float) (std::max (0, H) - 25) * 0.5f);

    auto add = [this] (juce::Component* child, juce::Rectangle<int> slot) {
        child->setBounds (slot);
        addAndMakeVisible (child);
    };

    auto* deleteButton = makeIconButton (ui, "Icon_Delete.svg");
    add (deleteButton, layout.slot());
    layout.gap (21.25f);
    auto* saveButton = makeIconButton (ui, "Icon_Save.svg");
    add (saveButton, layout.slot());
    layout.gap (21.25f);
    auto* randomButton = makeIconButton (ui, "Icon_Random.svg");
    add (randomButton, layout.slot());
    layout.gap (21.25f);
    auto* closeFilter = makeIconButton (ui, "Icon_Close.svg");
    add (closeFilter, layout.slot());

    auto* filterButton = ui.componentArena.make<ColourButton>();
    filterButton->ringColour = juce::Colour (0xff777777);
    // The filter button takes the close button's slot; setupColourFilterButtons shows only one of
    // the two at a time.
    add (filterButton, closeFilter->getBounds());
    closeFilter->setVisible (false);

    const auto slotY = (float) deleteButton->getY();
    auto separator = [slotY] (int x) { return Line { { (float) x, slotY + 5.0f }, { (float) x, slotY + 25.0f - 5.0f } }; };
    separators[0] = separator (separatorX (saveButton->getBounds(), deleteButton->getBounds()));
    separators[1] = separator (separatorX (randomButton->getBounds(), saveButton->getBounds()));
    separators[2] = separator (separatorX (filterButton->getBounds(), randomButton->getBounds()));

    // These IDs are the keys the overlay's help table matches.
    deleteButton->setComponentID ("presetDeleteB");
    deleteButton->onClick = [uiState = &ui] { deleteCurrentPreset (*uiState); };
    saveButton->setComponentID ("presetSaveB");
    saveButton->onClick = [uiPtr = &ui] { quenz::presets::askPresetName (*uiPtr); };
    filterButton->setComponentID ("presetFilterByC");
    randomButton->setComponentID ("presetRandomB");
    randomButton->onClick = [uiState = &ui] {
        // Nothing happens when no preset could be drawn.
        if (const auto* preset = pickRandomPreset (*uiState->database, browserRandom()))
            uiState->loadPreset (preset->path);
    };

    auto* filterPanel = ui.componentArena.make<ColourPanel> (true);
    // The filter panel opens to the left of the filter button, 175 wide with 5 pixels free before
    // the button.
    filterPanel->setBounds (filterButton->getX() - 180, 5, 175, H - 10);
    addChildComponent (filterPanel);
    setupColourFilterButtons (*filterButton, *filterPanel, *closeFilter, ui);

    // Two gaps (21.25 and 12.5) leave a wider space between the filter and the arrows, where the
    // divider goes.
    layout.gap (21.25f);
    layout.gap (12.5f);
    auto* nextButton = makeIconButton (ui, "Icon_Right.svg");
    add (nextButton, layout.slot());
    layout.gap (21.25f);
    auto* previousButton = makeIconButton (ui, "Icon_Left.svg");
    add (previousButton, layout.slot());
    nextButton->setComponentID ("presetRighty");
    previousButton->setComponentID ("presetLefty");

    // Computed from the full 25 pixel slots before the arrows shrink, so the line stays midway
    // between them.
    separators[3] = separator (separatorX (previousButton->getBounds(), nextButton->getBounds()));
    for (auto* arrow : { previousButton, nextButton })
    {
        const auto b = arrow->getBounds();
        // The arrows are drawn 4 pixels inside their slot on each side, 17 pixels square.
        arrow->setBounds (b.getX() + 4, b.getY() + 4, std::max (0, b.getWidth() - 8), std::max (0, b.getHeight() - 8));
    }
    // The divider sits midway between the next arrow and the filter button and separates
    // navigation from the actions.
    dividerX = (float) (nextButton->getX() + nextButton->getWidth() + filterButton->getX()) * 0.5f;

    previousButton->onClick = [uiState = &ui] {
        if (const auto* preset = findPreviousPreset (*uiState->database, uiState->currentPreset))
            uiState->loadPreset (preset->path);
    };
    nextButton->onClick = [uiState = &ui] {
        if (const auto* preset = findNextPreset (*uiState->database, uiState->currentPreset))
            uiState->loadPreset (preset->path);
    };

    layout.gap (21.25f);
    // The search field runs from x 15 to 12.5 pixels past the end of the remaining free space,
    // into the last gap; with nothing free it would shrink to zero width.
    const auto right = layout.x0 + layout.free + 12.5f;
    auto* search = ui.componentArena.make<PresetSearchComponent> (
        ui, juce::Rectangle<int> { juce::roundToInt (std::min (right, 15.0f)), 0, juce::roundToInt (std::max (right - 15.0f, 0.0f)), H });
    addAndMakeVisible (search);

    // The list's previous and next, forwarded by the window, run the same actions as the arrow
    // buttons.
    onPrevious = [previousButton] {
        if (previousButton->onClick)
            previousButton->onClick();
    };
    onNext = [nextButton] {
        if (nextButton->onClick)
            nextButton->onClick();
    };
}

PresetBrowserControlBar::~PresetBrowserControlBar() = default;

void PresetBrowserControlBar::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff5a5a5a));
    g.drawLine (dividerX, 0.0f, dividerX, (float) getHeight(), 2.0f);
    // The divider and the navigation separator are dark; the three action separators are light.
    g.drawLine ({ separators[3].start, separators[3].end }, 2.0f);
    g.setColour (juce::Colour (0xffb8b8b8));
    for (int i = 0; i < 3; ++i)
        g.drawLine ({ separators[i].start, separators[i].end }, 2.0f);
}

void setupColourFilterButtons (ColourButton& filterButton, ColourPanel& panel, SolidSVGButton& closeButton, PresetsUIState& ui)
{
    // Panel button i selects tag i, matching its colour, and the fifth clears the filter; each
    // announces packsStateChanged so the lists filter again.
    for (std::size_t i = 0; i < 4; ++i)
        panel.buttons[i].onClick = [uiState = &ui, i] {
            uiState->colourFilter = static_cast<quenz::presets::PresetColourTag> (i);
            uiState->packsStateChanged();
        };
    panel.buttons[4].onClick = [uiState = &ui] {
        uiState->colourFilter.reset();
        uiState->packsStateChanged();
    };
    // Opening swaps the filter button for the close button in the same slot and raises the panel
    // above its siblings.
    filterButton.onClick = [&filterButton, &panel, &closeButton] {
        panel.toFront (false);
        panel.setVisible (true);
        filterButton.setVisible (false);
        closeButton.setVisible (true);
    };
    closeButton.onClick = [&filterButton, &panel, &closeButton] {
        panel.setVisible (false);
        filterButton.setVisible (true);
        closeButton.setVisible (false);
    };
}

const PresetInfo* findNextPreset (const PresetDatabase& database, const PresetInfo* current)
{
    // Within a pack the preset links are followed; at a pack's end the next pack with presets
    // gives its first one, and empty packs are skipped. The result is null at the last preset or
    // when there is no current one.
    if (current == nullptr)
        return nullptr;
    if (current->next != nullptr)
        return current->next;
    // A preset without a pack has no further pack to move to.
    for (const auto* pack = current->pack != nullptr ? current->pack->next : nullptr; pack != nullptr; pack = pack->next)
        if (pack->numPresets > 0)
            return &pack->presets[0];
    (void) database;
    return nullptr;
}

const PresetInfo* findPreviousPreset (const PresetDatabase& database, const PresetInfo* current)
{
    if (current == nullptr)
        return nullptr;
    if (current->previous != nullptr)
        return current->previous;
    // Going back, the nearest earlier pack with presets gives its last one.
    for (const auto* pack = current->pack != nullptr ? current->pack->previous : nullptr; pack != nullptr; pack = pack->previous)
        if (pack->numPresets > 0)
            return &pack->presets[pack->numPresets - 1];
    (void) database;
    return nullptr;
}

const PresetInfo* pickRandomPreset (const PresetDatabase& database, juce::Random& random)
{
    if (database.numPacks == 0)
        return nullptr;
    // Up to five draws of a random pack; a draw that hits a pack with no presets draws again, so
    // with many empty packs the result can be null even when presets exist.
    for (int draw = 0; draw < 5; ++draw)
    {
        // The pack is drawn first and then a preset within it, so a preset in a small pack is more
        // likely than one in a large pack.
        const auto& pack = database.packs[random.nextInt ((int) database.numPacks)];
        if (pack.numPresets > 0)
            return &pack.presets[random.nextInt ((int) pack.numPresets)];
    }
    return nullptr;
}

void deleteCurrentPreset (PresetsUIState& ui)
{
    const auto* preset = ui.currentPreset;
    if (preset == nullptr)
        return;
    auto& database = *ui.database;
    // The first preset of the first pack cannot be deleted; the button does nothing while it is
    // current.
    if (database.numPacks > 0 && database.packs[0].numPresets > 0 && preset == &database.packs[0].presets[0])
        return;

    const auto name = juce::String::fromUTF8 (preset->name.data(), (int) preset->name.size());
    const PresetsUIState::ConfirmCancelSetup setup { &ui, "Delete preset " + name, "are you sure you want to delete this preset?", false, true, true, false };
    // The preset pointer and the name are captured for the answer; the path is read from the
    // preset before any rescan.
    ui.showConfirmCancel (setup, [uiState = &ui, preset, name] (const PresetsUIState::ConfirmCancelReturn&) {
        const juce::File file (juce::String::fromUTF8 (preset->path.data(), (int) preset->path.size()));
        // Deletion counts as failed when deleteFile reports failure or the file still exists
        // afterwards.
        if (! file.deleteFile() || file.exists())
        {
            // The sound and the marked preset stay: nothing was removed.
            qlib::plugin::log ("Unable to delete preset file {}", file.getFullPathName().toStdString());
            const PresetsUIState::ConfirmCancelSetup failed { uiState, "Unable to delete preset " + name, "the file could not be removed", false, false, true, false };
            uiState->showConfirmCancel (failed, [] (const PresetsUIState::ConfirmCancelReturn&) {});
            return;
        }
        auto& db = *uiState->database;
        // After the rescan, the first preset of the first pack is loaded, so the current preset
        // moves off the removed file.
        db.rescan();
        if (db.numPacks > 0 && db.packs[0].numPresets > 0)
            uiState->loadPreset (db.packs[0].presets[0].path);
    });
}
} // namespace quenz::gui::presets
