#pragma once

#include "Icon_Button.h"

#include <parameters/blocks/VoiceIndex.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace quenz::gui
{
class Context;

/**
 * The small button at the top of a pad. It answers only inside the upper half of an ellipse
 * standing on its bottom edge, so the corners of its box leave the pad's own hexagon (and the
 * press that plays the voice) untouched. The icon is drawn at a fixed place of the pad,
 * whatever the button's box.
 */
class Pad_Icon_Button : public Icon_Button
{
public:
    Pad_Icon_Button (Context& context, const std::string& asset_name);
    ~Pad_Icon_Button() override;

    bool hitTest (int x, int y) override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Path hit_shape;

    JUCE_DECLARE_NON_COPYABLE (Pad_Icon_Button)
};

/**
 * One voice's hexagonal pad: its name, a picture of its waveform, a flash on every trigger and
 * the outline in the voice's colour. A press plays the voice (velocity 64, handed to the audio
 * thread through the trigger's pending hit) and makes it the edit voice; dragging out of the
 * hexagon exports a render of the voice to the host or a folder. Message thread.
 */
class Pad : public juce::Component
{
public:
    static constexpr int width = 210;
    static constexpr int height = 184;
    static constexpr int export_help_id = 1;
    static constexpr int random_help_id = 10;
    static constexpr std::int32_t hit_velocity = 64;
    /** The trigger counters tick every 33 ms; a flash loses one thirtieth of a second per tick. */
    static constexpr double flash_step_seconds = 1.0 / 30.0;
    /** Half a beat at this tempo when the host's tempo is of no use. */
    static constexpr double fallback_tempo = 120.0;

    Pad (Context& context, Voice voice);
    ~Pad() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    /** Follows the edit voice: which of the two buttons shows, and the lit outline. */
    void update_edit_voice (Voice edit_voice);

    /**
     * One tick of the trigger counters: a count above the last one seen starts a flash of half a
     * beat at `tempo` (a dark tick first when the pad was lit); otherwise a running flash shortens.
     */
    void update_trigger (std::uint64_t count, double tempo);

    /** Half a beat in seconds; a tempo that is not a positive finite number counts as 120. */
    [[nodiscard]] static double flash_seconds (double tempo) noexcept;

    [[nodiscard]] bool is_lit() const noexcept;
    /** Muted, or quiet because another voice is soloed; a soloed voice never is. */
    [[nodiscard]] bool is_silenced() const;
    /** 0.4 dark, 0.55 lit but silenced, 1.0 lit. */
    [[nodiscard]] float brightness() const;
    /** The outline's and picture's alpha, 0 to 255. */
    [[nodiscard]] int alpha() const;

    /** The note names of the voice's two trigger notes, "C3/C1" for the first voice. */
    [[nodiscard]] static juce::String note_names (Voice voice);

    /** Gives the edit voice's parameters new values, calibration ones too when `with_calibration`. */
    void randomise_edit_voice (bool with_calibration);

    Context& context;
    juce::Path shape;
    Pad_Icon_Button* edit_button = nullptr;
    Pad_Icon_Button* random_button = nullptr;
    std::uint64_t last_trigger_count = 0;
    /** Seconds of flash left; negative while dark. */
    double flash = -1.0;
    Voice voice;
    bool is_edit_voice = false;
    /** Set for the one tick in which a trigger reached a pad that was already lit. */
    bool retrig = false;
    bool midi_mode = false;

private:
    /** A drag exports once per press, however long it runs outside the hexagon. */
    bool exported_this_press = false;

    JUCE_DECLARE_NON_COPYABLE (Pad)
};

/**
 * The eighteen pads in their honeycomb. The section stays where the editor shows it; only its
 * pads hide while the mixer is shown. It paints nothing of its own.
 */
class Pads_Section : public juce::Component
{
public:
    /** The top-left corner of each voice's pad inside the section, in voice order. */
    static const std::array<juce::Point<int>, numVoices> pad_positions;

    explicit Pads_Section (Context& context);
    ~Pads_Section() override;

    /** Every pad follows the current edit voice. */
    void update_edit_voice();
    /** Every pad takes its voice's trigger count and the host's tempo. */
    void update_triggers();

    [[nodiscard]] Pad& pad (Voice voice) const { return pads[toIndex (voice)]; }

    Context& context;
    /** The pads, one block in the component arena, in voice order. */
    std::span<Pad, numVoices> pads;

    JUCE_DECLARE_NON_COPYABLE (Pads_Section)
};
} // namespace quenz::gui
