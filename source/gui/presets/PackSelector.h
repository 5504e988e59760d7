#pragma once

#include "PackList.h"

namespace quenz::gui::presets
{
/**
 * The grid of the user's packs, four to a row, under the save prompt: one pack is chosen at a
 * time (the first when the grid is built), and a click chooses another.
 */
class PackSelector : public juce::Component
{
public:
    static constexpr int radioGroup = 909099;
    static constexpr int gridWidth = 752;

    ~PackSelector() override;

    /** Rebuilds the grid from the database and chooses its first pack. */
    void setupCells (PresetsUIState& ui);
    /** Chooses the pack's cell without a click, when the grid has one; false otherwise. */
    bool choose (const PackInfo& pack);
    /** The pack of the chosen cell, or null. */
    const PackInfo* selectedPack() const;

    int rows = 0;
    ComponentArena cellArena;
    PackCellComponent** cells = nullptr;
    std::size_t numCells = 0;
    PackImageCache images;
    /** True while a cell of the grid is being clicked: its own pick needs no following. */
    bool clicking = false;
};

/** The dimmed, scrolling view of the pack selector, with a scroll bar that draws nothing. */
class PackSelectionView : public juce::Viewport
{
public:
    PackSelectionView();
    ~PackSelectionView() override;

    void paint (juce::Graphics& g) override;

    class PresetViewportLNF : public juce::LookAndFeel_V4
    {
    public:
        void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int, int, int, int, bool, int, int, bool, bool) override {}
    };

    PackSelector selector;
    PresetViewportLNF lookAndFeel;
};
} // namespace quenz::gui::presets
