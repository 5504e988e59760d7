/*
 * Builds the browser's pack column: a scrolling list of pack cells rebuilt from the preset
 * database, plus a cache of decoded pack images keyed by path. Each cell draws its thumbnail and
 * name inside a rounded frame. It also carries an eye button that flips the pack's visibility in
 * the plug-in state, and an edit panel whose four buttons hand the pack to the pack operations.
 * The menu makes its buttons and list in the UI's component arena, then subscribes to three UI
 * signals: a preset-list change rebuilds every cell, a pack-state change only refreshes each
 * cell's active mark, and a pack selection scrolls to that pack's cell.
 */
#include "PackList.h"

#include "../Web_Links.h"

#include <presets/PackArchives.h>
#include <presets/PackOperations.h>
#include <state/State.h>

#include <algorithm>
#include <filesystem>

namespace quenz::gui::presets
{
namespace
{

    // Reads exactly the name's byte count as UTF-8, so the name needs no terminator.
    juce::String nameOf (const PackInfo& pack) { return juce::String::fromUTF8 (pack.name.data(), (int) pack.name.size()); }

    /** The cell's frame: the only part that takes the mouse, and what its outline follows. */
    juce::Rectangle<float> frameOf (const juce::Component& cell)
    {
        // Insets 20 pixels left and right and 10 top and bottom, clamped at zero for small cells;
        // a 176 by 200 cell gives a frame at (20, 10) sized 136 by 180.
        return { 20.0f, 10.0f, (float) std::max (cell.getWidth() - 40, 0), (float) std::max (cell.getHeight() - 20, 0) };
    }
} // namespace

juce::Image PackImageCache::get (std::string_view path)
{
    // An empty path means the pack has no image: a null image comes back without touching the file
    // system or the cache.
    if (path.empty())
        return {};
    const juce::File file (juce::String::fromUTF8 (path.data(), (int) path.size()));
    // Both calls share one error code: if the time cannot be read the size is skipped as -1, and
    // any failure returns a null image and leaves an older map entry untouched.
    std::error_code error;
    const auto filePath = std::filesystem::u8path (path);
    const auto modified = (std::int64_t) std::filesystem::last_write_time (filePath, error).time_since_epoch().count();
    const auto size = error ? -1 : (std::int64_t) std::filesystem::file_size (filePath, error);
    if (error)
        return {};
    // A hit needs both the modification time and the size to match; a file that changed in either
    // is decoded again.
    if (const auto found = images.find (path); found != images.end() && found->second.modified == modified && found->second.size == size)
        return found->second.image;
    auto image = juce::ImageFileFormat::loadFrom (file);
    // A file that fails to decode is stored too, as a null image, so it is not decoded again until
    // its time or size changes.
    images.insert_or_assign (std::string (path), Entry { modified, size, image });
    return image;
}

EyeOfTheTiger::EyeOfTheTiger()
    : juce::Button ("Eye of the Tiger"),
      showIcon (loadBrowserIcon ("Trovanel_Pack_Show.svg")),
      hideIcon (loadBrowserIcon ("Trovanel_Pack_Hide.svg"))
{
    setComponentID ("eye");
}

void EyeOfTheTiger::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colour (0xff000000));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
    // With no flag pointer, or a false flag, the hide icon is drawn; an icon that failed to load
    // leaves only the black box.
    const auto& icon = shown != nullptr && *shown ? showIcon : hideIcon;
    if (icon != nullptr)
        icon->drawWithin (g, getLocalBounds().reduced (4).toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void EditPackPanel::EditPackButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool)
{
    // Highlighted: white label on a grey fill; otherwise a grey label with no fill.
    if (shouldDrawButtonAsHighlighted)
        g.fillAll (juce::Colour (0xff999999));
    g.setColour (juce::Colour (shouldDrawButtonAsHighlighted ? 0xffffffff : 0xff999999));
    g.setFont (browserRegularFont().withHeight (20.0f));
    g.drawFittedText (getName(), getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}

void togglePackActive (PresetsUIState& ui, std::string_view packName)
{
    auto& value = ui.state->nonParams.preset_packs_state;
    // The flip is computed from the current reading before the value is rewritten, so a pack with
    // no entry yet gets the opposite of whatever isPackActive reports for it.
    const bool wasActive = quenz::presets::isPackActive (value, packName);
    // The value comes from the host's project: anything but an object is taken as empty.
    auto packs = value.get();
    if (! packs.is_object())
        packs = nlohmann::json::object();
    // The pack's entry is replaced by an object holding only is_active; other packs' entries are
    // kept.
    packs[std::string (packName)] = nlohmann::json { { "is_active", ! wasActive } };
    value.set (std::move (packs));
}

PackCellComponent::PackCellComponent (PresetsUIState& ui, const PackInfo* packToShow, PackImageCache* images)
    : juce::Button ({}),
      pack (packToShow)
{
    editPanel.setBounds (20, 36, 148, 112);
    // Four buttons of 28 pixels (112 × 0.25) fill the 112-pixel panel, at y 0, 28, 56 and 84.
    const auto buttonHeight = juce::roundToInt (112 * 0.25);
    int y = 0;
    for (auto* button : { &editPanel.renameButton, &editPanel.imageButton, &editPanel.exportButton, &editPanel.deleteButton })
    {
        editPanel.addAndMakeVisible (button);
        button->setBounds (0, y, 148, buttonHeight);
        y += buttonHeight;
    }

    setComponentID ("goto");
    if (pack != nullptr)
    {
        // With a cache, decoded images survive list rebuilds; without one, the file is decoded for
        // this cell alone, and a pack with no image path keeps a null thumbnail.
        if (images != nullptr)
            thumbnail = images->get (pack->thumbnail);
        else if (! pack->thumbnail.empty())
            thumbnail = juce::ImageFileFormat::loadFrom (juce::File (juce::String::fromUTF8 (pack->thumbnail.data(), (int) pack->thumbnail.size())));
    }
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    addChildComponent (editPanel);
    // Wraps a pack operation in a click handler that first closes the panel, then runs the
    // operation on the pack, doing nothing when the cell has no pack.
    const auto edit = [this, uiPtr = &ui] (void (*operation) (const PackInfo&, PresetsUIState&)) {
        return [this, uiPtr, operation] {
            closeEditPanel();
            if (pack != nullptr)
                operation (*pack, *uiPtr);
        };
    };
    editPanel.renameButton.onClick = edit (&quenz::presets::rename_pack);
    editPanel.imageButton.onClick = edit (&quenz::presets::choose_pack_image);
    editPanel.exportButton.onClick = edit (&quenz::presets::export_pack);
    editPanel.deleteButton.onClick = edit (&quenz::presets::delete_pack);

    addAndMakeVisible (editButton);
    editButton.setBounds (142, 166, 16, 16);
    editButton.setColours (iconNormal, iconOver, iconNormal);
    editButton.setComponentID ("presetEditPack");
    editButton.onClick = [this] { openEditPanel(); };

    addChildComponent (closeButton);
    // The edit and close buttons share one spot; opening and closing the panel swaps which of them
    // is visible.
    closeButton.setBounds (editButton.getBounds());
    closeButton.setColours (iconNormal, iconOver, iconNormal);
    closeButton.onClick = [this] { closeEditPanel(); };

    addChildComponent (eye);
    // The eye reads the cell's own active flag through this pointer, so it needs no update of its
    // own when the mark changes.
    eye.shown = &active;
    eye.setBounds (22, 12, 27, 20);
    eye.onClick = [this, uiPtr = &ui] {
        if (pack != nullptr)
            togglePackActive (*uiPtr, pack->name);
    };
    // The cell hears the eye's mouse events too, which is why mouseUp filters them; the destructor
    // removes this listener.
    eye.addMouseListener (this, false);

    onClick = [this, uiPtr = &ui] {
        // Clicking a hidden pack's cell while the eye is showing first makes the pack active, then
        // selects it; a cell click never hides an active pack.
        if (eye.isVisible() && ! active && eye.onClick)
            eye.onClick();
        if (pack != nullptr)
            uiPtr->packSelected (*pack);
    };
}

PackCellComponent::~PackCellComponent()
{
    eye.removeMouseListener (this);
}

void PackCellComponent::openEditPanel()
{
    editPanel.setVisible (true);
    editButton.setVisible (false);
    closeButton.setVisible (true);
    repaint();
}

void PackCellComponent::closeEditPanel()
{
    editPanel.setVisible (false);
    editButton.setVisible (true);
    closeButton.setVisible (false);
    repaint();
}

void PackCellComponent::mouseEnter (const juce::MouseEvent& event)
{
    juce::Button::mouseEnter (event);
    // The eye appears only on hover, not while the edit panel covers the cell, and never while it
    // is disabled, as in the pack selector.
    if (! editPanel.isVisible() && eye.isEnabled())
        eye.setVisible (true);
}

void PackCellComponent::mouseExit (const juce::MouseEvent& event)
{
    juce::Button::mouseExit (event);
    if (! editPanel.isVisible() && eye.isEnabled())
        eye.setVisible (false);
}

void PackCellComponent::mouseUp (const juce::MouseEvent& event)
{
    // The cell hears the eye's presses too: a click on the eye is the eye's alone.
    if (event.originalComponent == &eye)
        return;
    juce::Button::mouseUp (event);
}

bool PackCellComponent::hitTest (int x, int y)
{
    // Points in the 20- and 10-pixel margins fall through to whatever lies under the cell.
    return frameOf (*this).contains ((float) x, (float) y);
}

void PackCellComponent::paintButton (juce::Graphics& g, bool, bool)
{
    const auto frame = frameOf (*this);
    juce::Path clip;
    clip.addRoundedRectangle (frame, 8.0f);
    // The state is saved and restored so the rounded clip ends with this method.
    g.saveState();
    g.reduceClipRegion (clip);
    g.fillAll (juce::Colour (0xff000000));
    if (thumbnail.isValid())
        g.drawImage (thumbnail, { frame.getX(), frame.getY(), frame.getWidth(), frame.getWidth() }, juce::RectanglePlacement::centred);
    // Overlays stack: an inactive pack is dimmed, and an open edit panel darkens the cell further
    // under the panel's buttons.
    if (! active)
        g.fillAll (juce::Colour (0xa6000000));
    if (editPanel.isVisible())
        g.fillAll (juce::Colour (0xd9000000));

    if (pack != nullptr)
    {
        const auto left = frame.getX();
        const auto top = frame.getY() + frame.getWidth();
        // The name box runs from the bottom of the image square to the frame's bottom and ends 5
        // pixels past the edit button's left edge; in the 176 by 200 cell that is x 20, y 146, 127
        // wide and 44 high.
        const juce::Rectangle<float> box { left, top, (float) editButton.getX() + 5.0f - left, frame.getBottom() - top };
        g.setColour (juce::Colour (0xffffffff));
        g.setFont (browserMediumFont().withHeight (22.0f));
        g.drawText (nameOf (*pack), box.reduced (10.0f, 6.0f), juce::Justification::topLeft, true);
    }
    g.restoreState();
}

void PackCellComponent::paintOverChildren (juce::Graphics& g)
{
    g.setColour (active ? juce::Colour (0xffffffff) : juce::Colour (0x80808080));
    // Drawn over the children so the open edit panel and the eye never hide the outline; white
    // marks an active pack.
    g.drawRoundedRectangle (frameOf (*this), 8.0f, 8.0f / 3.0f);
}

ScrollablePacksList::ScrollablePacksList()
{
    // The viewport does not own the content, a member that the destructor detaches.
    setViewedComponent (&content, false);
    setScrollBarsShown (true, false);
    setScrollBarThickness (12);
    setLookAndFeel (&lookAndFeel);
}

ScrollablePacksList::~ScrollablePacksList()
{
    // The look-and-feel is a member, so the viewport stops using it before the members are
    // destroyed.
    setLookAndFeel (nullptr);
    // The cells go before the content they sit in.
    cellArena.clear();
    setViewedComponent (nullptr, false);
}

void ScrollablePacksList::Internal::resized()
{
    // One column, each cell full width and 200 pixels high: cell 3 starts at y 600.
    for (std::size_t i = 0; i < list.numCells; ++i)
        list.cells[i]->setBounds (0, cellHeight * (int) i, getWidth(), cellHeight);
}

void ScrollablePacksList::scrollToPack (const PackInfo& pack)
{
    for (std::size_t i = 0; i < numCells; ++i)
        if (cells[i]->pack == &pack)
            setViewPosition (getViewPositionX(), cells[i]->getY());
}

void updatePacksList (ScrollablePacksList* list, PresetsUIState& ui)
{
    auto& database = *ui.database;
    // Table and count are reset before the arena is cleared, so nothing reading them meets freed
    // cells mid-rebuild.
    list->cells = nullptr;
    list->numCells = 0;
    list->cellArena.clear();

    // At least one slot is allocated, so a database with no packs still gets a non-empty block.
    const auto slots = std::max<std::size_t> (1, (std::size_t) database.numPacks);
    auto** cells = static_cast<PackCellComponent**> (list->cellArena.allocate (slots * sizeof (PackCellComponent*), alignof (PackCellComponent*)));
    // Counts only the cells made, which can be fewer than the slots since the INIT slot gets none.
    std::size_t count = 0;
    for (std::uint64_t p = 0; p < database.numPacks; ++p)
    {
        const auto& pack = database.packs[p];
        if (pack.name.empty() && pack.path.empty())
            continue; // the INIT slot
        auto* cell = list->cellArena.make<PackCellComponent> (ui, &pack, &list->images);
        // The mark is read from the plug-in state when the cell is made; later visibility changes
        // reach it through the menu's subscription.
        cell->active = quenz::presets::isPackActive (ui.state->nonParams.preset_packs_state, pack.name);
        cells[count++] = cell;
        list->content.addAndMakeVisible (cell);
    }
    list->cells = cells;
    list->numCells = count;

    // The content leaves 12 pixels for the scrollbar and is at least as tall as the viewport: 7
    // cells in a 900-pixel list give 1400.
    const auto width = std::max (0, list->getWidth() - 12);
    const auto height = std::max (list->getHeight(), ScrollablePacksList::cellHeight * (int) count);
    // setBounds with unchanged bounds does not lay out again, so resized is called directly to
    // place the new cells.
    if (list->content.getBounds() == juce::Rectangle<int> (0, 0, width, height))
        list->content.resized();
    else
        list->content.setBounds (0, 0, width, height);
}

PresetPacksMenu::PresetPacksMenu (PresetsUIState& ui, const juce::Rectangle<float>& area)
{
    setBounds (area.toNearestInt());

    // The buttons and the list live in the UI's component arena; the menu keeps plain pointers to
    // them.
    importButton = ui.componentArena.make<SolidSVGButton> ("Icon_Load.svg");
    addAndMakeVisible (importButton);
    importButton->setBounds (125, 17, 20, 20);
    importButton->setColours (iconNormal, iconOver, iconNormal);
    importButton->setComponentID ("presetImportB");
    importButton->onClick = [uiPtr = &ui] { quenz::presets::import_packs (*uiPtr); };

    createButton = ui.componentArena.make<SolidSVGButton> ("Icon_CreateNew.svg");
    addAndMakeVisible (createButton);
    createButton->setBounds (160, 17, 20, 20);
    createButton->setColours (iconNormal, iconOver, iconNormal);
    createButton->setComponentID ("presetCreateB");
    createButton->onClick = [uiPtr = &ui] { quenz::presets::create_pack (*uiPtr); };

    const juce::Colour green { 0xff65ff82 };
    shopButton = ui.componentArena.make<SolidSVGButton> ("Icon_Shop.svg");
    addAndMakeVisible (shopButton);
    shopButton->setBounds (145, 970, 20, 20);
    shopButton->setColours (green, green, green);
    shopButton->setComponentID ("presetFakeShop");
    shopButton->onClick = [] { Link_Launcher::open (web_page (Web_Page::packs)); };

    list = ui.componentArena.make<ScrollablePacksList>();
    addAndMakeVisible (list);
    // The list starts below the 56-pixel header and stops above the bottom strip holding the shop
    // link.
    list->setBounds (4, 56, getWidth() - 12, getHeight() - 114);

    updatePacksList (list, ui);

    // A rebuild drops every cell and makes new ones, so the handlers capture the list, never a
    // cell.
    ui.callbacks += ui.presetsListChanged.connect ([l = list, uiPtr = &ui] { updatePacksList (l, *uiPtr); });
    // A visibility change only re-reads each cell's mark and repaints, keeping the cells and the
    // scroll position.
    ui.callbacks += ui.state->nonParams.preset_packs_state.changeBroadcaster.connect ([l = list, uiPtr = &ui] {
        for (std::size_t i = 0; i < l->numCells; ++i)
        {
            l->cells[i]->active = quenz::presets::isPackActive (uiPtr->state->nonParams.preset_packs_state, l->cells[i]->pack->name);
            l->cells[i]->repaint();
        }
    });
    ui.callbacks += ui.packSelected.connect ([l = list] (const PackInfo& pack) { l->scrollToPack (pack); });
}

void PresetPacksMenu::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (juce::Colour (0xff5a5a5a));
    g.drawLine (0.0f, h - 56.0f, w, h - 56.0f, 2.0f);
    g.setColour (juce::Colour (0xffb8b8b8));
    g.setFont (browserRegularFont().withHeight (32.0f));
    g.drawFittedText ("Packs", 28, 0, 78, 56, juce::Justification::centred, 1);
    g.setFont (browserRegularFont().withHeight (21.0f));
    g.drawFittedText ("More Packs", 25, 960, 125, 40, juce::Justification::centred, 1);
}
} // namespace quenz::gui::presets
