#pragma once

#include "BrowserLook.h"

#include <presets/ComponentArena.h>
#include <presets/PresetsUIState.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quenz::gui::presets
{
using PackInfo = quenz::presets::PresetDatabase::PackInfo;
using quenz::presets::ComponentArena;
using quenz::presets::PresetsUIState;

/**
 * Decoded pack images by file path, kept while the file's size and modification time (to the
 * file system's resolution) stay the same: a rebuild of a list of pack cells decodes only what
 * changed.
 */
class PackImageCache
{
public:
    /** The decoded image of the file, or a null image when it is missing or does not decode. */
    juce::Image get (std::string_view path);

private:
    struct Entry
    {
        std::int64_t modified;
        std::int64_t size;
        juce::Image image;
    };
    std::map<std::string, Entry, std::less<>> images;
};

/** Shows or hides a pack: the open or closed eye on a black rounded box. */
class EyeOfTheTiger : public juce::Button
{
public:
    EyeOfTheTiger();
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    std::unique_ptr<juce::Drawable> showIcon;
    std::unique_ptr<juce::Drawable> hideIcon;
    const bool* shown = nullptr;
};

/** The four edit actions of a pack, stacked. */
class EditPackPanel : public juce::Component
{
public:
    class EditPackButton : public juce::Button
    {
    public:
        explicit EditPackButton (const juce::String& name) : juce::Button (name) {}
        void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    };

    EditPackButton renameButton { "Rename" };
    EditPackButton imageButton { "Image" };
    EditPackButton exportButton { "Export" };
    EditPackButton deleteButton { "Delete" };
};

/**
 * One pack: its image and name in a rounded frame, the eye that shows or hides its presets
 * (while the mouse is over the cell), and the edit button that opens the edit panel. A click
 * selects the pack (showing it first when hidden). Only the rounded frame takes the mouse. In
 * the pack selector the eye and the edit button are off, and `active` marks the chosen pack.
 */
class PackCellComponent : public juce::Button
{
public:
    PackCellComponent (PresetsUIState& ui, const PackInfo* pack, PackImageCache* images = nullptr);
    ~PackCellComponent() override;

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paintOverChildren (juce::Graphics& g) override;
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void openEditPanel();
    void closeEditPanel();

    const PackInfo* pack;
    juce::Image thumbnail;
    SolidSVGButton editButton { "Icon_Edit.svg" };
    SolidSVGButton closeButton { "Icon_Close.svg" };
    EyeOfTheTiger eye;
    EditPackPanel editPanel;
    bool active = false;
};

/** Flips whether a pack's presets are listed, in the plug-in state's pack-visibility value. */
void togglePackActive (PresetsUIState& ui, std::string_view packName);

/** The scrolling column of pack cells, 200 pixels each, rebuilt from the database. */
class ScrollablePacksList : public juce::Viewport
{
public:
    static constexpr int cellHeight = 200;

    ScrollablePacksList();
    ~ScrollablePacksList() override;

    /** Scrolls the pack's cell to the top of the list, as far as the list scrolls. */
    void scrollToPack (const PackInfo& pack);

    struct Internal : juce::Component
    {
        explicit Internal (ScrollablePacksList& owner) : list (owner) {}
        void resized() override;
        ScrollablePacksList& list;
    };

    PackCellComponent** cells = nullptr;
    std::size_t numCells = 0;
    ComponentArena cellArena;
    Internal content { *this };
    PresetViewportLNF lookAndFeel;
    PackImageCache images;
};

/** Rebuilds every cell of the list from the database. */
void updatePacksList (ScrollablePacksList* list, PresetsUIState& ui);

/** The browser's left column: "Packs" with the import and create buttons, the list, and the shop link. */
class PresetPacksMenu : public juce::Component
{
public:
    PresetPacksMenu (PresetsUIState& ui, const juce::Rectangle<float>& area);
    void paint (juce::Graphics& g) override;

    SolidSVGButton* importButton = nullptr;
    SolidSVGButton* createButton = nullptr;
    SolidSVGButton* shopButton = nullptr;
    ScrollablePacksList* list = nullptr;
};
} // namespace quenz::gui::presets
