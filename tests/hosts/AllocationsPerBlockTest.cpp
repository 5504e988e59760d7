// Renders blocks through the real VST3 and VST2 modules, with notes (and, as some hosts send
// them, sysex dumps the plug-in has no use for), and counts the heap allocations made on the
// audio thread: the wrapper's own work included, there must be none.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst2.x/fst.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "../support/AllocationGuard.h"
#include "Vst3Module.h"

using namespace Steinberg;

namespace
{
constexpr int blockSize = 256;
constexpr int numBlocks = 2000;
constexpr int numBuses = 17;

/** A 128-byte sysex dump: more than a juce::MidiMessage keeps inline. */
constexpr std::array<unsigned char, 128> sysExDump = [] {
    std::array<unsigned char, 128> dump {};
    dump.front() = 0xf0;
    for (std::size_t i = 1; i + 1 < dump.size(); ++i)
        dump[i] = (unsigned char) (i % 128);
    dump.back() = 0xf7;
    return dump;
}();

/** How many sysex dumps come with each block: none, or more than the wrappers' MIDI buffers hold (3 KB). */
constexpr std::array<int, 2> sysExPerBlockCases { 0, 40 };

/** A host's event list for one block: a note on at the start of every eighth block, then the sysex dumps. */
class NoteList final : public Vst::IEventList
{
public:
    tresult PLUGIN_API queryInterface (const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    int32 PLUGIN_API getEventCount() override { return (hasNote ? 1 : 0) + sysExCount; }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return kInvalidArgument;
        e = {};
        if (hasNote && index == 0)
        {
            e.type = Vst::Event::kNoteOnEvent;
            e.noteOn.pitch = (int16) note;
            e.noteOn.velocity = 0.8f;
            e.noteOn.noteId = -1;
            return kResultOk;
        }
        e.type = Vst::Event::kDataEvent;
        e.data.type = Vst::DataEvent::kMidiSysEx;
        e.data.size = (uint32) sysExDump.size();
        e.data.bytes = sysExDump.data();
        return kResultOk;
    }
    tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultFalse; }

    bool hasNote = false;
    int note = 60;
    int sysExCount = 0;
};

t_fstPtrInt vst2HostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

/** Renders the blocks through a fresh instance of the VST3 module and counts the allocations. */
void expectNoVst3Allocations (quenz::test::Vst3Module& module, int sysExPerBlock)
{
    const auto info = module.audioComponentClass();
    Vst::IComponent* component = nullptr;
    {
        // The counter sees what the module allocates: building an instance does.
        const quenz::test::AllocationGuard counter { false };
        ASSERT_EQ (module.factory->createInstance (info.cid, Vst::IComponent_iid, (void**) &component), kResultOk);
        ASSERT_EQ (component->initialize (nullptr), kResultOk);
        ASSERT_GT (counter.getNumAllocations(), 0u);
    }
    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor), kResultOk);

    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    // As a host that uses only the main output does: the other sixteen buses stay inactive.
    ASSERT_EQ (component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    ASSERT_EQ (component->setActive (true), kResultOk);
    processor->setProcessing (true);

    quenz::test::Vst3MainOutput output { numBuses, blockSize };
    NoteList notes;
    notes.sysExCount = sysExPerBlock;
    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numOutputs = numBuses;
    data.outputs = output.outputs.data();
    data.inputEvents = &notes;

    // The first block may set things up; every later one must not allocate.
    ASSERT_EQ (processor->process (data), kResultOk);
    std::size_t allocations = 0;
    float peak = 0.0f;
    for (int block = 0; block < numBlocks; ++block)
    {
        notes.hasNote = block % 8 == 0;
        notes.note = 60 + (block / 8) % 18;
        const quenz::test::AllocationGuard counter { false };
        ASSERT_EQ (processor->process (data), kResultOk);
        allocations += counter.getNumAllocations();
        for (const auto* channel : output.pointers[0])
            peak = std::max (peak, *std::max_element (channel, channel + blockSize));
    }
    EXPECT_EQ (allocations, 0u);
    // The notes among the dumps play.
    EXPECT_GT (peak, 0.01f);

    processor->setProcessing (false);
    component->setActive (false);
    processor->release();
    component->terminate();
    component->release();
}

/** Renders the blocks through a fresh instance of the VST2 module and counts the allocations. */
void expectNoVst2Allocations (AEffect* (*main) (audioMasterCallback), int sysExPerBlock)
{
    AEffect* effect = main (reinterpret_cast<audioMasterCallback> (&vst2HostCallback));
    ASSERT_NE (effect, nullptr);

    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher (effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<std::vector<float>> channels ((size_t) effect->numOutputs, std::vector<float> (blockSize));
    std::vector<float*> outputs;
    for (auto& channel : channels)
        outputs.push_back (channel.data());

    VstMidiEvent noteOn {};
    noteOn.type = kVstMidiType;
    noteOn.byteSize = sizeof (VstMidiEvent);
    VstMidiSysexEvent dump {};
    dump.type = kVstSysExType;
    dump.byteSize = sizeof (VstMidiSysexEvent);
    dump.dumpBytes = (t_fstPtrInt) sysExDump.size();
    dump.sysexDump = const_cast<char*> (reinterpret_cast<const char*> (sysExDump.data()));
    // VstEvents ends in a flexible array: the same layout with room for the note and the dumps.
    struct
    {
        int numEvents;
        t_fstPtrInt reserved;
        std::array<VstEvent*, 1 + sysExPerBlockCases.back()> events;
    } events { 0, 0, {} };
    events.events.fill (reinterpret_cast<VstEvent*> (&dump));
    noteOn.midiData[0] = 0x90;
    noteOn.midiData[2] = 100;

    effect->processReplacing (effect, nullptr, outputs.data(), blockSize);
    std::size_t allocations = 0;
    float peak = 0.0f;
    for (int block = 0; block < numBlocks; ++block)
    {
        const quenz::test::AllocationGuard counter { false };
        // A note with every eighth block, ahead of the dumps, which come with every block.
        const auto withNote = block % 8 == 0;
        noteOn.midiData[1] = (unsigned char) (36 + (block / 8) % 18);
        events.numEvents = (withNote ? 1 : 0) + sysExPerBlock;
        events.events[0] = withNote ? reinterpret_cast<VstEvent*> (&noteOn) : reinterpret_cast<VstEvent*> (&dump);
        if (events.numEvents > 0)
            effect->dispatcher (effect, effProcessEvents, 0, 0, &events, 0.0f);
        effect->processReplacing (effect, nullptr, outputs.data(), blockSize);
        allocations += counter.getNumAllocations();
        for (const auto& channel : channels)
            peak = std::max (peak, *std::max_element (channel.begin(), channel.end()));
    }
    EXPECT_EQ (allocations, 0u);
    // The notes among the dumps play.
    EXPECT_GT (peak, 0.01f);

    effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
}
} // namespace

TEST (HostAllocations, NoneInTwoThousandVst3Blocks)
{
    quenz::test::Vst3Module module;
    ASSERT_NE (module.factory, nullptr) << dlerror();
    for (const auto sysExPerBlock : sysExPerBlockCases)
    {
        SCOPED_TRACE (std::to_string (sysExPerBlock) + " sysex dumps per block");
        expectNoVst3Allocations (module, sysExPerBlock);
    }
}

TEST (HostAllocations, NoneInTwoThousandVst2Blocks)
{
    void* module = dlopen (QUENZ_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    auto main = reinterpret_cast<AEffect* (*) (audioMasterCallback)> (dlsym (module, "VSTPluginMain"));
    ASSERT_NE (main, nullptr);
    for (const auto sysExPerBlock : sysExPerBlockCases)
    {
        SCOPED_TRACE (std::to_string (sysExPerBlock) + " sysex dumps per block");
        expectNoVst2Allocations (main, sysExPerBlock);
    }
    dlclose (module);
}
