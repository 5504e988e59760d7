#pragma once

#include <state/Attachments.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace quenz::gui
{
class Context;

/** The dark panel behind the settings menu and its side panels: square on top, rounded below. */
void paint_menu_panel (juce::Graphics& g, juce::Rectangle<float> bounds);

using Bus_Attachment = qlib::state::ParameterAttachment<qlib::params::ChoiceParameter>;

/**
 * The narrow list of bus choices ("main", "bus 1" ... "bus 16") beside the routing menu, for
 * the voice of `current`. A click on a choice sets that voice's bus as one gesture (none when
 * it is already the choice) and leaves the list open. The hovered row stays lit after the
 * mouse leaves, until it moves over the list again.
 */
class Routing_Selector : public juce::Component
{
public:
    static constexpr int row_top = 18;
    static constexpr int row_height = 30;
    static constexpr int row_width = 87;

    explicit Routing_Selector (Context& context);
    ~Routing_Selector() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** The choice row at a point, or -1. */
    [[nodiscard]] static int row_at (juce::Point<float> position) noexcept;

    Context& context;
    Bus_Attachment* current = nullptr;
    int hover_row = -1;

    JUCE_DECLARE_NON_COPYABLE (Routing_Selector)
};

/**
 * One row per voice: its name and a box with its bus. A click on a box opens the selector on
 * that voice; a second click on the same box closes it. Repaints whenever any bus changes.
 */
class Routing_Menu : public juce::Component
{
public:
    static constexpr int row_top = 18;
    static constexpr int row_height = 30;

    explicit Routing_Menu (Context& context);
    ~Routing_Menu() override;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    [[nodiscard]] static juce::Rectangle<int> label_bounds (int voice) noexcept { return { 20, row_y (voice), 106, 31 }; }
    [[nodiscard]] static juce::Rectangle<int> box_bounds (int voice) noexcept { return { 126, row_y (voice), 121, 31 }; }
    [[nodiscard]] static juce::Rectangle<int> value_bounds (int voice) noexcept { return { 152, row_y (voice) + 1, 80, 31 }; }
    /** The voice whose box holds a point, or -1. */
    [[nodiscard]] static int box_at (juce::Point<float> position) noexcept;

    Bus_Attachment& attachment (int voice) { return *bus_attachments[(std::size_t) voice]; }

    Context& context;
    std::array<std::optional<Bus_Attachment>, 18> bus_attachments;
    Routing_Selector selector;

private:
    static constexpr int row_y (int voice) noexcept { return row_top + row_height * voice; }

    JUCE_DECLARE_NON_COPYABLE (Routing_Menu)
};

/** The name of a choice parameter's current choice (at its rounded value); empty when out of range. */
juce::String current_choice_name (const qlib::params::ChoiceParameter& parameter);

/** Whether any voice plays on an output other than "main". */
[[nodiscard]] bool any_voice_routed (const Context& context);
} // namespace quenz::gui
