/*
 * Shows the packs that carry a user tag as a four-column grid of pack cells, one chosen at a time,
 * inside a scrolling view. setupCells builds the cells in its own arena with eye and edit button
 * off, joins them in one radio group and marks the first. A click first syncs every mark with its
 * toggle state, then runs the cell's own selection. choose selects from outside without
 * notifications and is ignored during a click, so the click's announcement does not come back into
 * the grid.
 */
#include "PackSelector.h"

namespace quenz::gui::presets
{
PackSelector::~PackSelector()
{
    // The cells go while the image cache they were built from still exists.
    cellArena.clear();
}

void PackSelector::setupCells (PresetsUIState& ui)
{
    // Table and count are cleared before the cells are freed.
    cells = nullptr;
    numCells = 0;
    cellArena.clear();

    const auto& database = *ui.database;
    std::size_t n = 0;
    for (std::uint64_t p = 0; p < database.numPacks; ++p)
        n += database.packs[p].pack_user_tag ? 1 : 0;
    // Rows round up: 5 tagged packs take 2 rows; none gives a grid 0 pixels high.
    rows = (int) (n + 3) / 4;
    auto** grid = static_cast<PackCellComponent**> (cellArena.allocate (std::max<std::size_t> (1, n) * sizeof (PackCellComponent*), alignof (PackCellComponent*)));
    setBounds (0, 0, gridWidth, rows * ScrollablePacksList::cellHeight);

    const auto cellWidth = juce::roundToInt (gridWidth * 0.25);
    std::size_t k = 0;
    for (std::uint64_t p = 0; p < database.numPacks; ++p)
    {
        const auto& pack = database.packs[p];
        if (! pack.pack_user_tag)
            continue;
        auto* cell = cellArena.make<PackCellComponent> (ui, &pack, &images);
        grid[k] = cell;
        addAndMakeVisible (cell);
        // Columns sit 176 pixels apart and rows 200: the sixth cell (k = 5) goes to (176, 200).
        cell->setBounds (176 * (int) (k % 4), ScrollablePacksList::cellHeight * (int) (k / 4), cellWidth, ScrollablePacksList::cellHeight);
        cell->eye.setVisible (false);
        // A disabled eye stays hidden on hover, so the cell's click never flips pack visibility.
        cell->eye.setEnabled (false);
        cell->editButton.setVisible (false);
        cell->setClickingTogglesState (true);
        cell->setRadioGroupId (radioGroup);
        // The cell's own handler is moved into the wrapper; the guard makes choose ignore calls
        // made while it runs.
        cell->onClick = [this, select = std::move (cell->onClick)] {
            const juce::ScopedValueSetter<bool> guard (clicking, true);
            // The marks follow the toggle states before the pick is announced, so that whoever
            // hears it reads the choice as it now is.
            for (std::size_t i = 0; i < numCells; ++i)
                cells[i]->active = cells[i]->getToggleState();
            select();
        };
        cell->onStateChange = [cell] {
            // Repaints only when the mark differs from the toggle state.
            if (cell->active != cell->getToggleState())
            {
                cell->active = cell->getToggleState();
                cell->repaint();
            }
        };
        ++k;
    }
    cells = grid;
    numCells = n;
    if (numCells > 0)
    {
        // The first cell is marked without a notification, so building the grid announces nothing.
        cells[0]->setToggleState (true, juce::dontSendNotification);
        cells[0]->active = true;
    }
}

bool PackSelector::choose (const PackInfo& pack)
{
    if (clicking)
        return false;
    for (std::size_t i = 0; i < numCells; ++i)
    {
        if (cells[i]->pack != &pack)
            continue;
        // Without notifications the radio group switches the others off silently: the marks
        // are set here.
        cells[i]->setToggleState (true, juce::dontSendNotification);
        for (std::size_t j = 0; j < numCells; ++j)
        {
            cells[j]->active = cells[j]->getToggleState();
            cells[j]->repaint();
        }
        return true;
    }
    return false;
}

const PackInfo* PackSelector::selectedPack() const
{
    for (std::size_t i = 0; i < numCells; ++i)
        if (cells[i]->active)
            return cells[i]->pack;
    return nullptr;
}

PackSelectionView::PackSelectionView()
{
    setViewedComponent (&selector, false);
    setScrollBarsShown (true, false);
    setLookAndFeel (&lookAndFeel);
}

PackSelectionView::~PackSelectionView()
{
    setLookAndFeel (nullptr);
    setViewedComponent (nullptr, false);
}

void PackSelectionView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80000000));
}
} // namespace quenz::gui::presets
