// Loads the VST2 module with a minimal host of our own (JUCE's VST2 hosting does not work with
// the FST header), checks its identity, renders blocks and restarts it as a host does.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pluginterfaces/vst2.x/fst.h>

#include "ContentScaleCases.h"
#include "HostNoteNames.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{
t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    if (opcode == audioMasterVersion)
        return kVstVersion;
    return 0;
}

using MainFunction = AEffect* (*) (audioMasterCallback);

constexpr t_fstInt32 fourCC (const char (&c)[5])
{
    return (t_fstInt32) (((unsigned) c[0] << 24) | ((unsigned) c[1] << 16) | ((unsigned) c[2] << 8) | (unsigned) c[3]);
}

std::string dispatchString (AEffect* effect, int opcode)
{
    std::array<char, 256> text {};
    effect->dispatcher (effect, opcode, 0, 0, text.data(), 0.0f);
    return text.data();
}

constexpr int vst2BlockSize = 256;

/** The VstEvents a host hands to effProcessEvents, with room for a whole kit. */
struct Vst2NoteEvents
{
    int numEvents = 0;
    VstIntPtr reserved = 0;
    std::array<VstEvent*, 18> events {};
};

/** Hands the note-ons (velocity 100, at the block's first sample) for the next block over. */
void sendVst2Notes (AEffect* effect, const std::vector<int>& notes)
{
    std::array<VstMidiEvent, 18> midi {};
    Vst2NoteEvents list;
    for (size_t i = 0; i < std::min (notes.size(), midi.size()); ++i)
    {
        midi[i].type = kVstMidiType;
        midi[i].byteSize = (int) sizeof (VstMidiEvent);
        midi[i].midiData[0] = (unsigned char) 0x90;
        midi[i].midiData[1] = (unsigned char) notes[i];
        midi[i].midiData[2] = (unsigned char) 100;
        list.events[i] = reinterpret_cast<VstEvent*> (&midi[i]);
        list.numEvents = (int) i + 1;
    }
    effect->dispatcher (effect, effProcessEvents, 0, 0, &list, 0.0f);
}

/** The main output (its two channels) of some blocks; the notes come with the first. */
std::vector<float> renderVst2Blocks (AEffect* effect, const std::vector<int>& notes, int blocks)
{
    std::vector<std::vector<float>> channels (34, std::vector<float> (vst2BlockSize, 1.0f));
    std::vector<float*> outputs;
    for (auto& channel : channels)
        outputs.push_back (channel.data());
    std::vector<float> rendered;
    for (int block = 0; block < blocks; ++block)
    {
        if (block == 0 && ! notes.empty())
            sendVst2Notes (effect, notes);
        effect->processReplacing (effect, nullptr, outputs.data(), vst2BlockSize);
        for (int ch = 0; ch < 2; ++ch)
            rendered.insert (rendered.end(), channels[(size_t) ch].begin(), channels[(size_t) ch].end());
    }
    return rendered;
}

float vst2PeakOf (const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const auto s : samples)
        peak = std::max (peak, std::abs (s));
    return peak;
}

/** An opened, resumed instance at 48 kHz and blocks of 256. */
AEffect* openVst2Instance (void* module)
{
    auto main = reinterpret_cast<MainFunction> (dlsym (module, "VSTPluginMain"));
    if (main == nullptr)
        return nullptr;
    AEffect* effect = main (reinterpret_cast<audioMasterCallback> (&hostCallback));
    if (effect == nullptr)
        return nullptr;
    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher (effect, effSetBlockSize, 0, vst2BlockSize, nullptr, 0.0f);
    effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    return effect;
}

void closeVst2Instance (AEffect* effect)
{
    effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
}

/** The module, loaded, and one instance opened in it as openVst2Instance leaves it; both closed at the end. */
struct Vst2Instance
{
    Vst2Instance()
        : module (dlopen (QUENZ_VST2_MODULE, RTLD_NOW | RTLD_LOCAL)),
          effect (module != nullptr ? openVst2Instance (module) : nullptr)
    {
    }

    ~Vst2Instance()
    {
        if (effect != nullptr)
            closeVst2Instance (effect);
        if (module != nullptr)
            dlclose (module);
    }

    Vst2Instance (const Vst2Instance&) = delete;
    Vst2Instance& operator= (const Vst2Instance&) = delete;

    void* module;
    AEffect* effect;
};

std::vector<int> vst2WholeKit()
{
    std::vector<int> notes;
    for (int note = 60; note <= 77; ++note)
        notes.push_back (note);
    return notes;
}
} // namespace

TEST (Vst2Host, LoadsAnInstrumentThatRendersSilence)
{
    void* module = dlopen (QUENZ_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    auto main = reinterpret_cast<MainFunction> (dlsym (module, "VSTPluginMain"));
    ASSERT_NE (main, nullptr);

    AEffect* effect = main (reinterpret_cast<audioMasterCallback> (&hostCallback));
    ASSERT_NE (effect, nullptr);
    EXPECT_EQ (effect->magic, kEffectMagic);
    EXPECT_EQ (effect->uniqueID, fourCC ("Qnz1"));
    EXPECT_EQ (effect->version, 0x10000);
    EXPECT_EQ (effect->numInputs, 0);
    // VST2 has no buses: the seventeen stereo outputs are 34 channels.
    ASSERT_EQ (effect->numOutputs, 34);
    EXPECT_NE (effect->flags & effFlagsIsSynth, 0);
    EXPECT_NE (effect->flags & effFlagsProgramChunks, 0);
    // Exactly our parameters, `bypass` last.
    EXPECT_EQ (effect->numParams, 1041);

    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    EXPECT_EQ (dispatchString (effect, effGetEffectName), "Quenz");
    std::array<char, 256> name {};
    effect->dispatcher (effect, effGetParamName, 1040, 0, name.data(), 0.0f);
    EXPECT_STREQ (name.data(), "bypass");
    EXPECT_EQ (dispatchString (effect, effGetVendorString), "VESK Audio");

    constexpr int blockSize = 256;
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher (effect, effSetBlockSize, 0, blockSize, nullptr, 0.0f);
    effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    std::vector<std::vector<float>> channels (34, std::vector<float> (blockSize, 1.0f));
    std::vector<float*> outputs;
    for (auto& channel : channels)
        outputs.push_back (channel.data());
    effect->processReplacing (effect, nullptr, outputs.data(), blockSize);
    for (const auto& channel : channels)
        for (const auto sample : channel)
            ASSERT_EQ (sample, 0.0f);

    effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    dlclose (module);
}

TEST (Vst2Host, SuspendAndResumeEndTheSoundAndTheNextNotesSoundAsInAFreshInstance)
{
    void* module = dlopen (QUENZ_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();

    // A fresh instance: a silent block, then the whole kit.
    AEffect* first = openVst2Instance (module);
    ASSERT_NE (first, nullptr);
    ASSERT_EQ (vst2PeakOf (renderVst2Blocks (first, {}, 1)), 0.0f);
    const auto fresh = renderVst2Blocks (first, vst2WholeKit(), 20);
    ASSERT_GT (vst2PeakOf (fresh), 0.1f);
    closeVst2Instance (first);

    AEffect* effect = openVst2Instance (module);
    ASSERT_NE (effect, nullptr);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE ("restart " + std::to_string (round + 1));
        ASSERT_GT (vst2PeakOf (renderVst2Blocks (effect, vst2WholeKit(), 10)), 0.1f);
        effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);

        // Exact silence until a new note, then the kit as a fresh instance plays it.
        EXPECT_EQ (vst2PeakOf (renderVst2Blocks (effect, {}, 1)), 0.0f);
        const auto played = renderVst2Blocks (effect, vst2WholeKit(), 20);
        EXPECT_GT (vst2PeakOf (played), 0.1f);
        EXPECT_TRUE (played.size() == fresh.size() && std::memcmp (played.data(), fresh.data(), fresh.size() * sizeof (float)) == 0)
            << "peak " << vst2PeakOf (played) << ", fresh " << vst2PeakOf (fresh);
    }
    closeVst2Instance (effect);
    dlclose (module);
}

TEST (Vst2Host, SkipsASysExEventWithoutData)
{
    const Vst2Instance instance;
    ASSERT_NE (instance.effect, nullptr) << dlerror();
    AEffect* effect = instance.effect;

    // No list at all, then a sysex event without a dump (no bytes, a null pointer) ahead of a note.
    effect->dispatcher (effect, effProcessEvents, 0, 0, nullptr, 0.0f);
    VstMidiSysexEvent empty {};
    empty.type = kVstSysExType;
    empty.byteSize = (int) sizeof (VstMidiSysexEvent);
    VstMidiEvent note {};
    note.type = kVstMidiType;
    note.byteSize = (int) sizeof (VstMidiEvent);
    note.midiData[0] = 0x90;
    note.midiData[1] = 60;
    note.midiData[2] = 100;
    Vst2NoteEvents list;
    list.events[0] = reinterpret_cast<VstEvent*> (&empty);
    list.events[1] = reinterpret_cast<VstEvent*> (&note);
    list.numEvents = 2;
    effect->dispatcher (effect, effProcessEvents, 0, 0, &list, 0.0f);

    EXPECT_GT (vst2PeakOf (renderVst2Blocks (effect, {}, 20)), 0.1f);
}

TEST (Vst2Host, NamesTheNotesOfEachVoiceForTheHostsPianoRoll)
{
    const Vst2Instance instance;
    ASSERT_NE (instance.effect, nullptr) << dlerror();
    AEffect* effect = instance.effect;

    // effGetMidiKeyName (66; FST knows it by number only), index the MIDI channel: the host's
    // record of a program and a key, into which the name goes.
    constexpr int getMidiKeyName = 66;
    struct MidiKeyName
    {
        t_fstInt32 thisProgramIndex;
        t_fstInt32 thisKeyNumber;
        char keyName[64];
        t_fstInt32 reserved;
        t_fstInt32 flags;
    };
    for (const auto channel : { 0, 9 })
    {
        SCOPED_TRACE ("channel " + std::to_string (channel + 1));
        quenz::test::expectVoiceNoteNames ([&] (int note) -> std::optional<std::string> {
            MidiKeyName key {};
            key.thisKeyNumber = note;
            if (effect->dispatcher (effect, getMidiKeyName, channel, 0, &key, 0.0f) == 0)
                return std::nullopt;
            return std::string (key.keyName);
        });
    }
}

TEST (Vst2Host, AHostsContentScaleKeepsTheEditorWithinTheLargestScale)
{
    const Vst2Instance instance;
    ASSERT_NE (instance.effect, nullptr) << dlerror();
    AEffect* effect = instance.effect;

    const auto editorSize = [&] {
        ERect* rect = nullptr;
        effect->dispatcher (effect, effEditGetRect, 0, 0, &rect, 0.0f);
        return rect != nullptr ? std::pair (rect->right - rect->left, rect->bottom - rect->top) : std::pair (0, 0);
    };
    // editor_size 0.633 of 1822 × 1098.
    EXPECT_EQ (editorSize(), std::pair (1153, 695));

    // The content scale as hosts such as REAPER and Bitwig send it (effVendorSpecific 'PreS' 'AeCs').
    for (const auto& c : quenz::test::contentScaleCases)
    {
        SCOPED_TRACE (c.scale);
        effect->dispatcher (effect, effVendorSpecific, fourCC ("PreS"), fourCC ("AeCs"), nullptr, c.scale);
        EXPECT_EQ (editorSize(), std::pair (c.width, c.height));
    }
}

TEST (Vst2Host, NonFiniteParameterValuesLeaveEveryParameterAsItWas)
{
    void* module = dlopen (QUENZ_VST2_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (module, nullptr) << dlerror();
    AEffect* effect = openVst2Instance (module);
    ASSERT_NE (effect, nullptr);

    // Every parameter away from its default first (a switch on, a choice past its middle), so
    // that neither end of a range can pass for the value it had.
    for (int index = 0; index < effect->numParams; ++index)
        effect->setParameter (effect, index, 0.6f);
    std::vector<float> before;
    for (int index = 0; index < effect->numParams; ++index)
        before.push_back (effect->getParameter (effect, index));

    // Every parameter, whatever its kind: continuous, choice, switch.
    for (const auto sent : { INFINITY, std::nanf (""), -INFINITY })
        for (int index = 0; index < effect->numParams; ++index)
            effect->setParameter (effect, index, sent);

    for (int index = 0; index < effect->numParams; ++index)
        EXPECT_EQ (effect->getParameter (effect, index), before[(size_t) index]) << "parameter " << index;
    closeVst2Instance (effect);
    dlclose (module);
}
