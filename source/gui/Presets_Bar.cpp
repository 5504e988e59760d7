/*
 * Builds the preset strip of the top bar from five icon buttons and a painted name, all of them
 * driving the browser's PresetsUIState rather than any state of their own. The constructor
 * subscribes to three signals and keeps the connections in the Context: the browser-visibility
 * flag, the current-preset signal and the processor's dirty flag. These keep the close/burger pair
 * and the name in step with changes made elsewhere. Previous and next walk the preset database's
 * linked lists, first within a pack and then across packs, skipping packs that have no presets.
 * Saving opens the browser, then hands the typed name to the browser's own save.
 */
#include "Presets_Bar.h"

#include "Context.h"
#include "Editor_Assets.h"

#include <processor/Quenz.h>

namespace quenz::gui
{
namespace
{
    using PresetInfo = quenz::presets::PresetDatabase::PresetInfo;
    using PackInfo = quenz::presets::PresetDatabase::PackInfo;

    // Only the browser and save buttons get a help id; the other three keep their default.
    constexpr int browser_help_id = 7;
    constexpr int save_help_id = 8;

    /** The first (or last) preset of the nearest pack after (or before) `pack` that has any. */
    const PresetInfo* nearest_in_packs (const PackInfo* pack, bool forward)
    {
        // Starts at the neighbouring pack, not at `pack` itself, and skips any pack with a null
        // array or a zero count. Example: with packs A(3), B(0) and C(2), forward from A skips B
        // and returns C's first preset, and backward from C returns A's third.
        for (pack = forward ? pack->next : pack->previous; pack != nullptr; pack = forward ? pack->next : pack->previous)
            if (pack->presets != nullptr && pack->numPresets > 0)
                return forward ? &pack->presets[0] : &pack->presets[pack->numPresets - 1];
        return nullptr;
    }

    const PresetInfo* neighbour (const PresetInfo& preset, bool forward)
    {
        // The neighbour inside the same pack wins; another pack is searched only at the pack's
        // end, and a preset with no pack has nothing beyond its own list.
        if (const auto* same_pack = forward ? preset.next : preset.previous)
            return same_pack;
        return preset.pack != nullptr ? nearest_in_packs (preset.pack, forward) : nullptr;
    }
} // namespace

Presets_Bar::Presets_Bar (Context& contextToUse)
    : context (contextToUse)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);

    close_button = make_icon_button (context, "Quenz_Icon_Close.svg");
    browser_button = make_icon_button (context, "Quenz_Icon_Burger.svg");
    save_button = make_icon_button (context, "Quenz_Icon_Save.svg");
    previous_button = make_icon_button (context, "Icon_Left.svg");
    next_button = make_icon_button (context, "Icon_Right.svg");
    browser_button->help_id = browser_help_id;
    save_button->help_id = save_help_id;
    // Close and burger share one set of bounds in resized, so visibility alone decides which of
    // the two is seen.
    for (auto* button : { close_button, browser_button, save_button, previous_button, next_button })
        addAndMakeVisible (button);

    auto& showing = ui().isShowingBrowser;
    // Exactly one of the two toggle icons is visible: close while the browser is open, the burger
    // while it is shut.
    const auto mirror_browser = [this, &showing] {
        close_button->setVisible (showing.get());
        browser_button->setVisible (! showing.get());
    };
    // Run once now, so the icons match the flag before any change signal arrives.
    mirror_browser();

    close_button->onClick = [this] {
        // The flag is tested first, so a click never sets the value the flag already holds.
        if (ui().isShowingBrowser.get())
            show_browser (false);
    };
    browser_button->onClick = [this] {
        if (! ui().isShowingBrowser.get())
            show_browser (true);
    };
    save_button->onClick = [this] { save_prompt(); };
    previous_button->onClick = [this] { step_preset (false); };
    next_button->onClick = [this] { step_preset (true); };

    context.connections += showing.changeBroadcaster.connect (mirror_browser);
    // A new preset drops the star; the next change of the dirty flag brings it back.
    context.connections += ui().currentPresetChanged.connect ([this] (const PresetInfo* preset) {
        // Assigns and repaints even when the text is unchanged, unlike update_name.
        preset_name = preset != nullptr ? std::string (preset->name) : std::string();
        repaint();
    });
    // Every change of the dirty flag rebuilds the name, adding or dropping the star.
    context.connections += context.processor.getState().nonParams.preset_dirty_state.changeBroadcaster.connect ([this] { update_name(); });

    // The typeface is loaded at 14, but paint draws it at text_height (28).
    font = juce::Font (load_typeface ("GalanoGrotesqueSemiBold.otf")).withHeight (14.0f);
    // Fills preset_name before the first paint, with the star if the state is already dirty.
    update_name();
}

Presets_Bar::~Presets_Bar() = default;

quenz::presets::PresetsUIState& Presets_Bar::ui()
{
    return *context.presets_ui_state;
}

void Presets_Bar::show_browser (bool show)
{
    ui().isShowingBrowser.set (show);
}

void Presets_Bar::update_name()
{
    const auto* preset = ui().currentPreset;
    auto name = preset != nullptr ? std::string (preset->name) : std::string();
    if (context.processor.getState().nonParams.preset_dirty_state.get())
        name += '*';
    // Comparing with the shown text means an unchanged name costs no repaint.
    if (name != preset_name)
    {
        preset_name = std::move (name);
        repaint();
    }
}

void Presets_Bar::save_prompt()
{
    auto& state = ui();
    if (! state.isShowingBrowser.get())
        show_browser (true);
    // If the state has no showConfirmCancel handler set, the click only opens the browser.
    if (! state.showConfirmCancel)
        return;

    quenz::presets::PresetsUIState::ConfirmCancelSetup setup;
    setup.owner = &state;
    setup.title = save_prompt_title;
    setup.showTextEntry = true;
    setup.showCancel = true;
    setup.showConfirm = true;
    setup.showPackSelector = false;
    // The callback captures the UI state by reference, not this, so running it does not use the
    // bar.
    state.showConfirmCancel (setup, [&state] (const quenz::presets::PresetsUIState::ConfirmCancelReturn& answer) {
        // The browser's save, which asks for the pack next.
        state.savePreset (juce::String (answer.text));
    });
}

void Presets_Bar::step_preset (bool forward)
{
    const auto* current = ui().currentPreset;
    // There is nothing to step from without a current preset; at either end of the whole list,
    // neighbour returns null and the click does nothing.
    if (current == nullptr)
        return;
    if (const auto* target = neighbour (*current, forward))
        ui().loadPreset (target->path);
}

void Presets_Bar::mouseDown (const juce::MouseEvent&)
{
    // Presses that land on a button go to that button, so only a press on the name strip reaches
    // here.
    show_browser (! ui().isShowingBrowser.get());
}

bool Presets_Bar::hitTest (int x, int y)
{
    for (auto* child : getChildren())
        if (child->getBounds().contains (x, y))
            return true;
    // Claims a point only over a child or the name strip, so other presses in the bar's bounds
    // pass to what lies beneath. With name_area at x 71 and width 553, this accepts x from 71 to
    // 623 and y from 0 to 43.
    return x > name_area.getX() - 1 && x < name_area.getRight() && y >= 0 && y < name_area.getBottom();
}

void Presets_Bar::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (text_colour));
    g.setFont (font.withHeight (text_height));
    // Builds the juce::String from the UTF-8 bytes with an explicit length; text too long for
    // name_area is clipped, with no ellipsis.
    g.drawText (juce::String::fromUTF8 (preset_name.data(), (int) preset_name.size()), name_area, juce::Justification::centred, false);
}

void Presets_Bar::resized()
{
    // Close and burger take the same spot; mirror_browser keeps only one of them visible.
    close_button->setBounds (10, 14, 17, 17);
    browser_button->setBounds (10, 14, 17, 17);
    save_button->setBounds (45, 14, 17, 17);
    previous_button->setBounds (632, 13, 17, 17);
    next_button->setBounds (665, 13, 17, 17);
}
} // namespace quenz::gui
