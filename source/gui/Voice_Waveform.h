#pragma once

#include <core/ArenaAllocator.h>
#include <parameters/blocks/VoiceIndex.h>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

namespace quenz::dsp
{
class DrumVoice;
} // namespace quenz::dsp

namespace quenz::gui
{
class Context;
class WaveformViewBackgroundThread;

/**
 * The picture of one voice on its pad: a short hit of a private copy of the voice, drawn as a
 * path of at most 200 points, x in [0, 1) over the shown window and y the signed sample in
 * [-1, 1]. The Context owns eighteen, one per voice; the shared worker renders those marked
 * dirty, and the pad strokes the path under `lock`.
 *
 * The copy reads the processor's parameters but has no humanizer, so neither its preparation nor
 * its hits touch the jitter offsets the audio thread writes. The voice export renders the same
 * copy (under the worker's voice_lock).
 */
class Voice_Waveform
{
public:
    /** Which samples of the hit a voice's picture shows. */
    struct Window
    {
        int length;
        int offset;
    };
    static Window window_of (Voice voice) noexcept;

    static constexpr double sample_rate = 48000.0;
    static constexpr int block_size = 480;
    static constexpr int max_points = 200;
    /** Room the worker needs beyond a voice's own block: the export's stereo block and reverb bus. */
    static constexpr std::size_t export_scratch_bytes = 7680;

    Voice_Waveform() = default;
    /** Releases the copy if release_voice was not called. */
    ~Voice_Waveform();

    Voice_Waveform (const Voice_Waveform&) = delete;
    Voice_Waveform& operator= (const Voice_Waveform&) = delete;

    /** Joins the shared worker: registers with it and keeps it alive. Message thread. */
    void attach (std::shared_ptr<WaveformViewBackgroundThread> worker);

    /**
     * Makes the copy of the processor's voice (objects in the component arena, DSP state in the
     * waveform arena), prepares it at 48 kHz in 480-sample blocks, raises the worker's scratch size
     * and connects the voice's main and calibration parameters to `dirty`. Under voice_lock.
     */
    void load_voice (Voice voice, Context& context);

    /** Destroys the copy in place and leaves the worker's list, both under voice_lock. Message thread. */
    void release_voice();

    /** Worker thread, voice_lock held: renders the hit and rebuilds the path, then asks the pad to repaint. */
    void update_path (qlib::core::ArenaAllocator& scratch, juce::MidiBuffer& note);

    /**
     * Shows the picture on a pad (the pads section, or a test) and marks it dirty, so the worker
     * renders it. Message thread.
     */
    void show_on (juce::Component* pad);

    /** The pad that shows the picture, none until one registers; read by the worker. */
    std::atomic<juce::Component*> component { nullptr };
    dsp::DrumVoice* voice = nullptr;
    int length = 0;
    int offset = 0;
    juce::Path path;
    std::atomic<bool> dirty { false };
    std::shared_ptr<WaveformViewBackgroundThread> worker;
    juce::CriticalSection lock;
    /** Renders done so far (diagnostics and tests). */
    std::atomic<int> renders { 0 };

private:
    juce::WeakReference<juce::Component> pad_reference; // made on the message thread, guarded by lock
};

/**
 * Renders `length` + `offset` samples of a hit of `voice` (dry), normalises them gently and
 * writes the path, holding path_lock only while it does. voice_lock is held by the caller;
 * allocates nothing once `path` and `note` have their room.
 */
void render_waveform_path (dsp::DrumVoice& voice,
                           Voice_Waveform::Window window,
                           qlib::core::ArenaAllocator& scratch,
                           juce::MidiBuffer& note,
                           juce::Path& path,
                           const juce::CriticalSection& path_lock);
} // namespace quenz::gui
