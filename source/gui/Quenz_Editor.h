#pragma once

#include "Context.h"
#include "Prescaled_Image.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace quenz
{
class Quenz;
} // namespace quenz

namespace quenz::gui
{
/**
 * The editor's content, laid out once at its design size and scaled as a whole by its wrapper.
 * It owns the Context, adds its children from editor_rows, paints the background layers and
 * turns every mouse press anywhere inside it into the Context's mouse_down signal. While it
 * exists the processor keeps its output meter running.
 */
class Quenz_Editor : public juce::Component
{
public:
    static constexpr int designWidth = 1822;
    static constexpr int designHeight = 1098;

    static inline const juce::Rectangle<int> mix_background_bounds { 10, 56, 1240, 1032 };
    static inline const juce::Rectangle<float> maker_logo_bounds { 1474.0f, 658.0f, 118.0f, 13.0f };

    Quenz_Editor (Quenz& plugin, juce::AudioProcessorEditor& wrapper);
    ~Quenz_Editor() override;

    void paint (juce::Graphics& g) override;

    Context context;

private:
    /** Relays every press inside the editor, once, to mouse_down; registered for all nested children. */
    struct Mouse_Down_Relay : juce::MouseListener
    {
        explicit Mouse_Down_Relay (Quenz_Editor& editor);
        ~Mouse_Down_Relay() override;
        void mouseDown (const juce::MouseEvent& event) override;
        Quenz_Editor& editor;
    };

    /** The processor's editor-open flag, raised while this object lives. */
    struct Open_Flag
    {
        explicit Open_Flag (std::atomic<bool>& flag);
        ~Open_Flag();
        std::atomic<bool>& flag;
    };

    void on_edit_voice_changed();
    void on_calibration_page_changed();
    void on_mix_mode_changed();

    const juce::Image* background_image = nullptr;
    const juce::Image* mix_background_image = nullptr;
    Prescaled_Image background_copy;
    Prescaled_Image mix_background_copy;
    std::unique_ptr<juce::Drawable> maker_logo;
    std::unique_ptr<Open_Flag> open_flag;
    std::unique_ptr<Mouse_Down_Relay> mouse_down_relay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quenz_Editor)
};
} // namespace quenz::gui
