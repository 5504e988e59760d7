// Loads the VST3 module through the plain VST3 interfaces, as a host does, and checks what a
// host sees: the factory's identity, the bus layout, rendered blocks, and a restart of processing.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include "HostNoteNames.h"
#include "Vst3Instance.h"
#include "Vst3LoadChecks.h"
#include "Vst3Module.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace Steinberg;
using quenz::test::MemoryStream;
using quenz::test::Vst3Module;

namespace
{
std::u16string toU16 (const Vst::String128 text)
{
    std::u16string result;
    for (int i = 0; i < 128 && text[i] != 0; ++i)
        result.push_back ((char16_t) text[i]);
    return result;
}

/** The note-ons a host hands over with one block. Lives on the stack. */
class Vst3NoteList final : public quenz::test::HostObject<Vst::IEventList, Vst::IEventList_iid>
{
public:
    int32 PLUGIN_API getEventCount() override { return (int32) events.size(); }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= (int32) events.size())
            return kInvalidArgument;
        e = events[(size_t) index];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent (Vst::Event& e) override
    {
        events.push_back (e);
        return kResultOk;
    }

    /** A note-on at the block's first sample, velocity 100. */
    void addNoteOn (int pitch)
    {
        Vst::Event e {};
        e.type = Vst::Event::kNoteOnEvent;
        e.noteOn.pitch = (int16) pitch;
        e.noteOn.velocity = 100.0f / 127.0f;
        e.noteOn.noteId = -1;
        events.push_back (e);
    }

    std::vector<Vst::Event> events;
};

/**
 * One instance of the component, set up and processing as a host has it: 48 kHz, blocks of 256,
 * only the main output active.
 */
class Vst3RestartHost
{
public:
    static constexpr int blockSize = 256;

    explicit Vst3RestartHost (Vst3Module& module)
    {
        const auto info = module.audioComponentClass();
        if (module.factory->createInstance (info.cid, Vst::IComponent_iid, (void**) &component) != kResultOk || component == nullptr)
            return;
        component->initialize (nullptr);
        component->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor);
        if (processor == nullptr)
            return;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        ready = processor->setupProcessing (setup) == kResultOk
                && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
                && component->setActive (true) == kResultOk;
        processor->setProcessing (true);
    }

    ~Vst3RestartHost()
    {
        if (processor != nullptr)
        {
            processor->setProcessing (false);
            component->setActive (false);
            processor->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
    }

    /** What a host does when the transport stops and the audio device restarts. */
    void restart()
    {
        processor->setProcessing (false);
        component->setActive (false);
        component->setActive (true);
        processor->setProcessing (true);
    }

    /** The main output of some blocks, left then right per block; the notes come with the first. */
    std::vector<float> renderBlocks (const std::vector<int>& notes, int blocks)
    {
        std::vector<std::vector<float>> channels (17 * 2, std::vector<float> (blockSize, 1.0f));
        std::vector<std::array<float*, 2>> pointers (17);
        std::vector<Vst::AudioBusBuffers> outputs (17);
        for (size_t b = 0; b < 17; ++b)
        {
            pointers[b] = { channels[2 * b].data(), channels[2 * b + 1].data() };
            outputs[b].numChannels = b == 0 ? 2 : 0;
            outputs[b].channelBuffers32 = pointers[b].data();
        }

        std::vector<float> rendered;
        for (int block = 0; block < blocks; ++block)
        {
            Vst3NoteList events;
            if (block == 0)
                for (const auto note : notes)
                    events.addNoteOn (note);

            Vst::ProcessData data {};
            data.processMode = Vst::kRealtime;
            data.symbolicSampleSize = Vst::kSample32;
            data.numSamples = blockSize;
            data.numOutputs = 17;
            data.outputs = outputs.data();
            data.inputEvents = &events;
            EXPECT_EQ (processor->process (data), kResultOk);
            for (const auto* channel : pointers[0])
                rendered.insert (rendered.end(), channel, channel + blockSize);
        }
        return rendered;
    }

    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    bool ready = false;
};

float vst3PeakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const auto s : samples)
        peak = std::max (peak, std::abs (s));
    return peak;
}

/** Every voice's upper note. */
std::vector<int> vst3WholeKit()
{
    std::vector<int> notes;
    for (int note = 60; note <= 77; ++note)
        notes.push_back (note);
    return notes;
}
} // namespace

TEST (Vst3Host, FactoryBusesAndASilentBlock)
{
    Vst3Module module;
    ASSERT_NE (module.handle, nullptr) << dlerror();
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo factoryInfo {};
    ASSERT_EQ (module.factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "VESK Audio");

    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (module.factory->queryInterface (IPluginFactory2_iid, (void**) &factory2), kResultOk);

    int audioClass = -1;
    for (int i = 0; i < module.factory->countClasses(); ++i)
    {
        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        if (std::string (info.category) == kVstAudioEffectClass)
        {
            audioClass = i;
            EXPECT_STREQ (info.name, "Quenz");
            EXPECT_STREQ (info.subCategories, "Instrument|Synth");
            EXPECT_STREQ (info.vendor, "VESK Audio");
        }
    }
    factory2->release();
    ASSERT_GE (audioClass, 0);

    PClassInfo classInfo {};
    ASSERT_EQ (module.factory->getClassInfo (audioClass, &classInfo), kResultOk);
    Vst::IComponent* component = nullptr;
    ASSERT_EQ (module.factory->createInstance (classInfo.cid, Vst::IComponent_iid, (void**) &component), kResultOk);
    ASSERT_NE (component, nullptr);
    ASSERT_EQ (component->initialize (nullptr), kResultOk);

    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 0);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kInput), 1);
    ASSERT_EQ (component->getBusCount (Vst::kAudio, Vst::kOutput), 17);
    for (int i = 0; i < 17; ++i)
    {
        Vst::BusInfo bus {};
        ASSERT_EQ (component->getBusInfo (Vst::kAudio, Vst::kOutput, i, bus), kResultOk);
        const auto number = std::to_string (i);
        EXPECT_EQ (toU16 (bus.name), i == 0 ? std::u16string (u"Main") : u"Bus " + std::u16string (number.begin(), number.end()));
        EXPECT_EQ (bus.channelCount, 2);
        EXPECT_EQ ((bus.flags & Vst::BusInfo::kDefaultActive) != 0, i == 0);
    }

    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor), kResultOk);

    constexpr int blockSize = 256;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    // Hosts activate the buses they use; here only the main output.
    ASSERT_EQ (component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    ASSERT_EQ (component->setActive (true), kResultOk);
    processor->setProcessing (true);

    std::vector<std::vector<float>> channels (17 * 2, std::vector<float> (blockSize, 1.0f));
    std::vector<std::array<float*, 2>> pointers (17);
    std::vector<Vst::AudioBusBuffers> outputs (17);
    for (size_t b = 0; b < 17; ++b)
    {
        pointers[b] = { channels[2 * b].data(), channels[2 * b + 1].data() };
        // Only the main bus is active; the host hands inactive buses no channels.
        outputs[b].numChannels = b == 0 ? 2 : 0;
        outputs[b].silenceFlags = 0;
        outputs[b].channelBuffers32 = pointers[b].data();
    }

    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numInputs = 0;
    data.numOutputs = 17;
    data.outputs = outputs.data();
    ASSERT_EQ (processor->process (data), kResultOk);

    for (const auto* channel : pointers[0])
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (channel[i], 0.0f);

    processor->setProcessing (false);
    component->setActive (false);
    processor->release();
    component->terminate();
    component->release();
}

TEST (Vst3Host, ShowsTheParametersAndRoundTripsItsState)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    const quenz::test::Vst3Instance instance { module };
    ASSERT_TRUE (instance.ready());
    auto* first = instance.component;
    auto* controller = instance.controller;

    // Exactly the plug-in's 1041 parameters, in their host order: our `bypass` is the host's
    // bypass switch (no second "Bypass" from the wrapper) and no MIDI CC stand-ins follow.
    EXPECT_EQ (controller->getParameterCount(), 1041);
    const auto infoOf = [&] (int index) {
        Vst::ParameterInfo info {};
        EXPECT_EQ (controller->getParameterInfo (index, info), kResultOk);
        return info;
    };
    const auto titleOf = [&] (int index) { return toU16 (infoOf (index).title); };
    EXPECT_EQ (titleOf (0), u"kick a frequency");
    EXPECT_EQ (titleOf (1008), u"velocity mode");
    EXPECT_EQ (titleOf (1014), u"swing amount");
    EXPECT_EQ (titleOf (1015), u"swing_rhythm");
    EXPECT_EQ (titleOf (1040), u"bypass");
    for (int i = 0; i < controller->getParameterCount(); ++i)
        EXPECT_EQ ((infoOf (i).flags & Vst::ParameterInfo::kIsBypass) != 0, i == 1040) << i;

    // Change a parameter as a host would, save, restore into a fresh instance, save again.
    Vst::ParameterInfo firstParameter {};
    ASSERT_EQ (controller->getParameterInfo (0, firstParameter), kResultOk);
    ASSERT_EQ (controller->setParamNormalized (firstParameter.id, 0.25), kResultOk);

    MemoryStream saved;
    ASSERT_EQ (first->getState (&saved), kResultOk);
    ASSERT_FALSE (saved.bytes.empty());

    // On Linux the wrapper runs its own message thread, so a load arriving on this (host) thread
    // is applied there, not on this one; a save straight after it must give the loaded state.
    auto* second = instance.makeComponent();
    saved.position = 0;
    ASSERT_EQ (second->setState (&saved), kResultOk);
    MemoryStream savedAgain;
    ASSERT_EQ (second->getState (&savedAgain), kResultOk);
    if (savedAgain.bytes != saved.bytes)
    {
        // Show where they part, as text (the document is UTF-16: keep the ASCII bytes).
        const auto asText = [] (const std::vector<char>& b) {
            std::string t;
            for (auto c : b)
                if (c > 0)
                    t.push_back (c);
            return t;
        };
        const auto a = asText (saved.bytes), b = asText (savedAgain.bytes);
        const auto at = (size_t) (std::mismatch (a.begin(), a.end(), b.begin(), b.end()).first - a.begin());
        ADD_FAILURE() << "saved:   ..." << a.substr (at > 80 ? at - 80 : 0, 200) << "\nrestored: ..." << b.substr (at > 80 ? at - 80 : 0, 200);
    }

    // A fresh instance's state differs: the parameter change was carried.
    auto* fresh = instance.makeComponent();
    MemoryStream freshState;
    ASSERT_EQ (fresh->getState (&freshState), kResultOk);
    EXPECT_NE (freshState.bytes, saved.bytes);

    for (auto* component : { second, fresh })
    {
        component->terminate();
        component->release();
    }
}

TEST (Vst3Host, ARestartOfProcessingEndsTheSoundAndTheNextNotesSoundAsInAFreshInstance)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);

    // A fresh instance: a silent block, then the whole kit.
    std::vector<float> fresh;
    {
        Vst3RestartHost first { module };
        ASSERT_TRUE (first.ready);
        ASSERT_EQ (vst3PeakOf (first.renderBlocks ({}, 1)), 0.0f);
        fresh = first.renderBlocks (vst3WholeKit(), 20);
        ASSERT_GT (vst3PeakOf (fresh), 0.1f);
    }

    Vst3RestartHost host { module };
    ASSERT_TRUE (host.ready);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("restart " + std::to_string (round + 1));
        // The kit, a twentieth of a second of it: everything sounds when the host stops.
        ASSERT_GT (vst3PeakOf (host.renderBlocks (vst3WholeKit(), 10)), 0.1f);
        host.restart();

        // Exact silence until a new note, then the kit as a fresh instance plays it.
        EXPECT_EQ (vst3PeakOf (host.renderBlocks ({}, 1)), 0.0f);
        const auto played = host.renderBlocks (vst3WholeKit(), 20);
        EXPECT_GT (vst3PeakOf (played), 0.1f);
        EXPECT_TRUE (played.size() == fresh.size() && std::memcmp (played.data(), fresh.data(), fresh.size() * sizeof (float)) == 0)
            << "peak " << vst3PeakOf (played) << ", fresh " << vst3PeakOf (fresh);
    }
}

TEST (Vst3Host, NamesTheNotesOfEachVoiceAsTheProgramListsPitchNames)
{
    Vst3Module module;
    quenz::test::Vst3Instance instance { module };
    ASSERT_TRUE (instance.ready());

    // Hosts ask the controller; the component answers alike.
    for (auto* part : { static_cast<FUnknown*> (instance.controller), static_cast<FUnknown*> (instance.component) })
    {
        Vst::IUnitInfo* units = nullptr;
        ASSERT_EQ (part->queryInterface (Vst::IUnitInfo_iid, (void**) &units), kResultOk);
        Vst::UnitInfo root {};
        ASSERT_EQ (units->getUnitInfo (0, root), kResultTrue);
        ASSERT_NE (root.programListId, Vst::kNoProgramListId);
        EXPECT_EQ (units->hasProgramPitchNames (root.programListId, 0), kResultTrue);
        quenz::test::expectVoiceNoteNames ([&] (int note) -> std::optional<std::string> {
            Vst::String128 name {};
            if (units->getProgramPitchName (root.programListId, 0, (int16) note, name) != kResultTrue)
                return std::nullopt;
            const auto text = toU16 (name);
            return std::string (text.begin(), text.end());
        });
        // No other list or program has any.
        EXPECT_NE (units->hasProgramPitchNames (root.programListId + 1, 0), kResultTrue);
        EXPECT_NE (units->hasProgramPitchNames (root.programListId, 1), kResultTrue);
        units->release();
    }
}

namespace
{
/**
 * The host's side of the controller: counts the edits and gestures the plug-in reports and, given
 * the parameters to show, reads their values from the controller whenever it is told they
 * changed, as a host showing them does.
 */
class EditCountingHandler final : public quenz::test::HostObject<Vst::IComponentHandler, Vst::IComponentHandler_iid>
{
public:
    EditCountingHandler() = default;
    EditCountingHandler (Vst::IEditController& shownController, std::vector<Vst::ParamID> shownIds)
        : controller (&shownController), ids (std::move (shownIds))
    {
    }

    tresult PLUGIN_API beginEdit (Vst::ParamID) override
    {
        ++gestures;
        return kResultOk;
    }
    tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override
    {
        ++edits;
        return kResultOk;
    }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return kResultOk; }
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if ((flags & Vst::kParamValuesChanged) != 0 && controller != nullptr)
        {
            const std::scoped_lock lock { shownMutex };
            shown.clear();
            for (const auto id : ids)
                shown.push_back (controller->getParamNormalized (id));
        }
        return kResultOk;
    }

    /** The values read at the last restart for changed values. */
    std::vector<Vst::ParamValue> shownValues() const
    {
        const std::scoped_lock lock { shownMutex };
        return shown;
    }

    std::atomic<int> edits { 0 }, gestures { 0 };

private:
    Vst::IEditController* controller = nullptr;
    std::vector<Vst::ParamID> ids;
    mutable std::mutex shownMutex;
    std::vector<Vst::ParamValue> shown;
};

/**
 * A saved document with a blank after its opening brace: the same document to a load, but other
 * bytes to the host. A save answers with them while their load waits to be applied, and with the
 * plain document once it has been.
 */
std::vector<char> vst3SpacedDocument (std::vector<char> bytes)
{
    const char blank[] { ' ', '\0' };
    EXPECT_EQ (std::string (bytes.data(), 4), std::string ("\xff\xfe{\0", 4));
    bytes.insert (bytes.begin() + 4, std::begin (blank), std::end (blank));
    return bytes;
}

/** The component's state, as a host saves it. */
std::vector<char> vst3Saved (Vst::IComponent& component)
{
    MemoryStream stream;
    EXPECT_EQ (component.getState (&stream), kResultOk);
    return stream.bytes;
}

/** A host's load: the component's state, then, given the controller, the controller's. */
void vst3Load (Vst::IComponent& component, const std::vector<char>& bytes, Vst::IEditController* controller = nullptr)
{
    MemoryStream stream;
    stream.bytes = bytes;
    EXPECT_EQ (component.setState (&stream), kResultOk);
    stream.position = 0;
    // (JUCE's controller answers kNotImplemented, from the SDK's base, having taken the values.)
    if (controller != nullptr)
        controller->setComponentState (&stream);
}

/**
 * Returns once a save no longer answers with these bytes of a load (spaced, as
 * vst3SpacedDocument makes them): the load has been applied. Gives up after ten seconds, only a
 * guard against hanging.
 */
void vst3WaitUntilApplied (Vst::IComponent& component, const std::vector<char>& bytes)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (10);
    while (vst3Saved (component) == bytes && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::yield();
}

} // namespace

TEST (Vst3Host, ALoadAppliedAfterTheHostsCallReportsNoEdits)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);
    const quenz::test::Vst3Instance instance { module };
    ASSERT_TRUE (instance.ready());
    auto* component = instance.component;
    auto* controller = instance.controller;
    EditCountingHandler handler;
    ASSERT_EQ (controller->setComponentHandler (&handler), kResultOk);

    // Two projects with every parameter at a value of its own, set as a host sets them.
    const auto ids = instance.parameterIds();
    ASSERT_EQ (ids.size(), 1041u);
    const auto project = [&] (double offset) {
        for (size_t i = 0; i < ids.size(); ++i)
            controller->setParamNormalized (ids[i], std::fmod (offset + 0.37 * (double) i, 1.0));
        return vst3Saved (*component);
    };
    const auto first = project (0.1);
    const auto second = project (0.6);
    ASSERT_NE (first, second);
    ASSERT_EQ (handler.edits.load(), 0);

    // Each project with a blank after its opening brace: a save answers with those very bytes
    // while the load waits to be applied, and with the plain document once it has been.
    const auto spacedFirst = vst3SpacedDocument (first), spacedSecond = vst3SpacedDocument (second);

    // On Linux the wrapper runs its own message thread: these loads come on another (the
    // host's) and are applied there, not on the thread of the wrapper's own load call.
    for (int pair = 0; pair < 10; ++pair)
    {
        vst3Load (*component, spacedFirst);
        vst3Load (*component, spacedSecond);
        vst3WaitUntilApplied (*component, spacedSecond);
        EXPECT_TRUE (vst3Saved (*component) == second) << "pair " << pair;
    }
    EXPECT_EQ (handler.edits.load(), 0);

    controller->setComponentHandler (nullptr);
}

TEST (Vst3Host, AfterALoadAppliedLaterTheControllerShowsTheDocumentsValues)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);
    const quenz::test::Vst3Instance instance { module };
    ASSERT_TRUE (instance.ready());
    auto* component = instance.component;
    auto* controller = instance.controller;
    const auto ids = instance.parameterIds();
    ASSERT_EQ (ids.size(), 1041u);
    EditCountingHandler handler { *controller, ids };
    ASSERT_EQ (controller->setComponentHandler (&handler), kResultOk);

    // Two documents with every parameter at a value of its own, set as a host sets them, and
    // what the controller shows of each: the processor's values once the document is loaded,
    // which the controller takes from the component when no load is pending.
    struct Document
    {
        std::vector<char> bytes;
        std::vector<Vst::ParamValue> shown;
    };
    const auto project = [&] (double offset) {
        for (size_t i = 0; i < ids.size(); ++i)
            controller->setParamNormalized (ids[i], std::fmod (offset + 0.37 * (double) i, 1.0));
        return Document { vst3SpacedDocument (vst3Saved (*component)), {} };
    };
    std::array documents { project (0.1), project (0.6) };
    for (auto& document : documents)
    {
        vst3Load (*component, document.bytes);
        vst3WaitUntilApplied (*component, document.bytes);
        MemoryStream state;
        state.bytes = vst3Saved (*component);
        controller->setComponentState (&state);
        document.shown = instance.shownValues (ids);
    }
    ASSERT_NE (documents[0].shown, documents[1].shown);

    // Each pair of loads as a host makes them (the component's state, then the controller's),
    // on the host's thread: the wrapper's own message thread applies them.
    for (int pair = 0; pair < 20; ++pair)
    {
        SCOPED_TRACE ("pair " + std::to_string (pair));
        const auto& last = documents[(size_t) pair % 2];
        vst3Load (*component, documents[(size_t) (pair + 1) % 2].bytes, controller);
        vst3Load (*component, last.bytes, controller);
        vst3WaitUntilApplied (*component, last.bytes);

        const auto compare = [&] (const std::vector<Vst::ParamValue>& values, const char* what) {
            ASSERT_EQ (values.size(), ids.size()) << what;
            int wrong = 0;
            for (size_t i = 0; i < ids.size(); ++i)
                if (values[i] != last.shown[i] && ++wrong <= 3)
                    ADD_FAILURE() << what << ": parameter " << ids[i] << " at " << values[i] << ", not " << last.shown[i];
            EXPECT_EQ (wrong, 0) << what;
        };
        compare (instance.shownValues (ids), "the controller");
        compare (handler.shownValues(), "the host, told of changed values");
    }
    EXPECT_EQ (handler.edits.load(), 0);
    EXPECT_EQ (handler.gestures.load(), 0);

    controller->setComponentHandler (nullptr);
}

TEST (Vst3Host, ALoadOnTheHostsThreadReadsRightInTheControllerAsSoonAsItReturns)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);
    const quenz::test::Vst3Instance instance { module };
    ASSERT_TRUE (instance.ready());

    // As the validator does: this thread processes a block and stops processing, then loads.
    Vst::IAudioProcessor* processor = nullptr;
    ASSERT_EQ (instance.component->queryInterface (Vst::IAudioProcessor_iid, (void**) &processor), kResultOk);
    constexpr int blockSize = 256;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
    ASSERT_EQ (processor->setupProcessing (setup), kResultOk);
    ASSERT_EQ (instance.component->activateBus (Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    ASSERT_EQ (instance.component->setActive (true), kResultOk);
    processor->setProcessing (true);
    quenz::test::Vst3MainOutput output { 17, blockSize };
    Vst::ProcessData data {};
    data.processMode = Vst::kRealtime;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = blockSize;
    data.numOutputs = 17;
    data.outputs = output.outputs.data();
    EXPECT_EQ (processor->process (data), kResultOk);
    processor->setProcessing (false);

    // With no run loop from the host, the wrapper runs JUCE's messages on a thread of its own:
    // this thread is the host's, as the validator's is.
    quenz::test::expectLoadsReadRightAway (instance, 10);

    instance.component->setActive (false);
    processor->release();
}

TEST (Vst3Host, TheOneProgramIsNamedAfterTheCurrentKit)
{
    Vst3Module module;
    ASSERT_NE (module.factory, nullptr);
    const quenz::test::Vst3Instance instance { module };
    ASSERT_TRUE (instance.ready());

    Vst::IUnitInfo* units = nullptr;
    ASSERT_EQ (instance.controller->queryInterface (Vst::IUnitInfo_iid, (void**) &units), kResultOk);
    ASSERT_EQ (units->getProgramListCount(), 1);
    Vst::ProgramListInfo list {};
    ASSERT_EQ (units->getProgramListInfo (0, list), kResultTrue);
    EXPECT_EQ (list.programCount, 1);
    EXPECT_FALSE (toU16 (list.name).empty());
    const auto programName = [&] {
        Vst::String128 name {};
        EXPECT_EQ (units->getProgramName (list.id, 0, name), kResultTrue);
        return toU16 (name);
    };

    // A fresh instance's kit.
    EXPECT_EQ (programName(), u"INIT");

    // The current kit as a project holds it ("preset_state"): the name its document gives it,
    // "Default" where it gives none.
    struct Case
    {
        const char* presetState;
        std::u16string name;
    };
    for (const auto& c : {
             Case { R"({"name": "Night Drive", "preset_id": "0f"})", u"Night Drive" },
             Case { R"({"name": "Sûr ☂"})", u"Sûr ☂" },
             Case { R"({"name": ""})", u"Default" },
             Case { R"({"preset_id": "0f"})", u"Default" },
             Case { R"({"name": 7})", u"Default" },
             Case { "null", u"Default" },
         })
    {
        SCOPED_TRACE (c.presetState);
        const auto document = std::string (R"({"non-params": {"preset_state": )") + c.presetState + R"(}, "params": {}, "version": 10000})";
        ASSERT_TRUE (instance.load (std::vector<char> (document.begin(), document.end())));
        EXPECT_EQ (programName(), c.name);
    }
    units->release();
}
