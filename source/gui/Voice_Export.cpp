/*
 * Renders one hit of a voice offline, writes it to a WAV file and hands that file to an external
 * drag. voice_drag_and_drop holds the worker's voice lock for the whole render and builds a file
 * name inside the renders folder. It sends a single note-on into render_hit, which runs the voice
 * in 480-sample blocks, optionally through the send, the reverb and the master chain, until a
 * quiet block after a minimum length. fade_out then tapers the tail and write_audio_file stores
 * it. The voice and the effects take each block's memory from the same scratch arena, which is
 * cleared once the render is done.
 */
#include "Voice_Export.h"

#include "Context.h"
#include "WaveformViewBackgroundThread.h"

#include <dsp/PeakScan.h>
#include <dsp/effects/SendEffectsRack.h>
#include <dsp/effects/VoiceSend.h>
#include <dsp/voices/DrumVoices.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <plugin/Logger.h>
#include <plugin/Paths.h>
#include <processor/Quenz.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quenz::gui
{
namespace voice_export
{
    juce::File renders_folder()
    {
        return qlib::plugin::paths::getCommonApplicationDataDirectory().getChildFile ("VESK Audio/renders/").getChildFile ("Quenz");
    }

    juce::String file_name (std::string_view voice_name, std::string_view preset_name, juce::Time time)
    {
        // The time part has no date, includes seconds and uses a 24-hour clock, so its colons are
        // stripped below. The preset name runs straight into the date with no separator, so an
        // empty preset gives "Quenz_<voice>_<date>_<time>.wav".
        const auto time_text = time.toString (false, true, true, true);
        const auto date_text = time.formatted ("%Y-%m-%d");
        const auto name = fmt::format ("Quenz_{}_{}{}_{}.wav", voice_name, preset_name, date_text.toStdString(), time_text.toStdString());
        // fmt produces UTF-8 bytes, so they are decoded with an explicit length rather than as a
        // Latin-1 C string.
        return juce::File::createLegalFileName (juce::String::fromUTF8 (name.data(), (int) name.size()));
    }

    void fade_out (const qlib::dsp::BufferView<float>& rendered)
    {
        const auto length = rendered.getNumSamples();
        // Example: a 4800-sample render fades its last 1200 samples and a 9600-sample one its last
        // 2048. A zero-length render gives n = 0 and nothing is touched.
        const auto n = fade_length (length);
        for (int ch = 0; ch < rendered.getNumChannels(); ++ch)
        {
            auto* tail = rendered.getWritePointer (ch) + (length - n);
            // The gain falls from 1 at k = 0 to sqrt (1/n) on the last sample and never reaches 0.
            // With n = 1200, k = 600 gives about 0.707.
            for (int k = 0; k < n; ++k)
                tail[k] *= std::sqrt (1.0f - (float) k / (float) n);
        }
    }

    namespace
    {
        /** The processor's output test: a non-finite sample, or one of magnitude 100 or more. */
        bool is_unsafe (const qlib::dsp::BufferView<float>& block, float& peak) noexcept
        {
            // The flag is OR-ed rather than returned early, so every channel is still scanned and
            // peak still takes the maximum over all of them. The caller must start peak at 0.
            auto unsafe = false;
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
            {
                const auto scan = qlib::dsp::scanPeak (block.getReadPointer (ch), block.getNumSamples());
                unsafe = unsafe || scan.nonFinite || scan.magnitude >= dsp::DrumVoice::badSampleMagnitude;
                peak = std::max (peak, scan.magnitude);
            }
            return unsafe;
        }

        /** Runs the send, the reverb and the master chain on a stereo copy of the voice's block. */
        bool run_effects (const Effects& fx, const qlib::dsp::BufferView<float>& stereo, qlib::core::ArenaAllocator& scratch) noexcept
        {
            auto& reverb = fx.rack.getReverb();
            // The reverb's two bus channels come from the arena, one block long and 16-byte
            // aligned. A failed allocation returns false and the caller silences the block.
            auto* bus_left = scratch.allocate<float> ((std::size_t) block_size, 16);
            auto* bus_right = scratch.allocate<float> ((std::size_t) block_size, 16);
            if (bus_left == nullptr || bus_right == nullptr)
                return false;
            float* const bus[] { bus_left, bus_right };
            std::construct_at (&reverb.inputBus, bus, 2, stereo.getNumSamples());
            // Arena memory is not zeroed, so the bus is cleared before the send writes into it.
            reverb.inputBus.clear();
            reverb.active = false;

            // The send runs before the reverb, so the reverb processes whatever the send placed on
            // its input bus during this block.
            fx.send.process (scratch, stereo);
            reverb.process (reverb.inputBus, fx.tempo);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::add (stereo.getWritePointer (ch), reverb.inputBus.getReadPointer (ch), stereo.getNumSamples());
            std::construct_at (&reverb.inputBus); // it pointed into this block's scratch memory

            // The frame is held across the master chain's processing until this function returns.
            const auto frame = scratch.createFrame();
            fx.master.process (stereo, scratch);
            return true;
        }
    } // namespace

    int render_hit (dsp::DrumVoice& voice,
                    const juce::MidiBuffer& note,
                    const Effects* effects,
                    qlib::core::ArenaAllocator& scratch,
                    const qlib::dsp::BufferView<float>& output)
    {
        // The voice and both effects start from a reset state, so nothing carries over from a
        // previous export or from live playback.
        voice.resetAndSettle (scratch);
        if (effects != nullptr)
        {
            effects->rack.getReverb().reset();
            effects->master.reset();
        }

        const juce::MidiBuffer no_midi;
        // 16800 samples is 35 blocks with effects and 4800 is 10 blocks dry. No render ends before
        // that length.
        const auto min_length = effects != nullptr ? min_length_fx : min_length_dry;
        const auto capacity = std::min (output.getNumSamples(), max_length);
        int written = 0;
        // Only whole blocks are rendered, so the returned length is always a multiple of 480. A
        // 1000-sample output gets two blocks, 960 samples, and one shorter than 480 gets 0.
        while (written + block_size <= capacity)
        {
            dsp::StepReport report;
            // The voice empties the scratch arena and takes its block from the start of it.
            voice.process (report, written == 0 ? note : no_midi, block_size, 0, scratch, effects != nullptr);

            auto peak = 0.0f;
            const auto& mono = voice.buffer;
            // If the voice produced no full mono block, silence is written in its place.
            const auto have_block = mono.getNumChannels() > 0 && mono.getNumSamples() == block_size;
            if (effects == nullptr)
            {
                auto* out = output.getWritePointer (0) + written;
                if (have_block)
                    std::copy_n (mono.getReadPointer (0), block_size, out);
                else
                    std::fill_n (out, block_size, 0.0f);
                // A one-channel view over the block just written in the output.
                if (is_unsafe ({ &out, 1, block_size }, peak))
                {
                    std::fill_n (out, block_size, 0.0f);
                    // A zeroed peak counts as silent, so an unsafe block after the minimum length
                    // ends the render.
                    peak = 0.0f;
                }
            }
            else
            {
                // A stereo view over this block's place in the output. The effects process the
                // output memory in place.
                float* const stereo_channels[] { output.getWritePointer (0) + written, output.getWritePointer (1) + written };
                const qlib::dsp::BufferView<float> stereo { stereo_channels, 2, block_size };
                for (int ch = 0; ch < 2; ++ch)
                {
                    if (have_block)
                        std::copy_n (mono.getReadPointer (0), block_size, stereo.getWritePointer (ch));
                    else
                        std::fill_n (stereo.getWritePointer (ch), block_size, 0.0f);
                }

                const auto ran = run_effects (*effects, stereo, scratch);
                // is_unsafe is only evaluated when the effects ran. The reset keeps a bad reverb
                // or master state from leaking into later blocks.
                if (! ran || is_unsafe (stereo, peak))
                {
                    stereo.clear();
                    peak = 0.0f;
                    effects->rack.getReverb().reset();
                    effects->master.reset();
                }
            }

            written += block_size;
            // Example, dry: a block peaking at 0.004 when written reaches 2400 does not stop the
            // render, but the same peak at 4800 does. At most 1000 blocks are rendered.
            if (written >= min_length && peak < silence)
                break;
        }
        return written;
    }
} // namespace voice_export

bool write_audio_file (juce::AudioFormatManager& formats, const juce::File& file, const qlib::dsp::BufferView<const float>& buffer)
{
    // The extension picks the format, so ".wav" selects the WAV writer if the manager has it
    // registered.
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
    {
        juce::Logger::writeToLog ("Unable to determine audio format for file " + file.getFullPathName());
        return false;
    }

    // JUCE 7's FileOutputStream appends to an existing file: empty it first.
    auto stream = std::make_unique<juce::FileOutputStream> (file, 16384);
    if (stream->openedOk())
    {
        stream->setPosition (0);
        stream->truncate();
    }

    const auto depths = format->getPossibleBitDepths();
    // 32 is used when the format offers it, otherwise the last depth it lists, or 0 when it lists
    // none.
    const auto depth = depths.contains (voice_export::bit_depth) ? voice_export::bit_depth : (depths.isEmpty() ? 0 : depths.getLast());
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream->openedOk())
        writer.reset (format->createWriterFor (stream.get(), voice_export::sample_rate, (unsigned int) buffer.getNumChannels(), depth, {}, 0));
    if (writer == nullptr)
    {
        juce::Logger::writeToLog ("Unable to create audio format writer for file " + file.getFullPathName());
        return false;
    }
    // On the failure path above the stream is still held by the unique_ptr and is deleted on
    // return.
    stream.release(); // the writer owns it now

    auto written = true;
    if (buffer.getNumSamples() > 0)
    {
        const float* channels[2] {};
        for (int ch = 0; ch < std::min (buffer.getNumChannels(), 2); ++ch)
            channels[ch] = buffer.getReadPointer (ch);
        // With no samples nothing is written and the result stays true, leaving a file that holds
        // only what the writer puts there on its own.
        written = writer->writeFromFloatArrays (channels, buffer.getNumChannels(), buffer.getNumSamples());
    }
    writer.reset(); // flushes and closes the file
    if (! written)
        juce::Logger::writeToLog ("Unable to write audio file " + file.getFullPathName());
    return written;
}

bool Context::start_external_drag (const juce::String& path, juce::Component* source, std::function<void()> finished)
{
#if JUCE_LINUX || JUCE_BSD
    // X11 receivers read text/uri-list, whose URIs are percent-encoded; JUCE prefixes "file://"
    // only to what is not a URI yet. Without a source JUCE looks for a window under a dragging
    // mouse, which a drag started from a button's callback may not have.
    const auto item = juce::URL (juce::File (path)).toString (false);
#else
    // Other platforms take the plain path, and no source component is passed.
    const auto item = path;
    source = nullptr;
#endif
    // false forbids moving, so the receiver copies the file. finished runs when the drag ends.
    return juce::DragAndDropContainer::performExternalDragDropOfFiles ({ item }, false, source, std::move (finished));
}

void Context::voice_drag_and_drop (Voice voice, juce::Time time, juce::Component* source)
{
    // The voice copy held for the waveform view is rendered, not the live voice.
    auto& copy_holder = voice_waveforms[(std::size_t) voice];
    auto& state = processor.getState();
    // Both settings are read before the lock is taken.
    const auto with_fx = state.nonParams.export_with_fx.get();
    const auto preset_names = state.nonParams.voice_preset_states.get();

    juce::File file;
    bool written = false;
    {
        const juce::ScopedLock voices { worker->voice_lock };
        // With no copy yet, the function returns with no file and no drag.
        if (copy_holder.voice == nullptr)
            return;
        auto& copy = *copy_holder.voice;

        const auto folder = voice_export::renders_folder();
        file = folder.getChildFile (voice_export::file_name (copy.getName(), preset_names[(std::size_t) voice], time));
        // The composed name is only accepted if it resolves inside the renders folder. Otherwise
        // the export is logged and abandoned.
        if (! file.isAChildOf (folder))
        {
            qlib::plugin::log ("Refusing to render outside the renders folder: {}", file.getFullPathName().toStdString());
            return;
        }

        // The worker sizes the scratch arena on its first pass; an export before it does so itself.
        auto& scratch = worker->sized_scratch_arena();

        // One channel dry and two with effects, each max_length samples, as render_hit requires.
        juce::AudioBuffer<float> rendered { with_fx ? 2 : 1, voice_export::max_length };
        // A note-on on MIDI channel 1 at velocity 64, with note 60 plus the voice index: voice 2
        // plays note 62.
        const juce::uint8 note_on[] { 0x90, (juce::uint8) (60 + (int) voice), 64 };
        juce::MidiBuffer note;
        note.addEvent (note_on, 3, 0);

        const auto* channel = processor.drumVoices[voice].mixerParams;
        // A voice without mixer parameters gets a send with no send parameters.
        dsp::VoiceSend send { channel != nullptr ? &channel->send : nullptr, state.params.mixer.sendEffects, *export_send_rack };
        send.prepare (voice_export::sample_rate, voice_export::block_size);
        const voice_export::Effects effects { send, *export_send_rack, *export_master_chain, processor.hostTempo.load() };

        const qlib::dsp::BufferView<float> output { rendered.getArrayOfWritePointers(), rendered.getNumChannels(), rendered.getNumSamples() };
        const auto length = voice_export::render_hit (copy, note, with_fx ? &effects : nullptr, scratch, output);
        // The view is trimmed to the rendered length, so the fade and the file cover only the
        // samples render_hit wrote.
        const qlib::dsp::BufferView<float> result { rendered.getArrayOfWritePointers(), rendered.getNumChannels(), length };
        voice_export::fade_out (result);
        // The arena is emptied before the lock is released, so it holds nothing from this render.
        scratch.clear();

        (void) file.create();
        written = write_audio_file (format_manager, file, result);
    }

    // Logged whether or not the write succeeded.
    qlib::plugin::log ("Rendering voice file {}", file.getFullPathName().toStdString());
    if (! written)
        return; // the host would get a missing or empty file

    const auto path = file.getFullPathName();
    // The path is captured by value because the callback may run after this function has returned.
    external_drag (path, source, [path] { qlib::plugin::log ("Dropped file {}", path.toStdString()); });
}
} // namespace quenz::gui
