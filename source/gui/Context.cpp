/*
 * Builds and tears down the shared state of one editor. The constructor registers with the shared
 * image cache and the background worker. It sizes the waveform arena and places the export master
 * chain and send rack in it, then sets up the preset overlays, the font and look-and-feel, the
 * voice waveform copies, the blink timer and the tooltip, and finally wakes the worker. Each
 * registration is paired with an undo held by a member, so if a later step throws, the earlier
 * steps are undone as the members unwind. The timer drives the blink signal; show_help and
 * hide_help drive the tooltip.
 */
#include "Context.h"

#include "Build_Checkpoints.h"
#include "Editor_Assets.h"
#include "Editor_Rows.h"
#include "Quenz_Editor.h"
#include "Tooltip.h"
#include "WaveformViewBackgroundThread.h"

#include <dsp/voices/DrumVoices.h>
#include <plugin/Logger.h>
#include <processor/Quenz.h>

namespace quenz::gui
{
juce::Component* rows::tooltip (Context& context)
{
    return context.tooltip;
}

juce::Component* rows::presets_overlay (Context& context)
{
    // presets_overlay is emplaced in the constructor, so the optional holds a value once the
    // Context exists.
    return &*context.presets_overlay;
}

juce::Component* rows::presets_overlay_extra (Context& context)
{
    return &*context.presets_overlay_extra;
}

Context::Ui_Look_And_Feel::Ui_Look_And_Feel (juce::Component& editorToStyle, juce::Typeface::Ptr typeface)
    : editor (editorToStyle)
{
    look_and_feel.setDefaultSansSerifTypeface (typeface);
    editor.setLookAndFeel (&look_and_feel);
}

Context::Ui_Look_And_Feel::~Ui_Look_And_Feel()
{
    // Detaches the look-and-feel from the editor before look_and_feel is destroyed along with this
    // struct, so the editor is never left pointing at a freed look-and-feel.
    editor.setLookAndFeel (nullptr);
}

Context::Context (Quenz& processorToUse, juce::AudioProcessorEditor& hostEditor, Quenz_Editor& editorToUse)
    : processor (processorToUse),
      host_editor (hostEditor),
      editor (editorToUse),
      edit_voice (processorToUse.getState().nonParams.edit_voice),
      show_tooltips (processorToUse.getState().global_state->show_tooltips)
{
    // With a load factor of 1, the reserve call further down gives at least one bucket per
    // expected entry.
    component_parameters.max_load_factor (1.0f);

    image_cache = Image_Cache::get_shared();
    image_cache->add_editor (editor);
    // Runs when cache_registration is destroyed, including when a later step throws, so the cache
    // stops repainting an editor that no longer exists.
    cache_registration.undo = [this] { image_cache->remove_editor (editor); };
    Build_Checkpoints::reach ("image cache");

    format_manager.registerBasicFormats();

    // The worker runs while any editor is open.
    worker = WaveformViewBackgroundThread::get_shared();
    worker->claim();
    // Paired with claim() above; if this is the last claim, releasing it stops the thread.
    worker_claim.undo = [this] { worker->release(); };
    Build_Checkpoints::reach ("worker");

    // The reverb copy carries its delay memory inside, so the nominal size may not hold it, the
    // master chain and every voice's chain: the arena is then sized from what is placed in it.
    constexpr auto placed_bytes = Export_Master_Chain::placedEffectBytes + dsp::SendEffectsRack::placedObjectBytes
                                  + dsp::DrumVoices::getObjectArenaBytes() + 64;
    // Takes the larger of the two sizes: when the placed objects need more than 4,500,000 bytes,
    // the arena is sized to placed_bytes; otherwise it keeps the nominal size.
    waveform_arena.reset (std::max (waveform_arena_bytes, placed_bytes));
    auto& mixer_params = processor.getState().params.mixer;
    export_master_chain.reset (waveform_arena.constructAligned<Export_Master_Chain> (32,
                                                                                    waveform_arena,
                                                                                    mixer_params.masterEffects.filter,
                                                                                    mixer_params.masterEffects.limiter,
                                                                                    mixer_params.masterEffects.clipper));
    export_send_rack.reset (waveform_arena.constructAligned<dsp::SendEffectsRack> (32, mixer_params.sendEffects, waveform_arena));
    // A null placement means the arena could not hold the object; throwing unwinds every member
    // built so far, along with its undo.
    if (export_master_chain == nullptr || export_send_rack == nullptr)
        throw std::bad_alloc();
    Build_Checkpoints::reach ("export effects");

    for (auto& waveform : voice_waveforms)
        waveform.attach (worker);
    Build_Checkpoints::reach ("waveforms");

    presets_ui_state.emplace (processor.getState(), &editor, this);
    presets_overlay.emplace (*presets_ui_state);
    presets_overlay_extra.emplace (*presets_ui_state);
    Build_Checkpoints::reach ("presets");

    // Room for one entry per processor parameter plus 36 more, so registering controls does not
    // rehash.
    component_parameters.reserve ((std::size_t) processor.getParameters().size() + 36);

    const auto typeface = load_typeface ("Scandia-Medium.ttf");
    ui_font = juce::Font (typeface).withHeight (14.0f);
    ui_look_and_feel = std::make_unique<Ui_Look_And_Feel> (editor, typeface);
    Build_Checkpoints::reach ("font");

    // The voice copies are placed after the export effects, in the same arena; the log that
    // follows reports how much of it they all used.
    for (std::size_t v = 0; v < numVoices; ++v)
        voice_waveforms[v].load_voice ((Voice) v, *this);
    qlib::plugin::log ("Voice waveform arena used {} bytes, of capacity {}", waveform_arena.getBytesUsed(), waveform_arena.getTotalNumBytes());
    Build_Checkpoints::reach ("voice copies");

    // The timer fires every 500 ms and flips blink_on each time, so it is on for half of every
    // second.
    startTimer (blink_timer_id, blink_interval_ms);

    tooltip = allocate<Tooltip> (*this);
    tooltip->info_icon = load_svg ("Quenz_Icon_Info.svg");
    editor.addChildComponent (tooltip);
    tooltip->setBounds (editor_rows[0].bounds);
    Build_Checkpoints::reach ("tooltip");

    // Switching tooltips off hides a tooltip that is already showing, without waiting for the
    // pointer to leave its control.
    connections += show_tooltips.changeBroadcaster.connect ([this] {
        if (! show_tooltips.get())
            tooltip->setVisible (false);
    });

    // The pictures render once the pads have registered with them and marked them dirty.
    worker->notify();
}

Context::~Context()
{
    qlib::plugin::log ("Component Arena stats: Components Allocated: {}, Bytes Allocated: {}, Bytes Used: {}",
                       owned_components.size(),
                       component_arena.getTotalNumBytes(),
                       component_arena.getTotalBytesUsed());
}

void Context::timerCallback (int timer_id)
{
    // Any other timer id is ignored, so only the blink timer toggles the state.
    if (timer_id != blink_timer_id)
        return;
    blink_on = ! blink_on;
    blink();
}

void Context::show_host_context_menu (const juce::AudioProcessorParameter* parameter)
{
    auto* host_context = host_editor.getHostContext();
    // If the host has no context, or no menu for this parameter, nothing is shown.
    if (host_context == nullptr)
        return;
    const auto menu = host_context->getContextMenuForParameter (parameter);
    if (menu == nullptr)
        return;

    // JUCE 7's VST2 wrapper places the menu relative to its own top-level window; the other
    // wrappers relative to the window they host, the scaled editor.
    const auto screen_position = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
    auto* reference = processor.wrapperType == juce::AudioProcessor::wrapperType_VST
                          ? host_editor.getTopLevelComponent()
                          : static_cast<juce::Component*> (&host_editor);
    // The mouse's screen position is converted into the chosen reference component's local
    // coordinates before the native menu is placed.
    menu->showNativeMenu (reference->getLocalPoint (nullptr, screen_position).roundToInt());
}

void Context::show_help (int topic, std::string_view help_text)
{
    // While tooltips are off, the topic is not recorded either, so hover_topic stays at its last
    // value.
    if (! show_tooltips.get())
        return;
    tooltip->text = help_text;
    hover_topic = topic;
    tooltip->setVisible (true);
    tooltip->repaint();
}

void Context::hide_help()
{
    // A topic of 0 means no control is hovered.
    hover_topic = 0;
    tooltip->setVisible (false);
}
} // namespace quenz::gui
