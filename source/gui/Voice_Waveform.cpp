/*
 * Gives each pad a picture of its voice, made by hitting a private, prepared copy of that voice on
 * the shared worker thread. load_voice makes the copy and wires its parameters to the dirty flag.
 * The worker picks up dirty pictures and calls update_path, which renders a hit and rebuilds the
 * path, then queues a repaint of the pad set through show_on. voice_lock guards the copy and the
 * scratch memory. Each picture's own lock guards the path and the pad reference.
 */
#include "Voice_Waveform.h"

#include "Context.h"
#include "WaveformViewBackgroundThread.h"

#include <dsp/PeakScan.h>
#include <dsp/voices/DrumVoices.h>
#include <processor/Quenz.h>

#include <algorithm>
#include <cmath>

namespace quenz::gui
{
// Lengths and offsets are in samples at 48 kHz. For example, 480 is 10 ms and the cymbals show 48
// samples starting 50 samples in.
Voice_Waveform::Window Voice_Waveform::window_of (Voice voice) noexcept
{
    switch (voice)
    {
        // Cymbals: their first samples are the stick's click, the body follows.
        case Voice::High_Hat_Closed_A:
        case Voice::High_Hat_Closed_B:
        case Voice::High_Hat_Open:
        case Voice::Ride:
        case Voice::Crash:
            return { 48, 50 };
        case Voice::Clap:
            return { 24, 0 };
        case Voice::Rimshot:
            return { 160, 0 };
        default:
            return { 480, 0 };
    }
}

Voice_Waveform::~Voice_Waveform()
{
    release_voice();
}

void Voice_Waveform::attach (std::shared_ptr<WaveformViewBackgroundThread> worker_to_use)
{
    // Room for 200 points: a sub-path start and 199 line segments of three floats each.
    path.preallocateSpace (610);
    worker = std::move (worker_to_use);
    worker->register_waveform (*this);
}

void Voice_Waveform::load_voice (Voice voice_index, Context& context)
{
    // Held so that the worker never renders a copy while it is being replaced.
    const juce::ScopedLock voices { worker->voice_lock };

    auto& original = context.processor.drumVoices[voice_index];
    voice = original.clone (context.component_arena, context.waveform_arena);
    voice->index = (std::int32_t) voice_index;
    // The render triggers the copy with a MIDI note-on, so its trigger has to take MIDI.
    voice->getTrigger().midiEnabled = true;
    voice->peak.store (0.0f);
    // No humanizer: see the class comment.
    voice->humanize = nullptr;
    const auto bytes = voice->prepare (sample_rate, block_size);
    voice->velocityMode = 2;
    voice->minLevel = 0.25f;
    voice->maxLevel = 1.0f;

    // require_scratch_bytes keeps the largest request rounded up to 64 bytes. The worker's one
    // arena therefore fits every loaded voice.
    worker->require_scratch_bytes (bytes + export_scratch_bytes);
    // There is one export master chain and send rack, so they are prepared only once, with the
    // first kick voice.
    if (voice_index == Voice::Kick_A)
    {
        const auto master_bytes = context.export_master_chain->prepare (sample_rate, block_size);
        context.export_send_rack->getReverb().prepare (sample_rate, block_size);
        // The export's master chain runs behind a voice block and the stereo block and bus.
        worker->require_scratch_bytes (qlib::core::scratchBytes<float> ((std::size_t) block_size) + export_scratch_bytes + (std::size_t) master_bytes);
    }

    // Listeners run on the message thread and only set the flag. The worker does the rendering on
    // its next pass.
    const auto mark_dirty = [this] { dirty.store (true); };
    auto& state = context.processor.getState();
    for (auto* parameter : voice->getMainParameters())
        if (parameter != nullptr)
            context.connections += state.addParameterListener (*parameter, qlib::state::ParameterListenerThread::MessageThread, mark_dirty);
    for (const auto& section : voice->getParameterSections())
        for (auto* parameter : section.params)
            if (parameter != nullptr)
                context.connections += state.addParameterListener (*parameter, qlib::state::ParameterListenerThread::MessageThread, mark_dirty);

    const auto window = window_of (voice_index);
    length = window.length;
    offset = window.offset;
}

void Voice_Waveform::release_voice()
{
    if (worker == nullptr)
        return;
    {
        const juce::ScopedLock voices { worker->voice_lock };
        if (voice != nullptr)
            std::destroy_at (std::exchange (voice, nullptr));
        worker->unregister_waveform (*this);
    }
    worker.reset();
    path = juce::Path();
}

void Voice_Waveform::show_on (juce::Component* pad)
{
    {
        const juce::ScopedLock path_lock { lock };
        pad_reference = pad;
        // Marked dirty after the pad is set. The worker skips a picture without a pad and leaves
        // it clean.
        component.store (pad);
    }
    dirty.store (true);
}

void render_waveform_path (dsp::DrumVoice& voice,
                           Voice_Waveform::Window window,
                           qlib::core::ArenaAllocator& scratch,
                           juce::MidiBuffer& note,
                           juce::Path& path,
                           const juce::CriticalSection& path_lock)
{
    voice.resetAndSettle (scratch);

    // Note-on on channel 1, note 60 plus the voice's index, velocity 64.
    const juce::uint8 note_on[] { 0x90, (juce::uint8) (60 + voice.index), 64 };
    note.clear();
    note.addEvent (note_on, 3, 0);

    dsp::StepReport report;
    const auto total = window.length + window.offset;
    voice.process (report, note, total, 0, scratch, false);
    note.clear();

    auto& block = voice.buffer;
    // With no channels nothing counts as rendered, samples stay null, and every point below falls
    // back to 0.
    const auto rendered = block.getNumChannels() > 0 ? std::min (block.getNumSamples(), total) : 0;
    auto* samples = rendered > 0 ? block.getWritePointer (0) : nullptr;

    if (samples != nullptr)
    {
        const auto scan = qlib::dsp::scanPeak (samples, rendered);
        // A gentle normalisation: quiet hits are lifted, but not all the way to full scale.
        const auto gain = scan.magnitude > 0.0f && ! scan.nonFinite ? std::pow (1.0f / scan.magnitude, 0.75f) : 1.0f;
        // A non-finite or too loud hit is drawn as a flat line instead of clipped garbage.
        const auto bad = scan.nonFinite || scan.magnitude * gain >= dsp::DrumVoice::badSampleMagnitude;
        for (int n = 0; n < rendered; ++n)
            samples[n] = bad ? 0.0f : std::clamp (samples[n] * gain, -1.0f, 1.0f);
    }

    const juce::ScopedLock locked { path_lock };
    path.clear();
    // For example, length 480 gives a step of 2.4 and 200 points. Length 48 gives a step of 0.24,
    // and skipping repeated indices leaves 48 points.
    const auto step = (float) window.length / (float) Voice_Waveform::max_points;
    int previous = -1;
    for (int i = 0;; ++i)
    {
        const auto s = (float) i * step;
        if (! (s < (float) window.length))
            break;
        const auto index = (int) s + window.offset;
        if (index == previous)
            continue;
        const auto x = s / (float) window.length;
        const auto y = index < rendered ? samples[index] : 0.0f;
        if (previous < 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
        previous = index;
    }
}

void Voice_Waveform::update_path (qlib::core::ArenaAllocator& scratch, juce::MidiBuffer& note)
{
    if (voice == nullptr)
        return;
    render_waveform_path (*voice, { length, offset }, scratch, note, path, lock);
    renders.fetch_add (1);

    juce::WeakReference<juce::Component> pad;
    {
        const juce::ScopedLock path_lock { lock };
        pad = pad_reference;
    }
    // The pad is held weakly, so a pad deleted before the message thread gets to this call is not
    // repainted.
    juce::MessageManager::callAsync ([pad] {
        if (auto* shown = pad.get())
            shown->repaint();
    });
}
} // namespace quenz::gui
