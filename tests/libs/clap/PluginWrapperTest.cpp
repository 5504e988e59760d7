// The CLAP wrapper around a small processor of its own: how host events become MIDI and
// parameter values, what goes back to the host, the state streams, and failures.
#include <clap/wrapper/PluginEntry.h>
#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/FloatParameter.h>

#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "support/ClapTestHost.h"
#include "support/TestProcessor.h"

#include <array>
#include <stdexcept>

namespace
{
using namespace quenz::test::clap;
using qlib::clap::fnv1a32;

/**
 * Main: left the note number, right the velocity of each MIDI message at its frame. Aux: left
 * the level with its modulation, right the play head's tempo (-1 without a position).
 * Its state is the text "probe:" and the level; anything else is refused (defaults).
 */
class Probe final : public quenz::test::TestProcessor, public qlib::clap::clap_juce_audio_processor_capabilities
{
public:
    // Main is enabled by default and Aux is not. The parameters are added in the order level,
    // mode, bypass, which is the host order the tests check.
    Probe()
        : quenz::test::TestProcessor (BusesProperties()
                                          .withOutput ("Main", juce::AudioChannelSet::stereo(), true)
                                          .withOutput ("Aux", juce::AudioChannelSet::stereo(), false))
    {
        // Plain range 0 to 10 with default 2. The host sees it normalised, so its default reads as
        // 0.2 and host value 0.5 means level 5.0.
        addParameter (level = new qlib::params::FloatParameter (
                          { "level", 1 }, "Level", { 0.0f, 10.0f }, 2.0f, [] (float v) { return juce::String (v, 2); }, [] (const juce::String& t) { return t.getFloatValue(); }));
        // Three choices with default index 1. The host sees a stepped range of 0 to 2.
        addParameter (mode = new qlib::params::ChoiceParameter ({ "mode", 1 }, "Mode", { "soft", "medium", "hard" }, 1));
        // Returned by getBypassParameter, so the host sees the bypass flag on this parameter.
        addParameter (bypass = new qlib::params::BoolParameter ({ "bypass", 1 }, "Bypass"));
        // Reserved so that recording up to 64 messages per block does not allocate while the
        // allocation guard watches.
        messages.reserve (64);
    }

    const juce::String getName() const override { return "probe"; }
    void prepareToPlay (double, int) override { prepared = true; }
    double getTailLengthSeconds() const override { return 0.5; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }

    // Writes "probe:" followed by level with three decimals, so 3.5 is saved as "probe:3.500".
    void getStateInformation (juce::MemoryBlock& data) override
    {
        data.append ("probe:", 6);
        appendLevel (data);
    }
    void setStateInformation (const void* data, int size) override
    {
        // getFloatValue reads the leading number, so "probe:6" followed by the VST3 trailer still
        // gives 6.
        const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), size);
        // Any text without the prefix, including an empty one, is refused, and level falls back to
        // its default of 2.0.
        accepted = text.startsWith ("probe:");
        level->setPlainValueExact (accepted ? text.substring (6).getFloatValue() : level->getDefaultPlainValue());
    }
    bool wasLastStateAccepted() const noexcept override { return accepted; }

    bool supportsPresetLoad() const noexcept override { return true; }
    bool presetLoadFromLocation (std::uint32_t kind, const char* location, const char*) noexcept override
    {
        // Only a file location named exactly "good" loads; everything else returns false.
        return kind == CLAP_PRESET_DISCOVERY_LOCATION_FILE && location != nullptr && std::string_view (location) == "good";
    }

    // Each MIDI message is recorded and also drawn at its frame, so a test can check both the
    // bytes and their timing. Channels 2 and 3 exist only because the wrapper enables the Aux bus.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        if (throwInProcess)
            throw std::runtime_error ("probe failure");
        buffer.clear();
        for (const auto metadata : midi)
        {
            const auto* bytes = metadata.data;
            // A message shorter than three bytes records 0 as its second data byte.
            messages.push_back ({ metadata.samplePosition, bytes[0], bytes[1], metadata.numBytes > 2 ? bytes[2] : (std::uint8_t) 0 });
            buffer.setSample (0, metadata.samplePosition, bytes[1]);
            buffer.setSample (1, metadata.samplePosition, metadata.numBytes > 2 ? bytes[2] : 0);
        }
        // Gives -1 when there is no play head, no position or no tempo.
        const auto position = getPlayHead() != nullptr ? getPlayHead()->getPosition() : juce::nullopt;
        const auto bpm = position.hasValue() && position->getBpm().hasValue() ? (float) *position->getBpm() : -1.0f;
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            // getCurrentValue includes modulation, unlike get(), so this channel shows what was
            // heard.
            buffer.setSample (2, i, level->getCurrentValue());
            buffer.setSample (3, i, bpm);
        }
    }
    using juce::AudioProcessor::processBlock;

    struct Message
    {
        int frame;
        std::uint8_t status, data1, data2;
        // The defaulted comparison lets a whole recorded vector be checked against an expected
        // one.
        bool operator== (const Message&) const = default;
    };

    qlib::params::FloatParameter* level;
    qlib::params::ChoiceParameter* mode;
    qlib::params::BoolParameter* bypass;
    std::vector<Message> messages;
    bool prepared = false;
    bool accepted = true;
    bool throwInProcess = false;

private:
    // Three decimals, appended as raw UTF-8 without a terminator.
    void appendLevel (juce::MemoryBlock& data) const
    {
        const auto text = juce::String (level->get(), 3);
        data.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }
};

constexpr qlib::clap::clap_plugin_descriptor descriptor { qlib::clap::CLAP_VERSION, "test.probe", "Probe", "VESK Audio", "", "", "", "1.0.0", "", nullptr };

/** One wrapped Probe, activated at 48 kHz for blocks of up to 64 frames, with its buffers. */
struct Rig
{
    // Creates and inits the wrapper, then reaches the Probe inside it so tests can read what the
    // processor saw. With activate set, it activates at 48 kHz for blocks of 1 to 64 frames.
    explicit Rig (bool activate = true)
    {
        plugin = qlib::clap::PluginWrapper::create (host.get(), definition);
        if (plugin == nullptr || ! plugin->init (plugin))
            throw std::runtime_error ("no instance");
        probe = dynamic_cast<Probe*> (&static_cast<qlib::clap::PluginWrapper*> (plugin->plugin_data)->getProcessor());
        params = static_cast<const clap_plugin_params*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        state = static_cast<const clap_plugin_state*> (plugin->get_extension (plugin, CLAP_EXT_STATE));
        if (activate && ! plugin->activate (plugin, 48000.0, 1, 64))
            throw std::runtime_error ("not activated");
        // Port 0 writes into channels 0 and 1, and port 1 into channels 2 and 3. Each port has two
        // 32-bit channels, no latency and no constant mask.
        for (std::size_t port = 0; port < 2; ++port)
        {
            pointers[port] = { channels[2 * port].data(), channels[2 * port + 1].data() };
            outputs[port] = { pointers[port].data(), nullptr, 2, 0, 0 };
        }
    }

    ~Rig()
    {
        // Deactivation is called whether or not the Rig was activated.
        plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }

    // The process struct is filled again for each call, using the rig's input and output event
    // lists and both output ports.
    qlib::clap::clap_process_status run (std::uint32_t frames, const clap_event_transport* transport = nullptr)
    {
        // A steady time of -1 tells the plug-in that no steady time is available.
        process.steady_time = -1;
        process.frames_count = frames;
        process.transport = transport;
        process.audio_outputs = outputs.data();
        process.audio_outputs_count = 2;
        process.in_events = events.get();
        process.out_events = out.get();
        return plugin->process (plugin, &process);
    }

    // Parameter ids are the 32-bit FNV-1a hash of the identifier, as the parameter test confirms.
    clap_id idOf (const char* identifier) const { return fnv1a32 (identifier); }
    double valueOf (const char* identifier) const
    {
        // The -1 stays if get_value does not write a value.
        double value = -1.0;
        params->get_value (plugin, idOf (identifier), &value);
        return value;
    }

    qlib::clap::PluginDefinition definition { &descriptor, [] { return std::make_unique<Probe>(); }, false };
    TestHost host;
    const clap_plugin* plugin = nullptr;
    Probe* probe = nullptr;
    const clap_plugin_params* params = nullptr;
    const clap_plugin_state* state = nullptr;
    EventList events;
    OutputList out;
    // 64 frames per channel, which matches the largest block the rig activates for.
    std::array<std::array<float, 64>, 4> channels {};
    std::array<std::array<float*, 2>, 2> pointers {};
    std::array<clap_audio_buffer, 2> outputs {};
    clap_process process {};
};

using Message = Probe::Message;

TEST (ClapWrapper, NoteEventsBecomeMidiAtTheirFrames)
{
    struct Case
    {
        const char* what;
        std::function<void (EventList&)> add;
        std::vector<Message> expected;
    };
    // Each of these events is ignored for one reason only: a foreign namespace or a port other
    // than 0.
    auto foreign = noteEvent (CLAP_EVENT_NOTE_ON, 3, 60, 1.0);
    foreign.header.space_id = 7;
    auto otherPort = noteEvent (CLAP_EVENT_NOTE_ON, 3, 60, 1.0);
    otherPort.port_index = 1;

    // Velocity 1.0 maps to 127, and 0.5 maps to 63.5, rounded to 64. A note-on with velocity 0 is
    // sent as 1, so it is not read as a note-off. Channel -1 becomes channel 0. A frame past the
    // end is clamped to the last frame (15 of 16). Keys outside 0 to 127, system messages and
    // chokes are dropped.
    const std::vector<Case> cases {
        { "full velocity", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_ON, 5, 60, 1.0)); }, { { 5, 0x90, 60, 127 } } },
        { "velocity rounds", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 36, 0.5)); }, { { 0, 0x90, 36, 64 } } },
        { "a silent note-on still sounds", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 36, 0.0)); }, { { 0, 0x90, 36, 1 } } },
        { "note-off keeps velocity 0", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_OFF, 9, 40, 0.0)); }, { { 9, 0x80, 40, 0 } } },
        { "channel", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_ON, 1, 50, 1.0, 3)); }, { { 1, 0x93, 50, 127 } } },
        { "wildcard channel", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_ON, 1, 50, 1.0, -1)); }, { { 1, 0x90, 50, 127 } } },
        { "midi dialect", [] (EventList& e) { e.add (midiEvent (7, 0x91, 61, 99)); }, { { 7, 0x91, 61, 99 } } },
        { "frame past the block", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_ON, 500, 60, 1.0)); }, { { 15, 0x90, 60, 127 } } },
        { "key out of range", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 128, 1.0)); }, {} },
        { "wildcard key", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, -1, 1.0)); }, {} },
        { "foreign namespace", [&] (EventList& e) { e.add (foreign); }, {} },
        { "another port", [&] (EventList& e) { e.add (otherPort); }, {} },
        { "system message", [] (EventList& e) { e.add (midiEvent (0, 0xf8, 0, 0)); }, {} },
        { "choke", [] (EventList& e) { e.add (noteEvent (CLAP_EVENT_NOTE_CHOKE, 0, 60, 1.0)); }, {} },
    };

    // A fresh Rig per case keeps recorded messages and queued events from leaking between cases.
    for (const auto& c : cases)
    {
        Rig rig;
        c.add (rig.events);
        ASSERT_EQ (rig.run (16), CLAP_PROCESS_CONTINUE) << c.what;
        EXPECT_EQ (rig.probe->messages, c.expected) << c.what;
    }
}

TEST (ClapWrapper, ParametersKeepTheirOrderWithHashedIdsAndKinds)
{
    // Not activated: parameter information must be available before activation.
    Rig rig { false };
    ASSERT_EQ (rig.params->count (rig.plugin), 3u);

    struct Expected
    {
        const char* identifier;
        const char* name;
        std::uint32_t flags;
        double max, defaultValue;
    };
    // Continuous parameters are normalised to 0 to 1. Stepped ones keep their step range, so mode
    // runs from 0 to 2.
    const Expected expected[] {
        { "level", "Level", CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_MODULATABLE, 1.0, 0.2 },
        { "mode", "Mode", CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM, 2.0, 1.0 },
        { "bypass", "Bypass", CLAP_PARAM_IS_AUTOMATABLE | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_BYPASS, 1.0, 0.0 },
    };
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (rig.params->get_info (rig.plugin, i, &info));
        EXPECT_EQ (info.id, fnv1a32 (expected[i].identifier));
        EXPECT_STREQ (info.name, expected[i].name);
        EXPECT_EQ (info.flags, expected[i].flags) << expected[i].identifier;
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_EQ (info.max_value, expected[i].max);
        EXPECT_NEAR (info.default_value, expected[i].defaultValue, 1e-6);
    }
    clap_param_info info {};
    // An index past the count of 3 fails.
    EXPECT_FALSE (rig.params->get_info (rig.plugin, 3, &info));

    // FNV-1a's published check values.
    EXPECT_EQ (fnv1a32 (""), 0x811c9dc5u);
    EXPECT_EQ (fnv1a32 ("a"), 0xe40c292cu);
    EXPECT_EQ (fnv1a32 ("foobar"), 0xbf9cf968u);

    // Stepped values are whole numbers; texts go both ways.
    char text[64] {};
    // Stepped host values are step numbers: 2.0 is the third choice, and the text "soft" gives 0.
    ASSERT_TRUE (rig.params->value_to_text (rig.plugin, rig.idOf ("mode"), 2.0, text, sizeof (text)));
    EXPECT_STREQ (text, "hard");
    double value = -1.0;
    ASSERT_TRUE (rig.params->text_to_value (rig.plugin, rig.idOf ("mode"), "soft", &value));
    EXPECT_EQ (value, 0.0);
    // An id no parameter hashes to is refused.
    EXPECT_FALSE (rig.params->value_to_text (rig.plugin, 12345u, 0.0, text, sizeof (text)));
}

TEST (ClapWrapper, HostValuesAndModulationApplyWithoutEcho)
{
    Rig rig;
    // 0.5 sets level to 5.0 and 2.0 sets mode to index 2. The modulation of 0.25 adds to the
    // normalised value, so the heard level is (0.5 + 0.25) × 10 = 7.5.
    rig.events.add (valueEvent (rig.idOf ("level"), 0.5));
    rig.events.add (valueEvent (rig.idOf ("mode"), 2.0));
    rig.events.add (modulationEvent (rig.idOf ("level"), 0.25));
    ASSERT_EQ (rig.run (8), CLAP_PROCESS_CONTINUE);

    EXPECT_EQ (rig.probe->level->get(), 5.0f);
    EXPECT_EQ (rig.probe->mode->getIndex(), 2);
    // The modulation is heard, not seen: the host's value stays.
    EXPECT_EQ (rig.channels[2][0], 7.5f);
    EXPECT_EQ (rig.valueOf ("level"), 0.5);
    // Values that came from the host produce no output events and no flush request.
    EXPECT_TRUE (rig.out.events().empty());
    EXPECT_FALSE (rig.host.flushRequested);

    // The same through flush, with the plug-in inactive.
    rig.events.clear();
    rig.events.add (valueEvent (rig.idOf ("level"), 0.1));
    // Applied while inactive. Host value 0.1 becomes level 1.0.
    rig.plugin->deactivate (rig.plugin);
    rig.params->flush (rig.plugin, rig.events.get(), rig.out.get());
    EXPECT_EQ (rig.probe->level->get(), 1.0f);
    EXPECT_TRUE (rig.out.events().empty());
}

TEST (ClapWrapper, EditorGesturesReachTheHostInOrder)
{
    Rig rig;
    const auto id = rig.idOf ("level");
    // An editor change made inside a gesture must reach the host as begin, value and end, with the
    // value normalised (0.75).
    const auto gesture = [&] {
        rig.probe->level->beginChangeGesture();
        rig.probe->level->setValueNotifyingHost (0.75f);
        rig.probe->level->endChangeGesture();
    };
    const std::vector<OutputList::Event> expected {
        { CLAP_EVENT_PARAM_GESTURE_BEGIN, id, 0.0 },
        { CLAP_EVENT_PARAM_VALUE, id, 0.75 },
        { CLAP_EVENT_PARAM_GESTURE_END, id, 0.0 },
    };
    // Compares only type, parameter and value, so timing and other fields do not matter.
    const auto same = [] (const std::vector<OutputList::Event>& a, const std::vector<OutputList::Event>& b) {
        return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const auto& x, const auto& y) {
            return x.type == y.type && x.param == y.param && x.value == y.value;
        });
    };

    // Not processing: the host is asked for a flush, which carries them.
    gesture();
    // While not processing, the wrapper asks the host for a flush. A flush with no input events
    // then delivers the three queued events.
    EXPECT_TRUE (rig.host.flushRequested);
    rig.params->flush (rig.plugin, nullptr, rig.out.get());
    EXPECT_TRUE (same (rig.out.events(), expected));

    // Processing: the next block carries them.
    rig.out.clear();
    rig.host.flushRequested = false;
    // After start_processing, gestures are held for the next process call instead of asking for a
    // flush.
    ASSERT_TRUE (rig.plugin->start_processing (rig.plugin));
    gesture();
    EXPECT_FALSE (rig.host.flushRequested);
    ASSERT_EQ (rig.run (4), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (same (rig.out.events(), expected));
}

TEST (ClapWrapper, PlayHeadFollowsTheBlocksTransport)
{
    Rig rig;
    // Tempo 133 at beat 6.5 with the bar starting at 4.0, played.
    const auto transport = transportAt (133.0, 6.5, 4.0);
    ASSERT_EQ (rig.run (4, &transport), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (rig.channels[3][0], 133.0f);
    // A block without transport must show no position, not the previous block's tempo.
    ASSERT_EQ (rig.run (4), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (rig.channels[3][0], -1.0f);

    // The conversion is also checked directly, including the play flag for a stopped transport.
    const auto position = qlib::clap::TransportPlayHead::positionOf (transport);
    EXPECT_EQ (*position.getPpqPosition(), 6.5);
    EXPECT_EQ (*position.getPpqPositionOfLastBarStart(), 4.0);
    EXPECT_TRUE (position.getIsPlaying());
    EXPECT_FALSE (qlib::clap::TransportPlayHead::positionOf (transportAt (120.0, 0.0, 0.0, false)).getIsPlaying());
}

TEST (ClapWrapper, RendersEveryPortWithoutAllocatingAndRefusesOversizedBlocks)
{
    Rig rig;
    // Filled with 9.0 so any sample the wrapper fails to write shows up.
    for (auto& channel : rig.channels)
        channel.fill (9.0f);
    rig.events.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 60, 1.0));
    {
        const quenz::test::AllocationGuard guard;
        // Blocks of 1, 17 and the maximum 64 frames must all run without allocating.
        for (const std::uint32_t frames : { 1u, 17u, 64u })
            ASSERT_EQ (rig.run (frames), CLAP_PROCESS_CONTINUE);
    }
    EXPECT_EQ (rig.channels[0][0], 60.0f);
    // Cleared by the processor, so the earlier 9.0 is gone.
    EXPECT_EQ (rig.channels[1][1], 0.0f);
    EXPECT_EQ (rig.channels[2][63], 2.0f); // the aux port, enabled although the processor's default is off
    // 65 frames exceeds the activated maximum of 64, so the block is refused.
    EXPECT_EQ (rig.run (65), CLAP_PROCESS_ERROR);
}

TEST (ClapWrapper, StateStreamsToleratePartialTransfersAndReportRefusals)
{
    Rig rig;
    // A non-default level makes the saved text and every later load observable.
    rig.probe->level->setPlainValueExact (3.5f);
    OutputStream saved { 1 }; // one byte a call
    // The output stream takes one byte per write, so save has to loop.
    ASSERT_TRUE (rig.state->save (rig.plugin, saved.get()));
    EXPECT_EQ (std::string (saved.bytes.begin(), saved.bytes.end()), "probe:3.500");

    struct Case
    {
        const char* what;
        std::string bytes;
        std::size_t perCall;
        bool failAtEnd;
        bool loads;
        float level;
    };
    // The VST3 wrapper's trailer: 8 zero bytes, no private data, its size 0, the magic text.
    const auto trailer = std::string (16, '\0') + "JUCEPrivateData";
    // "stream error" keeps level at 3.5 and gets no rescan, because the processor state is left
    // untouched. Refused or empty text still reaches the processor, which falls back to the
    // default 2.0, and the host gets a rescan.
    const std::vector<Case> cases {
        { "one byte a call", "probe:7", 1, false, true, 7.0f },
        { "the VST3 wrapper's form", "probe:6" + trailer, 5, false, true, 6.0f },
        { "refused", "junk", 4096, false, false, 2.0f },
        { "empty", "", 4096, false, false, 2.0f },
        { "stream error", "probe:8", 3, true, false, 3.5f },
    };
    for (const auto& c : cases)
    {
        rig.probe->level->setPlainValueExact (3.5f); // as an editor would: reported to the host
        rig.host.rescans.clear();
        rig.host.flushRequested = false;
        InputStream in { std::vector<char> (c.bytes.begin(), c.bytes.end()), c.perCall };
        in.failAtEnd = c.failAtEnd;
        EXPECT_EQ (rig.state->load (rig.plugin, in.get()), c.loads) << c.what;
        EXPECT_EQ (rig.probe->level->get(), c.level) << c.what;
        // Values the load changed are rescanned, not echoed.
        EXPECT_EQ (rig.host.rescans, c.failAtEnd ? std::vector<std::uint32_t> {} : std::vector<std::uint32_t> { CLAP_PARAM_RESCAN_VALUES }) << c.what;
        EXPECT_FALSE (rig.host.flushRequested) << c.what;
    }

    // A stream that fails every write makes save return false.
    OutputStream broken;
    broken.fail = true;
    EXPECT_FALSE (rig.state->save (rig.plugin, broken.get()));
}

TEST (ClapWrapper, PresetLoadTellsTheHostUnderEitherId)
{
    for (const auto* id : { CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT })
    {
        Rig rig { false };
        // The preset-load id is chosen after construction, so init is called again to pick it up.
        rig.host.presetLoadId = id;
        ASSERT_TRUE (rig.plugin->init (rig.plugin)); // asks the host again
        const auto* presetLoad = static_cast<const clap_plugin_preset_load*> (rig.plugin->get_extension (rig.plugin, id));
        ASSERT_NE (presetLoad, nullptr) << id;
        EXPECT_TRUE (presetLoad->from_location (rig.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "good", nullptr));
        EXPECT_FALSE (presetLoad->from_location (rig.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, "bad", nullptr));
        // Both the success and the refusal are reported, in call order.
        ASSERT_EQ (rig.host.presetReports.size(), 2u);
        EXPECT_TRUE (rig.host.presetReports[0].loaded);
        EXPECT_FALSE (rig.host.presetReports[1].loaded);
        EXPECT_EQ (rig.host.presetReports[1].location, "bad");
    }
}

TEST (ClapWrapper, FailuresStayInsideThePlugin)
{
    // A processor that cannot be made gives no instance.
    const qlib::clap::PluginDefinition failing { &descriptor, []() -> std::unique_ptr<juce::AudioProcessor> { throw std::runtime_error ("no"); }, false };
    TestHost host;
    EXPECT_EQ (qlib::clap::PluginWrapper::create (host.get(), failing), nullptr);

    // One that throws on the audio thread fails the block; the log follows on the main thread.
    Rig rig;
    rig.probe->throwInProcess = true;
    // An exception on the audio thread turns into an error status for the block. The log line
    // waits for the main-thread callback the wrapper requests.
    EXPECT_EQ (rig.run (8), CLAP_PROCESS_ERROR);
    EXPECT_TRUE (rig.host.callbackRequested);
    EXPECT_TRUE (rig.host.logLines.empty());
    rig.plugin->on_main_thread (rig.plugin);
    ASSERT_EQ (rig.host.logLines.size(), 1u);
    // Exactly one line is logged, and it mentions "process".
    EXPECT_NE (rig.host.logLines[0].find ("process"), std::string::npos);

    // Activating twice is refused.
    EXPECT_FALSE (rig.plugin->activate (rig.plugin, 48000.0, 1, 64));
}

TEST (ClapWrapper, ModuleCountsInitsAndAnswersOnlyItsFactories)
{
    qlib::clap::PluginDefinition definition { &descriptor, [] { return std::make_unique<Probe>(); }, false };
    // The extra lookup answers factory ids the module does not know itself; here only "other"
    // resolves.
    qlib::clap::SinglePluginModule module { definition, [] (const char* id) -> const void* {
                                               return std::string_view (id) == "other" ? &descriptor : nullptr;
                                           } };
    // Before init, no factory is handed out.
    EXPECT_EQ (module.getFactory (CLAP_PLUGIN_FACTORY_ID), nullptr);
    ASSERT_TRUE (module.init ("/path"));
    // Two inits followed by one deinit leave the module initialised, so the factory is available.
    ASSERT_TRUE (module.init ("/path"));
    module.deinit();
    const auto* factory = static_cast<const clap_plugin_factory*> (module.getFactory (CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE (factory, nullptr);
    EXPECT_EQ (module.getFactory ("other"), &descriptor);
    EXPECT_EQ (module.getFactory ("clap.unknown"), nullptr);

    // One plugin only: index 1 and the id "test.other" both give null.
    EXPECT_EQ (factory->get_plugin_count (factory), 1u);
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 0), &descriptor);
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);
    TestHost host;
    EXPECT_EQ (factory->create_plugin (factory, host.get(), "test.other"), nullptr);
    const auto* plugin = factory->create_plugin (factory, host.get(), "test.probe");
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->desc, &descriptor);
    plugin->destroy (plugin);

    // This second deinit balances the second init, so the factory is gone afterwards.
    module.deinit();
    EXPECT_EQ (module.getFactory (CLAP_PLUGIN_FACTORY_ID), nullptr);
}
} // namespace
