#pragma once

#include "Fader_Look.h"
#include "Owned_Components.h"
#include "Voice_Waveform.h"
#include "presets/BrowserWindow.h"

#include <core/ArenaAllocator.h>
#include <dsp/effects/FilterEffect.h>
#include <dsp/effects/FixedVoiceEffectsChain.h>
#include <dsp/effects/MasterClipper.h>
#include <dsp/effects/MasterLimiterEffect.h>
#include <dsp/effects/SendEffectsRack.h>

#include <core/ChainedArenaAllocator.h>
#include <parameters/blocks/VoiceIndex.h>
#include <signals/Signals.h>
#include <state/StateValue.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quenz
{
class Quenz;
namespace state
{
    struct EditVoiceConverter;
    class Global_State;
} // namespace state
} // namespace quenz

namespace quenz::gui
{
class Quenz_Editor;
class Tooltip;
class Calibration_Section;
class WaveformViewBackgroundThread;

/**
 * The shared state of one open editor: the memory its components live in, the controls'
 * parameters, the font and images, the view state, and the signals sections talk through.
 * The editor builds it before anything else and destroys it last. Message thread only.
 *
 * Everything the constructor registers is held by a member that undoes it, so a constructor
 * that throws part-way leaves nothing behind.
 */
class Context : public juce::MultiTimer
{
public:
    class Image_Cache;

    static constexpr int blink_timer_id = 100;
    static constexpr int blink_interval_ms = 500;
    static constexpr std::size_t component_block_bytes = 65536;

    Context (Quenz& processor, juce::AudioProcessorEditor& host_editor, Quenz_Editor& editor);
    ~Context() override;

    Context (const Context&) = delete;
    Context& operator= (const Context&) = delete;

    /**
     * Builds a T in the component arena (aligned to max(8, alignof(T))) and keeps it until the
     * Context goes, which destroys it in order of creation. Never returns null.
     */
    template <typename T, typename... Args>
    T* allocate (Args&&... args)
    {
        constexpr auto alignment = std::max<std::size_t> (8, alignof (T));
        auto* object = component_arena.constructAligned<T> (alignment, std::forward<Args> (args)...);
        owned_components.add (object);
        return object;
    }

    /** The image of a cache slot (0 to 10); see Image_Cache. Never null. */
    const juce::Image* get_image (int index);

    /**
     * Renders one hit of a voice's copy at 48 kHz (dry and mono, or with its effects, the reverb
     * send and the master chain in stereo, after "export_with_fx"), writes it as a WAV file into
     * the renders folder, named after the voice, its voice preset and `time`, and offers that file
     * to the window system as an external drag from `source`. A file that could not be written is
     * logged and not dragged. Message thread, inside the mouse-drag callback that starts it.
     */
    void voice_drag_and_drop (Voice voice, juce::Time time, juce::Component* source);

    /**
     * How a finished file leaves the editor: the window system's external file drag. Tests put a
     * recorder here. Returns whether a drag started; `finished` runs when it ends.
     */
    using External_Drag = std::function<bool (const juce::String& path, juce::Component* source, std::function<void()> finished)>;
    static bool start_external_drag (const juce::String& path, juce::Component* source, std::function<void()> finished);
    External_Drag external_drag = &start_external_drag;

    /** Offers the host's own menu for a control's parameter, at the mouse, when the host has one. */
    void show_host_context_menu (const juce::AudioProcessorParameter* parameter);

    /** Shows a help text in the tooltip for a hovered control, while tooltips are switched on. */
    void show_help (int topic, std::string_view help_text);
    /** The hovered control is left: clears the topic and hides the tooltip. */
    void hide_help();

    void timerCallback (int timer_id) override;

    Quenz& processor;
    juce::AudioProcessorEditor& host_editor;
    Quenz_Editor& editor;

    /** The faders' look; declared before the components, which refer to it until they go. */
    Fader_Look fader_look;
    /** Declared before owned_components: its blocks are freed after everything in them is destroyed. */
    qlib::core::ChainedArenaAllocator component_arena { component_block_bytes };
    Owned_Components owned_components;
    qlib::signals::scoped_connection_container connections;
    std::unordered_map<juce::Component*, juce::AudioProcessorParameter*> component_parameters;
    juce::Font ui_font;
    qlib::state::StateValue<Voice, state::EditVoiceConverter>& edit_voice;

    std::shared_ptr<Image_Cache> image_cache;

private:
    /** Runs an action when it goes: how the constructor's registrations are undone. */
    struct Undo_On_Exit
    {
        std::function<void()> undo;
        ~Undo_On_Exit()
        {
            if (undo)
                undo();
        }
    };
    /** This editor's place among the editors the cache repaints. */
    Undo_On_Exit cache_registration;

public:
    juce::AudioFormatManager format_manager;
    std::bitset<4> master_calibration_mask;
    int calibration_page = 0;
    Calibration_Section* calibration_section = nullptr;
    qlib::signals::signal<void()> calibration_changed;

    /** The process-wide worker, which this editor keeps running while it lives. */
    std::shared_ptr<WaveformViewBackgroundThread> worker;

private:
    /** Ending it ends this editor's claim on the worker: the last claim stops the thread. */
    Undo_On_Exit worker_claim;

public:
    using Export_Master_Chain = dsp::FixedVoiceEffectsChain<dsp::FilterEffect, dsp::MasterLimiterEffect, dsp::MasterClipper>;

    /** The nominal size of waveform_arena; it grows to what the copies and export effects place. */
    static constexpr std::size_t waveform_arena_bytes = 4500000;

    /**
     * DSP state of the eighteen voice copies and the export effects. Zero-filled, 4,500,000 bytes,
     * or more when the reverb copy (which carries its delay memory inside) and the voices' chains
     * need more: they are sized from what they place, so no copy loses its chain.
     */
    qlib::core::ArenaAllocator waveform_arena;

private:
    /** Destroys an effect placed in waveform_arena in place; the arena keeps the memory. */
    template <typename T>
    struct Placed_Deleter
    {
        void operator() (T* object) const noexcept { std::destroy_at (object); }
    };

public:
    /** Copies of the master chain and the reverb send for the export, on the processor's parameters. */
    std::unique_ptr<Export_Master_Chain, Placed_Deleter<Export_Master_Chain>> export_master_chain;
    std::unique_ptr<dsp::SendEffectsRack, Placed_Deleter<dsp::SendEffectsRack>> export_send_rack;
    /** One per voice, in voice order; released (under the worker's voice_lock) before the export effects go. */
    std::array<Voice_Waveform, numVoices> voice_waveforms;

    qlib::signals::signal<void (const juce::MouseEvent&)> mouse_down;
    qlib::state::StateValue<bool> mix_mode { "mix_mode", false };
    qlib::state::StateValue<bool> midi_mode { "midi_mode", false };
    qlib::signals::signal<void()> blink;
    bool blink_on = false;
    Tooltip* tooltip = nullptr;
    qlib::state::StateValue<bool>& show_tooltips;
    int hover_topic = 0;

private:
    /** The UI font as the default typeface of everything the editor draws through its look-and-feel. */
    struct Ui_Look_And_Feel
    {
        Ui_Look_And_Feel (juce::Component& editor, juce::Typeface::Ptr typeface);
        ~Ui_Look_And_Feel();
        juce::LookAndFeel_V4 look_and_feel;
        juce::Component& editor;
    };
    std::unique_ptr<Ui_Look_And_Feel> ui_look_and_feel;

public:
    /**
     * The preset browser: its state, then its two backdrops (which hold the window). Declared
     * last, so they go first, right after the arena figures are logged.
     */
    std::optional<quenz::presets::PresetsUIState> presets_ui_state;
    std::optional<presets::PresetsEditorOverlay> presets_overlay;
    std::optional<presets::PresetsEditorOverlayExtra> presets_overlay_extra;
};

/**
 * The eleven large raster images of the editor set, shared by every open editor of the
 * process. A slot's juce::Image is made once and never moves: controls keep its address and
 * draw whatever it holds. Images 0 and 1 (the backgrounds) decode when first asked for; the
 * others are decoded by the worker and land in their slots while the cache lives, after which
 * every editor sharing the cache repaints. Message thread, except the requested tickets.
 */
class Context::Image_Cache
{
public:
    static constexpr int num_images = 11;

    /** The process's cache, made with empty slots when none is alive. */
    static std::shared_ptr<Image_Cache> get_shared();

    Image_Cache() = default;
    ~Image_Cache();

    Image_Cache (const Image_Cache&) = delete;
    Image_Cache& operator= (const Image_Cache&) = delete;

    /** The file of an image: "Quenz_BG_D.png" and so on. */
    static std::string_view base_name (int index) noexcept;
    static bool has_d_suffix (int index) noexcept;

    struct Slot
    {
        std::unique_ptr<juce::Image> image;
        /** Set while the image is asked for or loaded; a job that is dropped clears it (any thread). */
        std::shared_ptr<std::atomic<bool>> requested = std::make_shared<std::atomic<bool>> (false);
    };

    std::array<Slot, num_images> slots;

    /** Puts a decoded image in its slot and repaints every editor sharing the cache. */
    void deliver (int index, juce::Image&& image);

    void add_editor (juce::Component& editor) { editors.push_back (&editor); }
    void remove_editor (juce::Component& editor) { std::erase (editors, &editor); }

private:
    std::vector<juce::Component*> editors;
};
} // namespace quenz::gui
