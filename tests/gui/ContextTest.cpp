/*
 * Tests the context that open editors share. One background worker and one image cache serve every
 * editor until the last one closes. Control images are queued to the worker once and filled while
 * the message loop runs, and a job dropped by a stopping worker is queued again. Other tests check
 * the context's component arena, the layout and stacking of the editor's rows, the tooltip's tie
 * to the show-tooltips setting, the half-second blink signal, host menus and the order of the
 * editor's log lines. Each test opens an EditorRig and reads its context, and ScopedLogCapture
 * counts the log strings below.
 */
#include <gtest/gtest.h>

#include <gui/Build_Checkpoints.h>
#include <gui/Editor_Rows.h>
#include <gui/Mix_Edit_Section.h>
#include <gui/Settings_Menu.h>
#include <gui/Tooltip.h>
#include <gui/WaveformViewBackgroundThread.h>

#include "support/gui/EditorSupport.h"
#include "support/gui/FakeHostContext.h"

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>

using quenz::test::EditorRig;
using quenz::test::pumpMessagesFor;
using quenz::test::pumpMessagesUntil;
using quenz::test::ScopedLogCapture;

namespace
{
// Log lines counted to see when the shared worker starts and stops and when the shared cache is
// emptied; each count is checked against how many editors have opened or closed.
constexpr const char* starting = "Starting Waveform View Background Thread";
constexpr const char* stopping = "Stopping Waveform View Background Thread";
constexpr const char* clearing = "Clearing image cache...";

/** Waits, without running the message loop, until the worker has taken every queued job. */
/**
 * Waits until the worker holds a control-image job: the sections ask for their images as the
 * editor opens, and while the test keeps the message thread the worker's first job waits for it.
 */
bool wait_until_a_job_is_taken (quenz::gui::Context& context)
{
    // Counts the slots from index 2 up that were requested but still hold an invalid image, then
    // subtracts the jobs still queued, which leaves how many the worker has taken: 9 requested and
    // 8 queued gives 1. std::min keeps the unsigned subtraction from wrapping when more jobs are
    // queued than slots are counted.
    const auto jobs_out = [&context] {
        std::size_t asked = 0;
        const auto& slots = context.image_cache->slots;
        for (std::size_t i = 2; i < slots.size(); ++i)
            if (slots[i].requested->load() && slots[i].image != nullptr && ! slots[i].image->isValid())
                ++asked;
        return asked - std::min (asked, context.worker->pending_jobs());
    };
    // Wakes the worker, then polls every 5 ms for up to 2000 tries, about ten seconds, without
    // ever pumping messages, so a taken job cannot finish on the message thread while this waits.
    context.worker->notify();
    for (int i = 0; i < 2000 && jobs_out() == 0; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // False means no job was taken within the wait; callers make that a fatal assertion.
    return jobs_out() > 0;
}
} // namespace

TEST (Context, TwoEditorsShareOneWorkerAndOneCacheAndTheBackgroundsAreDecodedOnce)
{
    EditorRig first, second;
    const ScopedLogCapture log;
    first.open();
    // Slots 0 and 1 are already decoded once open returns, so their pixel pointers can be compared
    // before and after the second editor opens.
    const auto* background = first.context().get_image (0);
    const auto* mix_background = first.context().get_image (1);
    ASSERT_TRUE (background->isValid());
    ASSERT_TRUE (mix_background->isValid());
    const auto* background_pixels = background->getPixelData();
    const auto* mix_pixels = mix_background->getPixelData();

    second.open();
    EXPECT_EQ (second.context().worker, first.context().worker);
    EXPECT_EQ (second.context().image_cache, first.context().image_cache);
    // Same slots, same pixels: the second editor decoded nothing.
    EXPECT_EQ (second.context().get_image (0), background);
    EXPECT_EQ (second.context().get_image (1), mix_background);
    EXPECT_EQ (background->getPixelData(), background_pixels);
    EXPECT_EQ (mix_background->getPixelData(), mix_pixels);
    // A single start line across both opens shows that the second editor joined the running
    // worker.
    EXPECT_EQ (log.count (starting), 1);

    // Closing one leaves the other's images and worker working.
    first.close();
    // The pointer taken through the first editor still reads valid after it closes because both
    // editors point at one cache.
    EXPECT_TRUE (background->isValid());
    EXPECT_TRUE (second.context().worker->isThreadRunning());
    EXPECT_EQ (log.count (stopping), 0);
    EXPECT_EQ (log.count (clearing), 0);

    second.close();
    EXPECT_EQ (log.count (stopping), 1);
    EXPECT_EQ (log.count (clearing), 1);

    // The next editor starts afresh.
    first.open();
    // A second start line shows that the last close tore the worker down and this open built a new
    // one.
    EXPECT_EQ (log.count (starting), 2);
}

TEST (Context, ControlImagesArriveWithoutInputAndEachIsAskedForOnce)
{
    EditorRig first, second;
    first.open();
    second.open();
    auto& worker = *first.context().worker;

    // Slots 2 to 10 are the nine control images; none is valid yet because this test has not
    // pumped messages.
    std::vector<const juce::Image*> images;
    for (int index = 2; index < 11; ++index)
        images.push_back (first.context().get_image (index));
    for (const auto* image : images)
        EXPECT_FALSE (image->isValid());

    // The worker takes one job and then waits for this (the message) thread.
    worker.notify();
    // Polls for up to about two seconds until one of the nine queued jobs has been taken, leaving
    // 8.
    for (int i = 0; i < 400 && worker.pending_jobs() > 8; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    const auto waiting = worker.pending_jobs();
    EXPECT_EQ (waiting, 8u);

    // Asking again, from either editor, posts nothing and gives the same slots.
    for (int index = 2; index < 11; ++index)
    {
        EXPECT_EQ (first.context().get_image (index), images[(std::size_t) index - 2]);
        EXPECT_EQ (second.context().get_image (index), images[(std::size_t) index - 2]);
    }
    // An unchanged count shows that repeat calls from either editor queue no second job for a slot
    // already asked for.
    EXPECT_EQ (worker.pending_jobs(), waiting);

    // Pumping messages lets the waiting job finish and the worker go on until all nine images are
    // valid.
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        return std::all_of (images.begin(), images.end(), [] (const juce::Image* image) { return image->isValid(); });
    }));
}

TEST (Context, ClosingTheLastEditorWhileAJobWaitsForTheMessageThreadStopsTheWorkerAtOnce)
{
    // While the test keeps the message thread, the worker's job waits on it. Close must still stop
    // the thread within two seconds and without the did-not-stop line, so stopping cannot depend
    // on that job finishing.
    EditorRig rig;
    const ScopedLogCapture log;
    rig.open();
    const auto worker = rig.context().worker;
    // Asking for slot 2 queues one job for the worker to take.
    rig.context().get_image (2);
    ASSERT_TRUE (wait_until_a_job_is_taken (rig.context()));

    const auto start = std::chrono::steady_clock::now();
    rig.close();
    const auto took = std::chrono::steady_clock::now() - start;

    EXPECT_LT (took, std::chrono::seconds (2));
    EXPECT_FALSE (worker->isThreadRunning());
    EXPECT_EQ (log.count ("Waveform View Background Thread did not stop"), 0);
}

TEST (Context, AJobDroppedByAStoppingWorkerIsAskedForAgain)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    const auto worker = context.worker;
    std::vector<const juce::Image*> images;
    for (int index = 2; index < 11; ++index)
        images.push_back (context.get_image (index));
    ASSERT_TRUE (wait_until_a_job_is_taken (context));

    // The worker stops while its job waits for the message thread: that image is dropped, and
    // only its slot is asked for again.
    worker->stopThread (quenz::gui::WaveformViewBackgroundThread::stop_timeout_ms);
    // The pending count after the stop; the loop below asks for every slot again through the same
    // context.
    const auto waiting = worker->pending_jobs();
    for (int index = 2; index < 11; ++index)
        EXPECT_EQ (context.get_image (index), images[(std::size_t) index - 2]);
    // Exactly one more job: slots still queued were not added twice, and every call still returned
    // the original slot pointer.
    EXPECT_EQ (worker->pending_jobs(), waiting + 1);

    // Restarting the same worker shows that the queued-again job and the rest still complete.
    worker->startThread (juce::Thread::Priority::low);
    EXPECT_TRUE (pumpMessagesUntil ([&] {
        return std::all_of (images.begin(), images.end(), [] (const juce::Image* image) { return image->isValid(); });
    }));
}

TEST (Context, ComponentsAreDestroyedOnceEachInTheOrderTheyWereMade)
{
    // Each Probe appends its id to the shared vector when destroyed, so the vector records the
    // destruction order.
    struct Probe : juce::Component
    {
        Probe (std::vector<int>& logToWrite, int idToLog)
            : destroyed (logToWrite),
              id (idToLog)
        {
        }
        ~Probe() override { destroyed.push_back (id); }
        std::vector<int>& destroyed;
        int id;
    };

    // The editor's own components come first; up to 300 in all fit inline, one more spills to the heap.
    for (const auto& [total, spills] : std::initializer_list<std::pair<int, bool>> { { 300, false }, { 301, true } })
    {
        EditorRig rig;
        rig.open();
        // own counts what the opened editor already put in the arena, so count Probes bring the
        // total to exactly 300 or 301; if own were 250, 50 or 51 Probes would be made.
        const auto own = (int) rig.context().owned_components.size();
        const auto count = total - own;
        std::vector<int> destroyed;
        for (int i = 0; i < count; ++i)
            rig.context().allocate<Probe> (destroyed, i);
        EXPECT_EQ (rig.context().owned_components.size(), (std::size_t) total);
        EXPECT_EQ (rig.context().owned_components.uses_heap(), spills);
        rig.close();

        // Expected order is 0, 1, ..., count-1, with each id once, whether all components fit
        // inline or the last one spilled to the heap.
        std::vector<int> expected ((std::size_t) count);
        std::iota (expected.begin(), expected.end(), 0);
        EXPECT_EQ (destroyed, expected);
    }
}

TEST (Context, AllocateAlignsToAtLeastEightBytes)
{
    // Three types with alignments of 1, 32 and 64; the checks ask at least 8 bytes for the
    // one-byte struct and the declared alignment for the other two.
    struct One
    {
        char c = 0;
    };
    struct alignas (32) Vector32
    {
        float lanes[8] {};
    };
    struct alignas (64) Line64
    {
        char bytes[64] {};
    };

    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    // Small and large allocations are interleaved, and the pattern is repeated three times, so
    // padding left by one allocation must not misalign the next.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (context.allocate<One>()) % 8, 0u);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (context.allocate<Vector32>()) % 32, 0u);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (context.allocate<One>()) % 8, 0u);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (context.allocate<Line64>()) % 64, 0u);
    }
}

TEST (Context, ChildrenTakeTheirRowsBoundsAndVisibility)
{
    EditorRig rig;
    rig.open();
    auto& editor = rig.inner();
    // The settings menu with its side panels and the duck menu float over the rows without being rows themselves.
    std::vector<juce::Component*> children;
    for (auto* child : editor.getChildren())
        if (dynamic_cast<quenz::gui::Settings_Menu*> (child) == nullptr && dynamic_cast<quenz::gui::Swing_Menu*> (child) == nullptr
            && dynamic_cast<quenz::gui::Routing_Menu*> (child) == nullptr && dynamic_cast<quenz::gui::Routing_Selector*> (child) == nullptr
            && dynamic_cast<quenz::gui::Duck_Menu*> (child) == nullptr)
            children.push_back (child);
    // With the floating menus set aside, every remaining child must be one of the entries in
    // editor_rows.
    ASSERT_EQ (children.size(), quenz::gui::editor_rows.size());

    // Back to front: the rows in order, each moved row just behind the row it names.
    std::vector<juce::Component*> expected;
    for (const auto& row : quenz::gui::editor_rows)
    {
        auto* child = editor.row_child (row.row);
        ASSERT_NE (child, nullptr) << row.row;
        EXPECT_EQ (child->getBounds(), row.bounds) << row.row;
        EXPECT_EQ (child->isVisible(), row.visible_at_start (rig.context())) << row.row;
        // For a behind_row that names no child, row_child gives null, as the -1 check after the
        // loop shows. find then returns end and the child is appended. Otherwise it is inserted
        // just before, so behind, the named row's child. The result is compared with the editor's
        // real child order.
        const auto behind = std::find (expected.begin(), expected.end(), editor.row_child (row.behind_row));
        expected.insert (behind, child);
    }
    EXPECT_EQ (children, expected);
    EXPECT_EQ (editor.row_child (-1), nullptr);
    // The tooltip is not a row and sits at its own fixed rectangle.
    EXPECT_EQ (rig.context().tooltip->getBounds(), juce::Rectangle<int> (1272, 635, 520, 60));
}

TEST (Context, TheTooltipShowsHelpOnlyWhileTooltipsAreOn)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    auto& tooltip = *context.tooltip;
    auto& show_tooltips = context.show_tooltips;
    // The test starts from tooltips on and switches them back on before it ends.
    ASSERT_TRUE (show_tooltips.get());

    context.show_help (7, "Randomise the voice");
    EXPECT_TRUE (tooltip.isVisible());
    EXPECT_EQ (tooltip.text, "Randomise the voice");
    EXPECT_EQ (context.hover_topic, 7);

    context.hide_help();
    EXPECT_FALSE (tooltip.isVisible());
    EXPECT_EQ (context.hover_topic, 0);

    // Switching tooltips off hides the one on display at once, and no help shows after.
    context.show_help (7, "Randomise the voice");
    show_tooltips.set (false);
    EXPECT_FALSE (tooltip.isVisible());
    context.show_help (8, "Reset the voice");
    EXPECT_FALSE (tooltip.isVisible());
    // Help asked for while tooltips are off does not record its topic.
    EXPECT_NE (context.hover_topic, 8);
    show_tooltips.set (true);
}

TEST (Context, BlinksEveryHalfSecond)
{
    EditorRig rig;
    rig.open();
    auto& context = rig.context();
    std::vector<bool> phases;
    // The scoped connection records blink_on at each blink signal and disconnects when the test
    // ends.
    const qlib::signals::scoped_connection watching = context.blink.connect ([&] { phases.push_back (context.blink_on); });

    // JUCE's timers catch up after a late start, so only the rough pace is checked.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return phases.size() >= 3; }, 3000));
    const auto took = std::chrono::steady_clock::now() - start;
    // Three signals alternate on, off, on; the window of 900 ms to 2 s allows for the timer's
    // catch-up yet rules out a much faster or slower pace.
    EXPECT_EQ (phases, (std::vector<bool> { true, false, true }));
    EXPECT_GE (took, std::chrono::milliseconds (900));
    EXPECT_LT (took, std::chrono::milliseconds (2000));

    // Other timer ids do nothing.
    context.timerCallback (1);
    EXPECT_EQ (phases.size(), 3u);
}

TEST (Context, ARightClickWithoutAHostMenuDoesNothing)
{
    EditorRig rig;
    rig.open();
    auto* parameter = rig.plugin.getParameters()[0];

    // With no host context set, the call must return without effect.
    rig.context().show_host_context_menu (parameter);

    // The fake is built with false so it offers no menus; its requests staying empty shows the
    // context asked it for none.
    quenz::test::FakeHostContext no_menus { false };
    rig.window->setHostContext (&no_menus);
    rig.context().show_host_context_menu (parameter);
    EXPECT_TRUE (no_menus.requests.empty());
    // Detaching the fake before it leaves scope keeps the window from holding a pointer to a
    // destroyed object.
    rig.window->setHostContext (nullptr);
}

TEST (Context, LogsItsLifeInOrder)
{
    EditorRig rig;
    const ScopedLogCapture log;
    rig.open();
    // Changing the edit voice makes the context log the new voice's name, matched below.
    rig.context().edit_voice.set (quenz::Voice::Snare_B);
    // Built before close from the arena's size at that moment; only the prefix up to the byte
    // count is matched.
    const auto stats = "Component Arena stats: Components Allocated: " + std::to_string (rig.context().owned_components.size())
                       + ", Bytes Allocated: "; // one or more blocks, as the sections need
    rig.close();

    // in_order checks that these strings appear in this sequence among the captured lines; on
    // failure every line is printed.
    EXPECT_TRUE (log.in_order ({ starting,
                                 "Created editor in ",
                                 "New edit voice: Snare_B",
                                 stats.c_str(),
                                 stopping,
                                 clearing }))
        << ::testing::PrintToString (log.lines());
}

TEST (RescaledEditor, ReportsTheParameterOfABoundControl)
{
    EditorRig rig;
    auto& window = rig.open();
    auto& context = rig.context();
    const auto& parameters = rig.plugin.getParameters();
    // A parameter the plugin does not own, so a control bound to it must report -1.
    juce::AudioParameterFloat stranger { juce::ParameterID { "stranger", 1 }, "stranger", 0.0f, 1.0f, 0.5f };

    auto* control = context.allocate<juce::Component>();
    auto* unbound = context.allocate<juce::Component>();
    // Indices 0, 500 and the last one check that the lookup maps through the plugin's whole
    // parameter list; insert_or_assign rebinds the same control each round.
    for (const auto index : { 0, 500, parameters.size() - 1 })
    {
        context.component_parameters.insert_or_assign (control, parameters[index]);
        EXPECT_EQ (window.getControlParameterIndex (*control), index);
    }
    EXPECT_EQ (window.getControlParameterIndex (*unbound), -1);
    // The tooltip has no binding, so it reports -1 as well.
    EXPECT_EQ (window.getControlParameterIndex (*context.tooltip), -1);

    context.component_parameters.insert_or_assign (control, &stranger);
    EXPECT_EQ (window.getControlParameterIndex (*control), -1);
}
