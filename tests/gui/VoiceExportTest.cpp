/*
 * Checks the rendering of one voice hit to a WAV file that is then offered for dragging: its
 * length, channels, sample format and end fade, that a dry render ignores effect and master
 * settings, its name and folder, the logging of a failed write, and that rendering allocates
 * nothing. Export_Rig opens an editor, waits for the pads' waveform renders to settle, and
 * replaces the external drag with a recorder that collects each path. Swap points a voice's
 * waveform slot at a test voice under the worker's voice lock for its lifetime. export_voice
 * stores the effects choice before asking the context for the drag.
 */
#include <gtest/gtest.h>

#include <gui/Voice_Export.h>
#include <gui/WaveformViewBackgroundThread.h>

#include "support/AllocationGuard.h"
#include "support/AudioAnalysis.h"
#include "support/LogCapture.h"
#include "support/PulseVoice.h"
#include "support/TestFolders.h"
#include "support/gui/EditorSupport.h"

#include <dsp/effects/VoiceSend.h>
#include <dsp/voices/DrumVoices.h>
#include <parameters/blocks/VoiceMixerParams.h>

#include <cmath>

using quenz::Voice;
using quenz::test::EditorRig;
using quenz::test::ScopedLogCapture;

namespace
{
/** A test voice: a 441 Hz tone from the first hit on, for ever. */
class Tone_Voice : public quenz::dsp::VoiceModel<Voice::Kick_A, Tone_Voice, quenz::test::PulseParams>
{
public:
    using VoiceModel::VoiceModel;
    // Hands the model a shared static parameter set, so the voice can be built without a caller's
    // parameters.
    Tone_Voice()
        : VoiceModel (no_parameters)
    {
    }
    static quenz::MainParameters mainParametersOf (const quenz::test::PulseParams& p) { return p.main; }
    std::size_t prepareVoice (double, int) override { return 0; }
    void reset() override { phase = 0.0; }
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView) override
    {
        auto* samples = block.getWritePointer (0);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // An amplitude of 0.5 gives an RMS near 0.354, well above the 0.05 the fade check
            // requires.
            samples[i] = 0.5f * (float) std::sin (phase);
            // At 48 kHz, 441 Hz advances the phase by about 0.0577 radians a sample, about 108.8
            // samples a cycle, which is why the fade windows below are 109 samples long.
            phase += juce::MathConstants<double>::twoPi * 441.0 / 48000.0;
        }
    }
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}

private:
    double phase = 0.0;
    static inline quenz::test::PulseParams no_parameters;
};

/** The export of an open editor, with the drag recorded instead of handed to the window system. */
struct Export_Rig
{
    quenz::test::ScopedTestDataFolders folders;
    EditorRig rig;
    std::vector<juce::String> dragged;

    Export_Rig()
    {
        rig.open();
        // The pads' first pictures render the same voice copies: let them finish, so that no
        // picture renders between two exports of a test.
        quenz::test::pumpMessagesUntil ([this] {
            for (auto& waveform : rig.context().voice_waveforms)
                if (waveform.renders.load() == 0 || waveform.dirty.load())
                    return false;
            return true;
        });
        rig.context().external_drag = [this] (const juce::String& path, juce::Component*, std::function<void()> finished) {
            dragged.push_back (path);
            // Calling finished at once ends each drag straight away, and returning true reports it
            // as started.
            finished();
            return true;
        };
    }

    quenz::gui::Context& context() { return rig.context(); }

    /** Puts a test voice in the place of a voice's copy while it lives. */
    struct Swap
    {
        Swap (quenz::gui::Context& c, Voice voice, quenz::dsp::DrumVoice& stand_in)
            : context (c),
              slot (c.voice_waveforms[(std::size_t) voice].voice)
        {
            // The test voice is prepared at 48 kHz in 480-sample blocks and given the real voice's
            // index and mixer parameters, so its export is routed like that voice's.
            stand_in.prepare (48000.0, 480);
            stand_in.index = (int) voice;
            stand_in.getTrigger().midiEnabled = true;
            stand_in.velocityMode = 2;
            stand_in.mixerParams = c.processor.drumVoices[voice].mixerParams;
            // The pointer changes under the worker's voice_lock, the same lock the allocation test
            // holds around a render, and the old pointer is kept for the destructor.
            const juce::ScopedLock lock { c.worker->voice_lock };
            original = std::exchange (slot, &stand_in);
        }
        // Putting the old pointer back ends the swap, so a Swap must be destroyed before the voice
        // it points at.
        ~Swap()
        {
            const juce::ScopedLock lock { context.worker->voice_lock };
            slot = original;
        }
        quenz::gui::Context& context;
        quenz::dsp::DrumVoice*& slot;
        quenz::dsp::DrumVoice* original = nullptr;
    };

    juce::File export_voice (Voice voice, bool with_fx, juce::Time time = juce::Time::getCurrentTime())
    {
        context().processor.getState().nonParams.export_with_fx.set (with_fx);
        const auto before = dragged.size();
        context().voice_drag_and_drop (voice, time, nullptr);
        // An empty File comes back when no path was dragged, as happens when writing the file
        // fails.
        return dragged.size() > before ? juce::File (dragged.back()) : juce::File();
    }
};

struct Wav
{
    double sample_rate = 0.0;
    int bits = 0;
    bool floating = false;
    juce::AudioBuffer<float> samples;
};

Wav read_back (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (file) };
    Wav wav;
    // An unreadable file yields a zero rate and no channels, so the checks fail instead of
    // crashing.
    if (reader == nullptr)
        return wav;
    wav.sample_rate = reader->sampleRate;
    wav.bits = (int) reader->bitsPerSample;
    wav.floating = reader->usesFloatingPointData;
    wav.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&wav.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return wav;
}

std::span<const float> channel (const Wav& wav, int ch)
{
    // The span points into the Wav's buffer and is valid only while that Wav lives.
    return { wav.samples.getReadPointer (ch), (std::size_t) wav.samples.getNumSamples() };
}
} // namespace

TEST (VoiceExport, LengthChannelsFormatAndFadeOfTheFile)
{
    Export_Rig rig;

    enum class Hit
    {
        short_pulse,
        never_silent,
        kick,
    };
    struct Case
    {
        const char* name;
        Hit hit;
        bool with_fx;
        int length; // 0: whatever the voice takes, between the minimum and 10 s
        // Samples over which the file's end fades out; only checked on the never-silent cases.
        int fade;
    };
    // At 48 kHz, 4800 samples is 100 ms, 16800 is 350 ms and 480000 is 10 s, so a voice that never
    // falls silent is cut at the 10 s limit.
    const Case cases[] {
        { "short hit, dry", Hit::short_pulse, false, 4800, 1200 },
        { "short hit, effects", Hit::short_pulse, true, 16800, 2048 },
        { "never silent, dry", Hit::never_silent, false, 480000, 2048 },
        { "never silent, effects", Hit::never_silent, true, 480000, 2048 },
        { "kick a, dry", Hit::kick, false, 0, 0 },
        { "kick a, effects", Hit::kick, true, 0, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        quenz::test::PulseVoice pulse;
        Tone_Voice tone;
        // Declared after pulse and tone, the optional is destroyed first in each pass, restoring
        // the kick before the voice it points at goes.
        std::optional<Export_Rig::Swap> swap;
        if (c.hit == Hit::short_pulse)
            swap.emplace (rig.context(), Voice::Kick_A, pulse);
        if (c.hit == Hit::never_silent)
            swap.emplace (rig.context(), Voice::Kick_A, tone);

        const auto file = rig.export_voice (Voice::Kick_A, c.with_fx);
        ASSERT_TRUE (file.existsAsFile());
        const auto wav = read_back (file);
        EXPECT_EQ (wav.sample_rate, 48000.0);
        EXPECT_EQ (wav.bits, 32);
        EXPECT_TRUE (wav.floating);
        EXPECT_EQ (wav.samples.getNumChannels(), c.with_fx ? 2 : 1);
        const auto length = wav.samples.getNumSamples();
        if (c.length > 0)
        {
            EXPECT_EQ (length, c.length);
        }
        else
        {
            // A real kick's length follows its decay, so only the bounds and whole 480-sample (10
            // ms) blocks are checked.
            EXPECT_GE (length, c.with_fx ? 16800 : 4800);
            EXPECT_LT (length, 480000);
            EXPECT_EQ (length % 480, 0);
            EXPECT_GT (quenz::test::peak (channel (wav, 0)), 0.1f);
        }

        if (c.hit == Hit::never_silent)
        {
            // A steady tone: the level at the end follows sqrt (1 - k / N) over the last N samples.
            const auto all = channel (wav, 0);
            const auto steady = quenz::test::rms (all.subspan (100000, 48000));
            ASSERT_GT (steady, 0.05);
            for (const auto k : { 0, c.fade / 4, c.fade / 2, 3 * c.fade / 4 })
            {
                // Each 109-sample window covers about one cycle starting k samples into the fade,
                // so its centre sits at k + 54; with a 2048-sample fade and k = 1024, the expected
                // ratio is sqrt(1 - 1078 / 2048), about 0.688.
                const auto window = all.subspan ((std::size_t) (length - c.fade + k), 109); // a period of 441 Hz
                const auto expected = std::sqrt (1.0 - (k + 54.0) / c.fade);
                EXPECT_NEAR (quenz::test::rms (window) / steady, expected, 0.03) << "k " << k;
            }
            // The last sample must be near zero, while the 4800 samples before the fade must still
            // be at full level.
            EXPECT_LT (std::abs (all.back()), 0.02f);
            EXPECT_GT (quenz::test::rms (all.subspan ((std::size_t) (length - c.fade - 4800), 4800)) / steady, 0.97);
        }
        if (c.hit == Hit::short_pulse && ! c.with_fx)
        {
            // The pulse comes first, the tail is silent; the fade shapes nothing audible.
            EXPECT_GT (quenz::test::peak (channel (wav, 0).first (480)), 0.5f);
            // Nothing remains after sample 960, so the pulse ends well inside the file.
            EXPECT_EQ (quenz::test::peak (channel (wav, 0).subspan (960)), 0.0f);
        }
    }
}

TEST (VoiceExport, ADryKickIsTheSameWhateverItsEffectsReverbAndMasterSettings)
{
    Export_Rig rig;
    // The first render after the copy's preparation may differ in its first sample by about
    // 1e-10 (what a previous hit leaves in the kick's state after its reset): compare renders
    // that both follow a hit.
    (void) rig.export_voice (Voice::Kick_A, false, juce::Time (2024, 0, 1, 10, 0, 0));
    // Each export gets its own time because the file name carries the time to the second; the
    // first export makes sure both compared renders follow a hit.
    const auto reference = read_back (rig.export_voice (Voice::Kick_A, false, juce::Time (2024, 0, 1, 10, 0, 5)));
    ASSERT_GT (reference.samples.getNumSamples(), 0);

    auto& processor = rig.context().processor;
    auto& kick = processor.drumVoices[Voice::Kick_A];
    // Effect amounts, the send level and every master_ and reverb_ parameter are moved well away
    // from where they were, and none of them may reach a dry file.
    for (auto* amount : kick.effects->getAmountParameters())
        if (amount != nullptr)
            amount->setValueNotifyingHost (0.9f);
    processor.drumVoices[Voice::Kick_A].mixerParams->send.level->setValueNotifyingHost (1.0f);
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID().startsWith ("master_") || ranged->getParameterID().startsWith ("reverb_"))
                ranged->setValueNotifyingHost (0.8f);

    const auto changed = read_back (rig.export_voice (Voice::Kick_A, false, juce::Time (2024, 0, 1, 10, 0, 1)));
    ASSERT_EQ (changed.samples.getNumSamples(), reference.samples.getNumSamples());
    // The comparison is exact, sample by sample, with no tolerance.
    for (int n = 0; n < reference.samples.getNumSamples(); ++n)
        ASSERT_EQ (changed.samples.getSample (0, n), reference.samples.getSample (0, n)) << "sample " << n;

}

TEST (VoiceExport, TheFileIsNamedAfterVoicePresetDateAndTimeWithoutIllegalCharacters)
{
    Export_Rig rig;
    auto& presets = rig.context().processor.getState().nonParams.voice_preset_states;
    auto names = presets.get();
    // Colon, slash, quotes and question mark must all be dropped from the preset name when it goes
    // into the file name.
    names[(std::size_t) Voice::Snare_B] = "dry: crack/\"2\"?";
    presets.set (names);

    const ScopedLogCapture log;
    const juce::Time time { 2024, 2, 5, 9, 7, 3 };
    const auto file = rig.export_voice (Voice::Snare_B, false, time);
    // juce::Time counts months from zero, so month 2 appears as 03; the hour has no leading zero,
    // while minutes and seconds do.
    EXPECT_EQ (file.getFileName(), "Quenz_snare b_dry crack22024-03-05_90703.wav");
    EXPECT_EQ (file.getParentDirectory(), quenz::gui::voice_export::renders_folder());
    EXPECT_TRUE (file.isAChildOf (rig.folders.getCommonFolder().getChildFile ("VESK Audio/renders/Quenz")));
    // The log must show the render before the drop, each with the full path.
    EXPECT_TRUE (log.in_order ({ "Rendering voice file " + file.getFullPathName().toStdString(), "Dropped file " + file.getFullPathName().toStdString() }));

    // The same second again replaces the file rather than appending to it: the file is one RIFF
    // chunk. (The two hits need not be equally long: the voice's noise runs on between them.)
    rig.export_voice (Voice::Snare_B, false, time);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 8u);
    // Bytes 4 to 7 of a RIFF file hold the chunk size; that size plus the 8-byte header equals the
    // file size only if the second export replaced the first.
    const auto riff_size = juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + 4);
    EXPECT_EQ ((juce::int64) riff_size + 8, file.getSize());
}

TEST (VoiceExport, AFileThatCannotBeWrittenIsLoggedAndNotDragged)
{
    Export_Rig rig;
    const auto folder = quenz::gui::voice_export::renders_folder();
    ASSERT_TRUE (folder.getParentDirectory().createDirectory());
    // A plain file sitting where the folder belongs makes creating the output file fail.
    ASSERT_TRUE (folder.replaceWithText ("a file where the folder should be"));

    const ScopedLogCapture log;
    rig.export_voice (Voice::Clap, false);
    EXPECT_TRUE (rig.dragged.empty());
    // The failure is logged once, and nothing is dragged.
    EXPECT_EQ (log.count ("Unable to create audio format writer for file "), 1);
}

TEST (VoiceExport, ABlockAllocatesNothingOnceTheArenaHasItsSize)
{
    Export_Rig rig;
    auto& context = rig.context();
    auto& worker = *context.worker;
    // The worker's voice lock is held for the whole loop, and the scratch arena is sized before
    // any allocation is measured.
    const juce::ScopedLock lock { worker.voice_lock };
    auto& scratch = worker.sized_scratch_arena();

    for (const auto with_fx : { false, true })
        for (const auto voice : { Voice::Kick_A, Voice::Snare_A, Voice::Crash })
        {
            juce::AudioBuffer<float> output { 2, quenz::gui::voice_export::max_length };
            juce::MidiBuffer note;
            // Note on, channel 1, note 60 plus the voice index, velocity 64.
            const juce::uint8 note_on[] { 0x90, (juce::uint8) (60 + (int) voice), 64 };
            note.addEvent (note_on, 3, 0);
            quenz::dsp::VoiceSend send { &context.processor.drumVoices[voice].mixerParams->send,
                                         context.processor.getState().params.mixer.sendEffects,
                                         *context.export_send_rack };
            send.prepare (48000.0, 480);
            const quenz::gui::voice_export::Effects effects { send, *context.export_send_rack, *context.export_master_chain, 120.0 };
            const qlib::dsp::BufferView<float> view { output.getArrayOfWritePointers(), with_fx ? 2 : 1, output.getNumSamples() };

            // The guard starts only after the buffers, send and effects exist, so it counts only
            // the render's allocations.
            const quenz::test::AllocationGuard guard;
            const auto length = quenz::gui::voice_export::render_hit (*context.voice_waveforms[(std::size_t) voice].voice,
                                                                      note,
                                                                      with_fx ? &effects : nullptr,
                                                                      scratch,
                                                                      view);
            // At least 4800 samples, the 100 ms minimum the length test also expects of a dry
            // file.
            EXPECT_GE (length, 4800);
        }
}
