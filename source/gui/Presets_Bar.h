#pragma once

#include "Icon_Button.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace quenz::presets
{
struct PresetsUIState;
} // namespace quenz::presets

namespace quenz::gui
{
class Context;

/**
 * The preset strip of the top bar: the current preset's name (with "*" while it has unsaved
 * changes) and icons to open or close the browser, save, and step to the previous or next
 * preset. A click on the name opens or closes the browser too. Everything goes through the
 * browser's state; the strip keeps only the text it shows. Message thread.
 */
class Presets_Bar : public juce::Component
{
public:
    static constexpr juce::uint32 text_colour = 0xffe5e5e5;
    static constexpr float text_height = 28.0f;
    static inline const juce::Rectangle<int> name_area { 71, 0, 553, 44 };
    static inline const juce::String save_prompt_title { "Save preset, please type the name" };

    explicit Presets_Bar (Context& context);
    ~Presets_Bar() override;

    void mouseDown (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The current preset's name, then "*" while the state is dirty. */
    void update_name();
    /** Opens the browser if it is closed, then asks for the new preset's name. */
    void save_prompt();
    /** Loads the preset after (or before) the current one across packs with presets; no wrap. */
    void step_preset (bool forward);

    Context& context;
    Icon_Button* close_button = nullptr;
    Icon_Button* browser_button = nullptr;
    Icon_Button* save_button = nullptr;
    Icon_Button* previous_button = nullptr;
    Icon_Button* next_button = nullptr;
    juce::Font font;
    std::string preset_name;

private:
    quenz::presets::PresetsUIState& ui();
    void show_browser (bool show);

    JUCE_DECLARE_NON_COPYABLE (Presets_Bar)
};
} // namespace quenz::gui
