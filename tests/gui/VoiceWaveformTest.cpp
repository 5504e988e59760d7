/*
 * Tests the waveform pictures that the pads draw, one per voice. A background worker renders each
 * voice's sample window into a juce::Path, under that picture's lock. Each picture carries a
 * renders counter and a dirty flag that the tests watch. Shown_Editor opens an EditorRig and wakes
 * the worker. Its settle pumps messages until every picture has rendered at least once and none is
 * dirty, and points_of reads a path's vertices back. The tests cover path geometry, which
 * parameter changes trigger renders, allocation-free rendering, one worker and arena shared by two
 * editors, teardown while the worker is busy, and pads linked to their pictures.
 */
#include <gtest/gtest.h>

#include <gui/Pads_Section.h>
#include <gui/Voice_Waveform.h>
#include <gui/WaveformViewBackgroundThread.h>

#include "support/AllocationGuard.h"
#include "support/LogCapture.h"
#include "support/PulseVoice.h"
#include "support/gui/EditorSupport.h"
#include "support/gui/Screenshots.h"

#include <dsp/voices/DrumVoices.h>

#include <array>
#include <chrono>
#include <thread>

using quenz::Voice;
using quenz::gui::Voice_Waveform;
using quenz::test::EditorRig;
using quenz::test::num_voices;
using quenz::test::pumpMessagesFor;
using quenz::test::pumpMessagesUntil;
using quenz::test::ScopedLogCapture;

namespace
{
/** An open editor, whose pads show the eighteen pictures. */
struct Shown_Editor
{
    EditorRig rig;

    // With open_now false the rig is built but not opened, so a caller can set things up first
    // (such as a log capture) and then call open.
    explicit Shown_Editor (bool open_now = true)
    {
        if (open_now)
            open();
    }

    void open()
    {
        rig.open();
        // Wakes the worker so it renders the newly opened editor's pictures without waiting for a
        // parameter change.
        rig.context().worker->notify();
    }
    // Closing in the destructor ends each test's editor even when an ASSERT returns early from the
    // test body.
    ~Shown_Editor()
    {
        rig.close();
    }

    // Returns the context's pictures by reference, so callers read the worker's live counters and
    // flags rather than copies.
    std::array<Voice_Waveform, quenz::numVoices>& waveforms() const { return rig.context().voice_waveforms; }

    // Takes a snapshot of every voice's render count; subtracting two snapshots shows which voices
    // rendered in between.
    std::array<int, quenz::numVoices> renders() const
    {
        std::array<int, quenz::numVoices> counts {};
        for (int v = 0; v < num_voices; ++v)
            counts[(std::size_t) v] = waveforms()[(std::size_t) v].renders.load();
        return counts;
    }

    /** Waits until every picture is rendered and clean. */
    bool settle() const
    {
        // A picture with zero renders has never been drawn, and a dirty one is waiting for another
        // render; either one keeps the pump going. The result is returned so callers can ASSERT on
        // a timeout.
        return pumpMessagesUntil ([this] {
            for (auto& waveform : waveforms())
                if (waveform.renders.load() == 0 || waveform.dirty.load())
                    return false;
            return true;
        });
    }
};

// Collects each path element's first point, in order; the tests treat these as the path's
// vertices.
std::vector<juce::Point<float>> points_of (const Voice_Waveform& waveform)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it { waveform.path };
    while (it.next())
        points.push_back ({ it.x1, it.y1 });
    return points;
}
} // namespace

TEST (VoiceWaveform, EveryVoiceShowsItsWindowAsAPathInTheUnitBox)
{
    const Shown_Editor editor;
    ASSERT_TRUE (editor.settle());

    struct Row
    {
        Voice voice;
        std::size_t points;
    };
    std::vector<Row> table;
    for (int v = 0; v < num_voices; ++v)
    {
        const auto voice = (Voice) v;
        const auto length = Voice_Waveform::window_of (voice).length;
        // The expected point count is the window length capped at 200: rim's 160-sample window
        // gives 160 points, and the 480-sample window in the next test gives 200.
        table.push_back ({ voice, (std::size_t) std::min (length, 200) });
    }
    // The named windows, spelled out: rim 160, the cymbals 48 from sample 50, the clap 24.
    EXPECT_EQ (Voice_Waveform::window_of (Voice::Rimshot).length, 160);
    EXPECT_EQ (Voice_Waveform::window_of (Voice::Clap).length, 24);
    for (const auto cymbal : { Voice::High_Hat_Closed_A, Voice::High_Hat_Closed_B, Voice::High_Hat_Open, Voice::Ride, Voice::Crash })
    {
        EXPECT_EQ (Voice_Waveform::window_of (cymbal).length, 48);
        EXPECT_EQ (Voice_Waveform::window_of (cymbal).offset, 50);
    }

    for (const auto& row : table)
    {
        const auto& waveform = editor.waveforms()[(std::size_t) row.voice];
        // The lock is held while the path is read, so the worker cannot rewrite it during the
        // iteration.
        const juce::ScopedLock lock { waveform.lock };
        const auto points = points_of (waveform);
        EXPECT_EQ (points.size(), row.points) << "voice " << (int) row.voice;
        auto loudest = 0.0f;
        for (const auto p : points)
        {
            // x lies in [0, 1) and y in [-1, 1], so the path is in a unit box and not in pad
            // pixels.
            EXPECT_TRUE (p.x >= 0.0f && p.x < 1.0f) << "voice " << (int) row.voice;
            EXPECT_TRUE (p.y >= -1.0f && p.y <= 1.0f) << "voice " << (int) row.voice;
            loudest = std::max (loudest, std::abs (p.y));
        }
        // A peak above 0.05 shows that the window catches the voice sounding, not the silence
        // around it.
        EXPECT_GT (loudest, 0.05f) << "every voice sounds in its window, voice " << (int) row.voice;
    }
}

TEST (VoiceWaveform, ASilentVoiceGivesAFlatLineAndARenderAllocatesNothing)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    auto& waveform = context.voice_waveforms[0];
    auto& worker = *context.worker;

    quenz::test::PulseVoice silent;
    silent.gain = 0.0f;
    silent.prepare (48000.0, 480);
    silent.getTrigger().midiEnabled = true;
    silent.velocityMode = 2;

    // The worker's voice lock is held for the rest of the test, so the worker cannot use the
    // scratch arena at the same time as this thread.
    const juce::ScopedLock voices { worker.voice_lock };
    auto& scratch = worker.sized_scratch_arena();
    juce::MidiBuffer note;
    // The note buffer is sized in advance, so the render can add its trigger note without
    // allocating under the guard.
    note.ensureSize (64);
    const Voice_Waveform::Window window { 480, 0 };
    {
        // The guard covers only the render call, so the setup above may allocate freely.
        const quenz::test::AllocationGuard guard;
        quenz::gui::render_waveform_path (silent, window, scratch, note, waveform.path, waveform.lock);
    }
    const auto points = points_of (waveform);
    // The 480 samples are reduced to 200 points, the same cap as in the first test, and every one
    // of them lies at y 0.
    ASSERT_EQ (points.size(), 200u);
    for (const auto p : points)
        EXPECT_EQ (p.y, 0.0f);

    // A real voice's render, in its own copy, allocates nothing either.
    for (const auto v : { 0, 9, 13 })
    {
        // Voices 0, 9 and 13 render from the copy held in each picture's voice member into picture
        // 0's path; only the absence of allocation is checked.
        auto& copy = *context.voice_waveforms[(std::size_t) v].voice;
        const quenz::test::AllocationGuard guard;
        quenz::gui::render_waveform_path (copy, Voice_Waveform::window_of ((Voice) v), scratch, note, waveform.path, waveform.lock);
    }
}

TEST (VoiceWaveform, OnlyTheVoicesOwnSynthesisParametersRenderItAgain)
{
    const Shown_Editor editor;
    ASSERT_TRUE (editor.settle());
    auto& processor = editor.rig.plugin;

    auto& snare_b = processor.drumVoices[Voice::Snare_B];
    auto* main_parameter = snare_b.getMainParameters()[0];
    auto& crash = processor.drumVoices[Voice::Crash];
    const auto sections = crash.getParameterSections();
    ASSERT_GT (sections.size(), 0u);
    // The first parameter of the crash's first section is the calibration case.
    auto* calibration_parameter = sections[0].params[0];
    ASSERT_NE (snare_b.effects, nullptr);
    // An effect amount of snare B is expected to trigger no render at all.
    auto* effect_parameter = snare_b.effects->getAmountParameters()[0];

    struct Change
    {
        const char* what;
        juce::AudioProcessorParameter* parameter;
        int voice; // -1: none re-renders
    };
    const Change changes[] {
        { "main", main_parameter, (int) Voice::Snare_B },
        { "calibration", calibration_parameter, (int) Voice::Crash },
        { "effect amount", effect_parameter, -1 },
    };
    for (const auto& change : changes)
    {
        const auto before = editor.renders();
        // The value is flipped across 0.5 so that it always changes: a value above 0.5 goes to
        // 0.2, and any other value goes to 0.8.
        change.parameter->setValueNotifyingHost (change.parameter->getValue() > 0.5f ? 0.2f : 0.8f);
        if (change.voice >= 0)
        {
            EXPECT_TRUE (pumpMessagesUntil ([&] { return editor.renders()[(std::size_t) change.voice] > before[(std::size_t) change.voice]; }));
        }
        pumpMessagesFor (150); // room for a render too many: the worker starts one as soon as it is woken
        const auto after = editor.renders();
        // The changed voice must render exactly once more and every other voice not at all; with
        // -1, no voice may render.
        for (int v = 0; v < num_voices; ++v)
            EXPECT_EQ (after[(std::size_t) v] - before[(std::size_t) v], v == change.voice ? 1 : 0) << change.what << ", voice " << v;
    }
}

TEST (VoiceWaveform, AChangeDuringARenderBringsExactlyOneMoreRender)
{
    const Shown_Editor editor;
    ASSERT_TRUE (editor.settle());
    auto& waveform = editor.waveforms()[0];
    const auto before = waveform.renders.load();
    auto* parameter = editor.rig.plugin.drumVoices[Voice::Kick_A].getMainParameters()[1];

    {
        // Holding the path's lock stops the worker inside its render, after it took the dirty flag.
        const juce::ScopedLock path_lock { waveform.lock };
        // The flag is set and the worker woken while this thread holds the lock, so the worker
        // starts the render and then blocks.
        waveform.dirty.store (true);
        editor.rig.context().worker->notify();
        const auto start = std::chrono::steady_clock::now();
        // Waits up to five seconds for the worker to clear the flag, which shows it has entered
        // the render.
        while (waveform.dirty.load() && std::chrono::steady_clock::now() - start < std::chrono::seconds (5))
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        ASSERT_FALSE (waveform.dirty.load());
        // Two changes arrive while the render is blocked; both only set the one dirty flag, so
        // together they should bring a single further render.
        parameter->setValueNotifyingHost (0.3f);
        parameter->setValueNotifyingHost (0.6f);
    }
    // before + 2 is the blocked render plus one render for both changes.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return waveform.renders.load() >= before + 2; }));
    pumpMessagesFor (150); // room for a third render, which must not come
    EXPECT_EQ (waveform.renders.load(), before + 2);
}

TEST (VoiceWaveform, TwoOverlappingEditorsShareOneWorkerAndOneScratchArena)
{
    // The processors' loggers take the log over while they are built: the capture comes after them.
    auto first = std::make_unique<Shown_Editor> (false);
    Shown_Editor second { false };
    const ScopedLogCapture log;
    {
        first->open();
        ASSERT_TRUE (first->settle());
        second.open();
        ASSERT_TRUE (second.settle());
        // The first editor closes while the second is still open; the second must still get
        // picture 3 rendered afterwards, so the shared worker keeps running.
        first.reset();
        second.waveforms()[3].dirty.store (true);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! second.waveforms()[3].dirty.load(); }));
        second.rig.close();
    }
    // Across both editors the worker starts and stops once and the arena is allocated once, while
    // the arena-usage line is logged twice.
    EXPECT_EQ (log.count ("Starting Waveform View Background Thread"), 1);
    EXPECT_EQ (log.count ("Stopping Waveform View Background Thread"), 1);
    EXPECT_EQ (log.count ("Allocating voice waveform arena: "), 1);
    EXPECT_EQ (log.count ("Voice waveform arena used "), 2);
}

TEST (VoiceWaveform, EditorsClosingDuringBusyPassesLeaveNothingBehind)
{
    // Under the sanitizers this is the use-after-free check: the worker renders a closing
    // editor's pictures while it is torn down.
    const EditorRig keeper; // keeps the worker alive across the closings
    // Setting QUENZ_LONG_TESTS to any value raises the run from 40 closings to 1000.
    const auto iterations = std::getenv ("QUENZ_LONG_TESTS") != nullptr ? 1000 : 40;
    for (int i = 0; i < iterations; ++i)
    {
        EditorRig rig;
        rig.open();
        juce::Component pad;
        // Each picture is shown on a pad local to this iteration, which is destroyed together with
        // the editor at the end of the iteration.
        for (auto& waveform : rig.context().voice_waveforms)
            waveform.show_on (&pad);
        rig.context().worker->notify();
        // Waits 0 to 2.9 ms, cycling every 30 iterations, so close lands at varying points of the
        // worker's pass; for example, i = 7 waits 700 microseconds.
        std::this_thread::sleep_for (std::chrono::microseconds (100 * (i % 30)));
        rig.close();
    }
}

TEST (VoiceWaveform, JitterOffsetsStayAsTheAudioThreadWroteThem)
{
    EditorRig rig;
    std::vector<std::pair<quenz::FloatParameterBase*, float>> written;
    // Each main parameter gets its own offset (0.01, 0.011, 0.012 and so on), so any offset that
    // is overwritten or swapped shows up.
    float offset = 0.01f;
    for (int v = 0; v < num_voices; ++v)
        for (auto* parameter : rig.plugin.drumVoices[(Voice) v].getMainParameters())
            if (parameter != nullptr)
            {
                parameter->humanizeOffset = offset;
                written.emplace_back (parameter, offset);
                offset += 0.001f;
            }

    rig.open();
    juce::Component pad;
    auto& waveforms = rig.context().voice_waveforms;
    for (auto& waveform : waveforms)
        waveform.show_on (&pad);
    const auto total = [&] {
        int n = 0;
        for (auto& waveform : waveforms)
            n += waveform.renders.load();
        return n;
    };
    // Marks every picture dirty and wakes the worker in rounds of 5 ms until the total number of
    // renders reaches 1000.
    while (total() < 1000)
    {
        for (auto& waveform : waveforms)
            waveform.dirty.store (true);
        rig.context().worker->notify();
        pumpMessagesFor (5);
    }
    // An exact float comparison: each offset must still be the very value written above, after all
    // the renders.
    for (const auto& [parameter, value] : written)
        EXPECT_EQ (parameter->humanizeOffset.load(), value) << parameter->getParameterID();
}

TEST (VoiceWaveform, EachPadShowsItsVoicesPicture)
{
    const Shown_Editor editor;
    ASSERT_TRUE (editor.settle());
    // Row child 5 of the inner editor is taken to be the pads section; dynamic_cast to a reference
    // throws std::bad_cast if it is not.
    auto& section = dynamic_cast<quenz::gui::Pads_Section&> (*editor.rig.inner().row_child (5));
    // Each picture's component pointer must name the pad of its own voice.
    for (int v = 0; v < num_voices; ++v)
        EXPECT_EQ (editor.waveforms()[(std::size_t) v].component.load(), &section.pad ((Voice) v)) << v;

    for (const auto scale : { 1.0f, 0.2f })
    {
        // Snapshots at full scale and at 0.2 must not be a single colour, so the pictures show at
        // both sizes.
        const auto picture = section.createComponentSnapshot (section.getLocalBounds(), true, scale);
        EXPECT_FALSE (quenz::test::is_one_colour (picture));
        // The file names give the widths: 1822 at full scale, and 1822 × 0.2 = 364.4, about 364.
        quenz::test::save_screenshot (picture, scale == 1.0f ? "voice_waveforms_on_pads_1822" : "voice_waveforms_on_pads_364");
    }
}
