// A host automating the VST3 module's parameters from its audio thread, as hosts play back
// automation: every automatable parameter changes with every block while notes play. Counts the
// heap allocations and locks made on the audio thread.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>
#include <vector>

#include "../support/AllocationGuard.h"
#include "../support/LockCounter.h"
#include "Vst3Instance.h"
#include "Vst3Module.h"
#include "Vst3ParameterChanges.h"

using namespace Steinberg;

namespace
{
constexpr int automationBlockSize = 64;
constexpr int automationBlocks = 400;
constexpr int automationBuses = 17;

/** A note-on at the first sample of the block, when there is one. */
class OneNoteList final : public quenz::test::HostObject<Vst::IEventList, Vst::IEventList_iid>
{
public:
    int32 PLUGIN_API getEventCount() override { return pitch >= 0 ? 1 : 0; }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        if (index != 0 || pitch < 0)
            return kInvalidArgument;
        e = {};
        e.type = Vst::Event::kNoteOnEvent;
        e.noteOn.pitch = (int16) pitch;
        e.noteOn.velocity = 0.8f;
        e.noteOn.noteId = -1;
        return kResultOk;
    }
    tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultFalse; }

    int pitch = -1;
};
} // namespace

TEST (HostAutomation, Vst3AutomationAllocatesNothingAndLocksOnlyWhatJuceLocksPerChange)
{
    quenz::test::Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    const quenz::test::Vst3Instance instance { module };
    ASSERT_TRUE (instance.ready());

    quenz::test::Vst3ParameterChangeList automation;
    for (int32 i = 0; i < instance.controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (instance.controller->getParameterInfo (i, info), kResultOk);
        if ((info.flags & Vst::ParameterInfo::kCanAutomate) != 0 && (info.flags & Vst::ParameterInfo::kIsBypass) == 0)
            automation.queues.emplace_back().id = info.id;
    }
    ASSERT_GT (automation.queues.size(), 100u);

    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (instance.component->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor), kResultOk);
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, automationBlockSize, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    ASSERT_EQ (instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    ASSERT_EQ (instance.component->setActive (true), kResultOk);
    processor->setProcessing (true);

    quenz::test::Vst3MainOutput output { automationBuses, automationBlockSize };
    OneNoteList notes;
    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = automationBlockSize;
    data.numOutputs = automationBuses;
    data.outputs = output.outputs.data();
    data.inputEvents = &notes;
    data.inputParameterChanges = &automation;

    // Runs the blocks with or without automation; the locks and allocations of process().
    const auto render = [&] (bool automate) {
        std::size_t locks = 0, allocations = 0;
        automation.active = automate;
        for (int block = 0; block < automationBlocks; ++block)
        {
            notes.pitch = block % 4 == 0 ? 60 + (block / 4) % 18 : -1;
            // Two values far apart on every range: each block moves every parameter.
            for (auto& queue : automation.queues)
                queue.value = block % 2 == 0 ? 0.2 : 0.8;
            const quenz::test::LockCounter lockCounter;
            const quenz::test::AllocationGuard allocationCounter { false };
            EXPECT_EQ (processor->process (data), kResultOk);
            locks += lockCounter.getNumLocks();
            allocations += allocationCounter.getNumAllocations();
        }
        return std::pair { locks, allocations };
    };

    // The first blocks may set things up.
    (void) render (true);
    const auto still = render (false);
    const auto automated = render (true);

    EXPECT_EQ (automated.second, 0u);
    if (quenz::test::LockCounter::isCounting())
    {
        // JUCE's wrapper locks each changed parameter's own listener list once to tell its
        // listeners; nothing else may lock because parameters change.
        const auto changes = automation.queues.size() * (std::size_t) automationBlocks;
        EXPECT_LE (automated.first, still.first + changes) << still.first << " locks in blocks without automation";
    }

    processor->setProcessing (false);
    instance.component->setActive (false);
    processor->release();
}
