/*
 * Tests that a State keeps its parameters and its saved non-parameter values across a save and a
 * load, and how it handles damaged input. The save, text and utf8Block helpers convert between a
 * State, its saved bytes and the document text. changeEverything moves values away from their
 * defaults with a seeded generator, so a load can be told apart from a reset. parameterValues,
 * expectSameNonParameters and expectDefaults then compare two instances. The tests cover the saved
 * format, exact round trips, UTF-8 input, malformed documents, single bad or unknown members, null
 * parameters, load timing across threads, version migration and the shared global state.
 */
#include "libs/state/StateTestSupport.h"

#include <state/State.h>
#include <state/TextCodec.h>

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <thread>

namespace
{
using namespace quenz::state;
using namespace qlib::state::test;
using nlohmann::json;

// Serializes into a fresh block, so each call returns only the bytes of this one save.
juce::MemoryBlock save (const State& state)
{
    juce::MemoryBlock block;
    state.serialize (block);
    return block;
}

// Decodes the saved bytes into a UTF-8 string, so tests can search the document or parse it with
// nlohmann::json.
std::string text (const juce::MemoryBlock& block) { return qlib::state::text::decodeToUtf8 (block.getData(), block.getSize()); }

// Copies the string's bytes unchanged with no byte order mark, so a test can hand plain UTF-8 text
// to deserialize.
juce::MemoryBlock utf8Block (const std::string& s) { return { s.data(), s.size() }; }

/** Every parameter, as the host sees it, and every saved value get a value other than its default. */
void changeEverything (State& state, unsigned seed)
{
    // A fixed seed makes every run draw the same values. Each test passes its own seed, so
    // different tests use different states.
    std::mt19937 random { seed };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    state.params.doForAllParameters ([&] (juce::AudioProcessorParameter& parameter, std::size_t) {
        // The host-facing setter takes a normalised 0 to 1 value, so every draw is legal whatever
        // the parameter's plain range.
        parameter.setValueNotifyingHost (unit (random));
    });

    auto& extra = state.nonParams;
    extra.editor_size = static_cast<double> (1500.0f / 1822.0f);
    extra.edit_voice = quenz::Voice::Conga_High;
    extra.voice_pitch_states = 0x20005u;
    // The non-ASCII characters and the nested null check that arbitrary JSON and non-ASCII text
    // survive encoding and decoding.
    extra.preset_state = json::parse (R"({"preset_id": "ab-12", "name": "Snäre 𝄞", "state": {"x": [1, 2.5, null]}})");
    extra.preset_packs_state = json::parse (R"({"Factory": {"hidden": true}})");
    extra.preset_dirty_state = true;
    // The names are edited on a local copy and then assigned back as a whole.
    auto names = extra.voice_preset_states.get();
    names[3] = "Crunchy € snare";
    names[17] = "𝄞 crash";
    extra.voice_preset_states = names;
}

/** Parameter values as the plug-in reads them: plain floats, choice indices, switches. */
std::vector<std::pair<std::string, float>> parameterValues (const State& state)
{
    std::vector<std::pair<std::string, float>> values;
    // The generic lambda is instantiated for each concrete parameter type, and if constexpr picks
    // how that type reads. Any type that is neither float nor choice falls to the switch branch.
    state.params.doForAllParameters ([&] (auto& parameter, std::size_t) {
        using P = std::remove_reference_t<decltype (parameter)>;
        float value = 0.0f;
        if constexpr (std::is_same_v<P, qlib::params::FloatParameter>)
            value = parameter.get();
        else if constexpr (std::is_same_v<P, qlib::params::ChoiceParameter>)
            value = (float) parameter.getIndex();
        else
            value = parameter.get() ? 1.0f : 0.0f;
        values.emplace_back (parameter.paramID.toStdString(), value);
    });
    return values;
}

void expectSameNonParameters (const State& a, const State& b)
{
    // The seven values compared here match the seven members the saved "non-params" object is
    // expected to hold.
    EXPECT_EQ (a.nonParams.editor_size.get(), b.nonParams.editor_size.get());
    EXPECT_EQ (a.nonParams.edit_voice.get(), b.nonParams.edit_voice.get());
    EXPECT_EQ (a.nonParams.voice_pitch_states.get(), b.nonParams.voice_pitch_states.get());
    EXPECT_EQ (a.nonParams.preset_state.get(), b.nonParams.preset_state.get());
    EXPECT_EQ (a.nonParams.preset_packs_state.get(), b.nonParams.preset_packs_state.get());
    EXPECT_EQ (a.nonParams.preset_dirty_state.get(), b.nonParams.preset_dirty_state.get());
    EXPECT_EQ (a.nonParams.voice_preset_states.get(), b.nonParams.voice_preset_states.get());
}

void expectSameValues (const State& a, const State& b)
{
    EXPECT_EQ (parameterValues (a), parameterValues (b));
    expectSameNonParameters (a, b);
}

/**
 * Every parameter at its default: float parameters at exactly their plain default (made legal
 * for the range).
 */
void expectDefaults (const State& defaults, const State& state)
{
    state.params.doForAllParameters ([&] (auto& parameter, std::size_t) {
        using P = std::remove_reference_t<decltype (parameter)>;
        // Choices compare their index with the rounded plain value of the normalised default.
        // Switches count as on when the normalised default is at least 0.5.
        if constexpr (std::is_same_v<P, qlib::params::FloatParameter>)
            EXPECT_EQ (parameter.get(), storedFor (parameter, parameter.getDefaultPlainValue())) << parameter.paramID;
        else if constexpr (std::is_same_v<P, qlib::params::ChoiceParameter>)
            EXPECT_EQ (parameter.getIndex(), juce::roundToInt (parameter.convertFrom0to1 (static_cast<const juce::AudioProcessorParameter&> (parameter).getDefaultValue())))
                << parameter.paramID;
        else
            EXPECT_EQ (parameter.get(), static_cast<const juce::AudioProcessorParameter&> (parameter).getDefaultValue() >= 0.5f) << parameter.paramID;
    });
    // Non-parameter defaults are taken from a freshly built instance rather than spelled out here.
    expectSameNonParameters (defaults, state);
}

TEST (State, AFreshInstanceWritesItsDefaults)
{
    TestProcessor processor;
    const State state { processor };
    // Nothing has been loaded yet, so the reported version is the empty one.
    EXPECT_EQ (state.getLoadedVersion(), qlib::core::Version {});
    EXPECT_EQ (processor.getParameters().size(), state.params.count());
    EXPECT_NE (state.global_state, nullptr);

    const auto block = save (state);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // The document starts with 0xff then 0xfe, the UTF-16 little-endian byte order mark. Only the
    // text behind it is UTF-8-decoded by text().
    ASSERT_GE (block.getSize(), 2u);
    EXPECT_EQ (bytes[0], 0xff);
    EXPECT_EQ (bytes[1], 0xfe);

    const auto document = text (block);
    // rfind with position 0 acts as a starts-with check, fixing the key order and the first two
    // values of a fresh instance.
    EXPECT_EQ (document.rfind (R"({"non-params":{"edit_voice":0,"editor_size":0.6330000162124634,)", 0), 0u) << document;
    EXPECT_TRUE (document.ends_with (R"(,"version":10000})")) << document;
    EXPECT_NE (document.find (R"("voice_preset_states":["init","init","init","init","init","init","init","init","init","init","init","init","init","init","init","init","init","init"])"),
               std::string::npos);
    // export_with_fx is never written to the document.
    EXPECT_EQ (document.find ("export_with_fx"), std::string::npos);
    // No space anywhere means the document is written in compact form.
    EXPECT_EQ (document.find (' '), std::string::npos);

    const auto parsed = json::parse (document);
    EXPECT_EQ (parsed["params"].size(), static_cast<std::size_t> (state.params.count()));
    EXPECT_EQ (parsed["non-params"].size(), 7u);
}

TEST (State, SaveThenLoadIntoAFreshInstanceRestoresEverythingExactly)
{
    TestProcessor processorA, processorB;
    State a { processorA };
    changeEverything (a, 7);
    a.nonParams.export_with_fx = false;
    const auto first = save (a);

    State b { processorB };
    b.deserialize (juce::MemoryBlock { first });
    expectSameValues (a, b);
    EXPECT_TRUE (b.nonParams.export_with_fx.get()); // never saved
    EXPECT_EQ (b.getLoadedVersion(), (qlib::core::Version { 1, 0, 0 }));
    // Saving the loaded copy gives byte-identical output, so one load and save loses nothing. The
    // saved "version":10000 loads back as version 1.0.0.
    EXPECT_EQ (save (b), first);
}

TEST (State, TheSameDocumentInUtf8LoadsTheSame)
{
    TestProcessor processorA, processorB, processorC;
    State a { processorA };
    changeEverything (a, 11);
    const auto document = text (save (a));

    State b { processorB }, c { processorC };
    b.deserialize (utf8Block (document));
    // The same text prefixed with the UTF-8 byte order mark must load to the same values.
    c.deserialize (utf8Block ("\xef\xbb\xbf" + document));
    expectSameValues (a, b);
    expectSameValues (a, c);
}

TEST (State, MalformedDocumentsResetEveryValue)
{
    TestProcessor processorA, processorB;
    const State defaults { processorA };
    State state { processorB };

    std::mt19937 random { 5 };
    // One MiB of seeded random bytes serves as input that is not a document at all.
    std::string noise (1 << 20, '\0');
    for (auto& b : noise)
        b = static_cast<char> (random());

    // The cases are: an empty input, a truncated object, a value of the wrong JSON type, a name
    // list of one entry where the saved list has eighteen, and noise.
    for (const auto& document : { std::string {}, std::string (R"({"non-params": {"edit_voice": 1}, "params": {)"),
                                  std::string (R"({"non-params": {"edit_voice": "kick"}, "params": {}})"),
                                  std::string (R"({"non-params": {"voice_preset_states": ["a"]}, "params": {}})"), noise })
    {
        // Values are moved off their defaults before every case, so a reset is visible each time.
        changeEverything (state, 3);
        const ScopedLogCapture log;
        state.deserialize (utf8Block (document));
        const auto lines = log.lines();
        // A failed load logs exactly two lines, the caught exception and then the reset notice.
        // Every value, not just the bad one, goes back to its default.
        ASSERT_EQ (lines.size(), 2u);
        EXPECT_EQ (lines[0].rfind ("Encountered exception while deserializing plugin state: ", 0), 0u);
        EXPECT_EQ (lines[1], "Resetting plugin state...");
        expectDefaults (defaults, state);
    }
}

/** One saved value as the document holds it. */
json savedValue (const State& state, std::string_view key)
{
    // Lets the matching value write itself into an empty object. The result is {"key": value}, or
    // an empty object when no value has that key.
    auto object = json::object();
    for (const auto* value : state.nonParams.getValues())
        if (value->key == key)
            value->serialize (object);
    return object;
}

// One edit to a saved document: which top-level object, which member, and the JSON text to put
// there.
struct DamagedValueCase
{
    const char* member; // "non-params" or "params"
    const char* key;
    const char* jsonText;
    bool known; // false: a member no value or parameter has, which is ignored
};

TEST (State, AValueOutOfItsRangeOrAnUnknownMemberCostsNothingElse)
{
    TestProcessor processorA, processorDefaults;
    State a { processorA };
    changeEverything (a, 21);
    const State defaults { processorDefaults };
    const auto saved = json::parse (text (save (a)));

    // Each known case holds a value the loader rejects for its member. The two unknown cases add
    // members that nothing reads.
    for (const auto& c : { DamagedValueCase { "non-params", "editor_size", "0.16465422612513722", true },
                           DamagedValueCase { "non-params", "editor_size", "1.097694840834248", true },
                           DamagedValueCase { "non-params", "editor_size", "1e300", true },
                           DamagedValueCase { "non-params", "edit_voice", "18", true },
                           DamagedValueCase { "non-params", "edit_voice", "-3", true },
                           DamagedValueCase { "non-params", "voice_pitch_states", "262144", true },
                           DamagedValueCase { "non-params", "a_future_value", "[1, 2]", false },
                           DamagedValueCase { "params", "a_future_parameter", "0.5", false } })
    {
        SCOPED_TRACE (std::string (c.member) + " " + c.key + " = " + c.jsonText);
        auto document = saved;
        // Only one member of a copy of a good document is replaced, so any other change after
        // loading would be a fault of that one member.
        document[c.member][c.key] = json::parse (c.jsonText);

        TestProcessor processorB;
        State b { processorB };
        const ScopedLogCapture log;
        b.deserialize (utf8Block (document.dump()));

        // Parameters are never affected by a damaged non-parameter value or an unknown member.
        EXPECT_EQ (parameterValues (b), parameterValues (a));
        for (const auto* value : b.nonParams.getValues())
            EXPECT_EQ (savedValue (b, value->key), savedValue (value->key == c.key ? defaults : a, value->key)) << value->key;

        const auto lines = log.lines();
        // Unknown members are skipped without logging anything.
        if (! c.known)
        {
            EXPECT_TRUE (lines.empty());
            continue;
        }
        // A rejected known value logs one line naming its key and what was expected, and only that
        // value resets.
        ASSERT_EQ (lines.size(), 1u);
        EXPECT_EQ (lines[0].rfind ("Resetting state value \"" + std::string (c.key) + "\" to its default: expected ", 0), 0u) << lines[0];
    }
}

TEST (State, ANonFiniteParameterNeverCostsTheProject)
{
    TestProcessor processorA, processorDefaults;
    State a { processorA };
    changeEverything (a, 33);
    const State defaults { processorDefaults };

    // A host's NaN or infinity is refused, so the saved document never holds null.
    auto& frequency = *a.params.drumVoices.kickA.frequency;
    const auto before = frequency.get();
    // Both the notifying path and the raw setValue refuse NaN and infinity, leaving the previous
    // value unchanged.
    frequency.setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
    static_cast<juce::AudioProcessorParameter&> (frequency).setValue (std::numeric_limits<float>::infinity());
    EXPECT_EQ (frequency.get(), before);
    const auto saved = json::parse (text (save (a)));
    // Because no non-finite value is accepted, the saved parameters never contain a JSON null.
    EXPECT_EQ (saved["params"].dump().find ("null"), std::string::npos);

    // A null stored all the same (float, choice and switch) loads as that parameter's default.
    for (const auto* identifier : { "kick_a_frequency", "velocity_mode", "kick_a_mixer_mute" })
    {
        SCOPED_TRACE (identifier);
        auto document = saved;
        // One null is tried for each kind of parameter: float, choice and switch.
        document["params"][identifier] = nullptr;

        TestProcessor processorB;
        State b { processorB };
        const ScopedLogCapture log;
        b.deserialize (utf8Block (document.dump()));

        // The expected result is a's values with only the nulled identifier replaced by its
        // default from a fresh instance.
        const auto expected = [&] {
            auto values = parameterValues (a);
            for (auto& [id, value] : values)
                if (id == identifier)
                    for (const auto& [defaultId, defaultValue] : parameterValues (defaults))
                        if (defaultId == id)
                            value = defaultValue;
            return values;
        }();
        EXPECT_EQ (parameterValues (b), expected);
        expectSameNonParameters (a, b);
        EXPECT_EQ (log.lines(), std::vector<std::string> { "Resetting parameter \"" + std::string (identifier)
                                                           + "\" to its default: the saved value is null" });
    }
}

TEST (State, EveryHostLoadIsAppliedInsideTheLoadingBracket)
{
    TestProcessor processor;
    State state { processor };
    std::vector<bool> loadingSeen;
    // Records the loading flag each time preset_dirty_state broadcasts a change, showing whether
    // the change came from inside a load.
    const qlib::signals::scoped_connection c = state.nonParams.preset_dirty_state.changeBroadcaster.connect ([&] {
        loadingSeen.push_back (state.nonParams.loading);
    });

    state.deserialize (utf8Block (R"({"non-params": {"preset_dirty_state": true}, "params": {}})"));
    // A load made on the message thread is applied at once, with loading true while values change
    // and false afterwards.
    EXPECT_EQ (loadingSeen, (std::vector<bool> { true }));
    EXPECT_FALSE (state.nonParams.loading);

    // From another thread: applied at the next tick, in a bracket of its own on the message thread.
    std::thread host ([&] { state.deserialize (utf8Block (R"({"non-params": {"preset_dirty_state": false}, "params": {}})")); });
    host.join();
    EXPECT_EQ (loadingSeen.size(), 1u);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return loadingSeen.size() == 2; }));
    EXPECT_TRUE (loadingSeen[1]);
    EXPECT_FALSE (state.nonParams.loading);

    // Applied early by a save on the message thread: the same.
    std::thread again ([&] { state.deserialize (utf8Block (R"({"non-params": {"preset_dirty_state": true}, "params": {}})")); });
    again.join();
    juce::MemoryBlock saved;
    // A save on the message thread first applies the pending load, inside its own loading bracket,
    // before writing.
    state.save (saved);
    ASSERT_EQ (loadingSeen.size(), 3u);
    EXPECT_TRUE (loadingSeen[2]);
    EXPECT_FALSE (state.nonParams.loading);
}

TEST (State, AQueuedLoadIsDroppedWhenTheStateGoes)
{
    TestProcessor processor;
    auto state = std::make_unique<State> (processor);
    // A load queued from another thread is still pending when the state is destroyed. Pumping
    // messages afterwards must not run it.
    std::thread host ([&] { state->deserialize (utf8Block (R"({"non-params": {"edit_voice": 4}, "params": {}})")); });
    host.join();
    state.reset();
    pumpMessagesFor (40); // must not touch the destroyed state
    SUCCEED();
}

TEST (State, RegistersTheTreeAndMigratesKickALengthFromOlderDocuments)
{
    TestProcessor processor;
    State state { processor };
    ASSERT_GT (processor.getParameters().size(), 0);
    // The first parameter registered with the processor is kick_a_frequency, which fixes the order
    // of the parameter tree.
    EXPECT_EQ (dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[0])->paramID, "kick_a_frequency");

    auto& length = *state.params.drumVoices.kickA.length;
    // A document with no version counts as older. Its kick_a_length is multiplied by 1.5384616, so
    // 0.41 loads as about 0.6307692.
    state.deserialize (utf8Block (R"({"non-params": {}, "params": {"kick_a_length": 0.41}})"));
    EXPECT_EQ (length.get(), 0.41f * 1.5384616f);
    EXPECT_NEAR (length.get(), 0.6307692f, 1.0e-6f);

    // With version 10000 the same stored value loads unchanged.
    state.deserialize (utf8Block (R"({"version": 10000, "non-params": {}, "params": {"kick_a_length": 0.41}})"));
    EXPECT_EQ (length.get(), 0.41f);
}

TEST (State, InstancesShareTheGlobalState)
{
    TestProcessor processorA, processorB;
    const State a { processorA };
    const State b { processorB };
    // Both instances hold the same global_state pointer.
    EXPECT_EQ (a.global_state, b.global_state);
}
} // namespace
