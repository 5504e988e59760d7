/*
 * Tests PluginStateImpl over the small parameter tree and the non-parameter values from the
 * support header. It covers saving to a UTF-16 JSON document and loading that back, along with
 * UTF-8 and legacy array documents. It also covers the version number carried in a document, the
 * version pass run on a group after a load, and the reset-and-log path taken by any document that
 * fails to load. The fixture registers a fresh state at version 1.0.0 on its own TestProcessor.
 * Later tests check that a load called off the message thread is queued and applied on a
 * message-thread tick, that saves and later loads respect that queue, and that the queue dies with
 * the state.
 */
#include "StateTestSupport.h"

#include <state/PluginState.h>
#include <state/TextCodec.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

namespace
{
using namespace qlib::state;
using namespace qlib::state::test;
using nlohmann::json;

using TestState = PluginStateImpl<TestParams, TestNonParams>;

// Serializes into an empty block, so the bytes begin with the byte order mark; the compact-sorted
// test shows that a non-empty block is appended to without one.
juce::MemoryBlock save (const PluginState& state)
{
    juce::MemoryBlock block;
    state.serialize (block);
    return block;
}

// Copies the bytes exactly, with no terminator, so tests can hand plain UTF-8, marked text or
// random bytes to deserialize.
juce::MemoryBlock utf8Block (const std::string& text) { return { text.data(), text.size() }; }

// Decodes a saved block by its leading mark back to UTF-8, so a document can be compared as text.
std::string documentText (const juce::MemoryBlock& block) { return text::decodeToUtf8 (block.getData(), block.getSize()); }

// Moves every saved parameter and every listed non-parameter value off its default, using
// non-ASCII text, a character outside the basic plane and a mask wider than 16 bits, so that any
// value missed by a round trip or a reset shows up. The choice is set to normalised 1.0, which
// selects the last of its four entries, index 3.
void changeEverything (TestState& state)
{
    state.params.linear->setValueNotifyingHost (0.123f);
    state.params.skewed->setValueNotifyingHost (0.777f);
    state.params.choice->setValueNotifyingHost (1.0f);
    state.params.toggle->setValueNotifyingHost (1.0f);
    state.params.inner.inner_gain->setValueNotifyingHost (0.31f);
    state.params.portamento->setValueNotifyingHost (0.05f);
    state.nonParams.size = 0.8125;
    state.nonParams.json = json::parse (R"({"preset_id": "é 𝄞", "n": [1, 2.5]})");
    state.nonParams.names = { "a", "b", "ü" };
    state.nonParams.mask = 0x2ffffu;
    state.nonParams.flag = true;
}

struct PluginStateTest : ::testing::Test
{
    TestProcessor processor;
    // Constructing the state registers the parameter tree with the processor, which is why each
    // test needs its own processor.
    TestState state { processor, qlib::core::Version { 1, 0, 0 } };
};

TEST_F (PluginStateTest, RegistersTheTreeInOrder)
{
    // Six parameters are registered: linear, skewed, choice, toggle, inner_gain and portamento.
    // The nested group's parameter sits at index 4, where the group was added, so registration
    // follows add order depth first.
    ASSERT_EQ (processor.getParameters().size(), 6);
    EXPECT_EQ (processor.getParameters()[4], state.params.inner.inner_gain.get());
    EXPECT_NE (state.getParameterListeners(), nullptr);
}

TEST_F (PluginStateTest, SaveAndLoadRestoreEverythingBitForBit)
{
    changeEverything (state);
    const auto first = save (state);

    TestProcessor otherProcessor;
    TestState fresh { otherProcessor, qlib::core::Version { 1, 0, 0 } };
    // A copy is passed, so first stays intact for the byte comparison at the end.
    fresh.deserialize (juce::MemoryBlock { first });

    EXPECT_EQ (fresh.params.linear->get(), state.params.linear->get());
    EXPECT_EQ (fresh.params.skewed->get(), state.params.skewed->get());
    EXPECT_EQ (fresh.params.portamento->get(), state.params.portamento->get());
    EXPECT_EQ (fresh.params.inner.inner_gain->get(), state.params.inner.inner_gain->get());
    EXPECT_EQ (fresh.params.choice->getIndex(), 3);
    EXPECT_TRUE (fresh.params.toggle->get());
    EXPECT_EQ (fresh.nonParams.json.get(), state.nonParams.json.get());
    EXPECT_EQ (fresh.nonParams.names.get(), state.nonParams.names.get());
    EXPECT_EQ (fresh.nonParams.mask.get(), 0x2ffffu);
    EXPECT_EQ (fresh.nonParams.size.get(), 0.8125);
    EXPECT_TRUE (fresh.nonParams.flag.get());
    EXPECT_EQ (fresh.getLoadedVersion(), (qlib::core::Version { 1, 0, 0 }));

    // Saving the loaded state gives the same bytes, so nothing is rounded, reordered or dropped on
    // the round trip.
    EXPECT_EQ (save (fresh), first);
}

TEST_F (PluginStateTest, WritesCompactSortedUtf16WithAMarkOnlyIntoAnEmptyBlock)
{
    const auto block = save (state);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    ASSERT_GE (block.getSize(), 4u);
    // FF FE is the UTF-16 little-endian byte order mark; the next two bytes are the opening brace,
    // low byte first.
    EXPECT_EQ (bytes[0], 0xff);
    EXPECT_EQ (bytes[1], 0xfe);
    EXPECT_EQ (bytes[2], '{');
    EXPECT_EQ (bytes[3], 0);
    // Keys come out sorted with no whitespace. Floats are printed as the double nearest the stored
    // float, so 0.41f reads 0.4099999964237213. The nested inner_gain sits flat under params, the
    // choice is written as its index, unsaved is absent, and version 1.0.0 is written as 10000.
    EXPECT_EQ (documentText (block),
               R"({"non-params":{"flag":false,"json":null,"mask":0,"names":["init","init","init"],"size":0.5},)"
               R"("params":{"choice":1,"inner_gain":-45.0,"linear":0.4099999964237213,"portamento":50.099998474121094,"skewed":500.0,"toggle":false},)"
               R"("version":10000})");

    // The block already holds two bytes, so the document is appended without a mark: the sizes
    // match and everything after the first two bytes matches the marked document.
    juce::MemoryBlock appended { "ab", 2 };
    state.serialize (appended);
    EXPECT_EQ (appended.getSize(), block.getSize());
    EXPECT_EQ (std::memcmp (static_cast<const char*> (appended.getData()) + 2, bytes + 2, block.getSize() - 2), 0);
}

TEST_F (PluginStateTest, LoadsUtf8WithAndWithoutMark)
{
    // Member order and spacing differ from what is saved, and most values are missing; those
    // missing values take their defaults.
    const std::string document = R"({"version": 10000, "non-params": {"names": ["x", "y", "ß"]}, "params": {"linear": 0.5}})";
    for (const auto& bytes : { document, "\xef\xbb\xbf" + document })
    {
        // Resetting names first proves that the second pass, with the UTF-8 mark, loads them
        // again.
        state.nonParams.names.reset();
        state.deserialize (utf8Block (bytes));
        EXPECT_EQ (state.params.linear->get(), 0.5f);
        EXPECT_EQ (state.nonParams.names.get(), (std::array<std::string, 3> { "x", "y", "ß" }));
    }
}

TEST_F (PluginStateTest, ReadsTheVersionHintOrZero)
{
    // Loads a document with empty sections plus the given version member and returns the version
    // it read.
    const auto versionOf = [this] (const std::string& version) {
        state.deserialize (utf8Block (R"({"non-params": {}, "params": {})" + version + "}"));
        return state.getLoadedVersion();
    };
    // The number packs major times 10000 plus minor times 100 plus patch, so 20223 gives 2.2.23.
    EXPECT_EQ (versionOf (R"(, "version": 10000)"), (qlib::core::Version { 1, 0, 0 }));
    EXPECT_EQ (versionOf (R"(, "version": 20223)"), (qlib::core::Version { 2, 2, 23 }));
    // With a negative number, each part carries the sign.
    EXPECT_EQ (versionOf (R"(, "version": -20223)"), (qlib::core::Version { -2, -2, -23 }));
    // 2^64-1 still yields minor 16 and patch 15, while the major part, far past int range, reads
    // INT32_MAX.
    EXPECT_EQ (versionOf (R"(, "version": 18446744073709551615)"), (qlib::core::Version { INT32_MAX, 16, 15 }));
    // A missing version, a floating-point number or a string all read as 0.0.0.
    EXPECT_EQ (versionOf (""), qlib::core::Version {});
    EXPECT_EQ (versionOf (R"(, "version": 10000.0)"), qlib::core::Version {});
    EXPECT_EQ (versionOf (R"(, "version": "1.0.0")"), qlib::core::Version {});
}

TEST_F (PluginStateTest, RunsTheVersionPassAfterASuccessfulLoadOnly)
{
    std::vector<qlib::core::Version> offered;
    // The nested group's callback receives the loaded version after each successful load.
    state.params.inner.versionStreamingCallback = [&] (const qlib::core::Version& v) { offered.push_back (v); };

    state.deserialize (utf8Block (R"({"version": 203, "non-params": {}, "params": {}})"));
    // No params member, so the load fails and the pass is skipped; the legacy array after it
    // succeeds and passes 0.1.5 from its text.
    state.deserialize (utf8Block (R"({"version": 203, "non-params": {}})"));
    state.deserialize (utf8Block (R"(["0.1.5", [], []])"));
    ASSERT_EQ (offered.size(), 2u);
    EXPECT_EQ (offered[0], (qlib::core::Version { 0, 2, 3 }));
    EXPECT_EQ (offered[1], (qlib::core::Version { 0, 1, 5 }));
}

TEST_F (PluginStateTest, AnErrorInTheVersionPassResetsEverything)
{
    const ScopedLogCapture log;
    state.params.inner.versionStreamingCallback = [] (const qlib::core::Version&) { throw std::runtime_error ("migration failed"); };
    state.deserialize (utf8Block (R"({"non-params": {"size": 0.75}, "params": {"linear": 0.9}})"));
    // Values read before the throw are rolled back to defaults, 0.41 and 0.5, and the exception
    // text is logged.
    EXPECT_EQ (state.params.linear->get(), 0.41f);
    EXPECT_EQ (state.nonParams.size.get(), 0.5);
    EXPECT_TRUE (log.contains ("Encountered exception while deserializing plugin state: migration failed"));
}

TEST_F (PluginStateTest, LegacyArrayForm)
{
    state.nonParams.size = 0.75;
    // Legacy form: a version text, then a flat name-value list for non-parameters, then one for
    // parameters. The version numbers are found inside the text, so "release 0.2.22 beta" gives
    // 0.2.22.
    state.deserialize (utf8Block (R"(["release 0.2.22 beta", ["mask", 3, "names", ["p", "q", "r"]], ["linear", 0.25, "toggle", true]])"));
    EXPECT_EQ (state.getLoadedVersion(), (qlib::core::Version { 0, 2, 22 }));
    EXPECT_EQ (state.nonParams.mask.get(), 3u);
    EXPECT_EQ (state.nonParams.names.get(), (std::array<std::string, 3> { "p", "q", "r" }));
    EXPECT_EQ (state.nonParams.size.get(), 0.5); // named by no pair
    EXPECT_EQ (state.params.linear->get(), 0.25f);
    EXPECT_TRUE (state.params.toggle->get());

    // A values list that is not pairs is ignored; a version that is no text reads 0.0.0.
    state.deserialize (utf8Block (R"([7, ["mask"], ["linear", 0.5]])"));
    EXPECT_EQ (state.getLoadedVersion(), qlib::core::Version {});
    // The lone "mask" list is not pairs, so the value stays at 3 from the previous load.
    EXPECT_EQ (state.nonParams.mask.get(), 3u);
    EXPECT_EQ (state.params.linear->get(), 0.5f);
    EXPECT_FALSE (state.params.toggle->get()); // named by no pair
}

TEST_F (PluginStateTest, DamagedLegacyArraysTakeTheErrorPathWithoutTheVersionPass)
{
    int passes = 0;
    state.params.inner.versionStreamingCallback = [&] (const qlib::core::Version&) { ++passes; };
    state.deserialize (utf8Block (R"({"version": 10000, "non-params": {}, "params": {}})"));
    // One good load first, so the counter proves that none of the damaged arrays below reach the
    // pass.
    ASSERT_EQ (passes, 1);

    // Damaged forms: an empty array, too few or too many elements, a parameter list with an odd
    // count, and a parameter list that is not an array.
    for (const char* damaged : { "[]", R"(["0.1.0", []])", R"(["0.1.0", [], [], []])", R"(["0.1.0", [], ["linear"]])", R"(["0.1.0", [], "linear"])" })
    {
        const ScopedLogCapture log;
        // Moves linear off its default so a reset can be seen.
        state.params.linear->setValueNotifyingHost (0.9f);
        state.deserialize (utf8Block (damaged));
        EXPECT_EQ (passes, 1) << damaged;
        EXPECT_EQ (state.params.linear->get(), 0.41f) << damaged;
        EXPECT_TRUE (log.contains ("Resetting plugin state...")) << damaged;
    }
}

TEST_F (PluginStateTest, MalformedDocumentsResetEverythingAndLogTwoLines)
{
    // Every case must take the error path. Among them: an empty text, a truncated document, a
    // missing section, sections of the wrong kind, too few names, values of the wrong type, a bare
    // string or number, and 300 nested arrays. The marked UTF-16 literal stops at its embedded NUL
    // when built into a std::string, which leaves three bytes, an odd count.
    const std::vector<std::string> cases {
        "",
        R"({"version": 10000, "non-params": {}, "params": {"linear": 0.5)",
        R"({"version": 10000, "params": {}})",
        R"({"version": 10000, "non-params": {}})",
        R"({"non-params": {}, "params": []})",
        R"({"non-params": {"names": ["a", "b"]}, "params": {}})",
        R"({"non-params": {"size": "big"}, "params": {}})",
        R"({"non-params": {}, "params": {"toggle": 1}})",
        R"("text")",
        "42",
        "\xff\xfe{\x00",
        std::string (300, '[') + std::string (300, ']'),
    };

    for (const auto& document : cases)
    {
        changeEverything (state);
        const ScopedLogCapture log;
        state.deserialize (utf8Block (document));

        const auto lines = log.lines();
        // Exactly two lines: the exception message, then the reset notice.
        ASSERT_EQ (lines.size(), 2u) << document;
        EXPECT_EQ (lines[0].rfind ("Encountered exception while deserializing plugin state: ", 0), 0u) << lines[0];
        EXPECT_EQ (lines[1], "Resetting plugin state...");

        EXPECT_EQ (state.params.linear->get(), 0.41f) << document;
        // The default of 500 is compared as the range would store it, through storedFor.
        EXPECT_EQ (state.params.skewed->get(), storedFor (*state.params.skewed, 500.0f)) << document;
        EXPECT_EQ (state.params.choice->getIndex(), 1) << document;
        EXPECT_FALSE (state.params.toggle->get()) << document;
        EXPECT_EQ (state.nonParams.size.get(), 0.5) << document;
        EXPECT_EQ (state.nonParams.json.get(), json {}) << document;
        EXPECT_EQ (state.nonParams.mask.get(), 0u) << document;
        EXPECT_FALSE (state.nonParams.flag.get()) << document;
    }
}

TEST_F (PluginStateTest, SurvivesRandomBytes)
{
    // A fixed seed keeps the random documents the same on every run.
    std::mt19937 random { 99 };
    for (int round = 0; round < 4; ++round)
    {
        std::string bytes (1 << 20, '\0');
        for (auto& b : bytes)
            b = static_cast<char> (random());
        // Round 1 forces the UTF-16 mark and round 2 an opening bracket, so random bytes also
        // reach the UTF-16 decoder and the legacy array path; rounds 0 and 3 are plain noise.
        if (round == 1)
            bytes[0] = '\xff', bytes[1] = '\xfe'; // as UTF-16
        if (round == 2)
            bytes[0] = '[';

        changeEverything (state);
        const ScopedLogCapture log;
        state.deserialize (utf8Block (bytes));
        EXPECT_TRUE (log.contains ("Resetting plugin state..."));
        EXPECT_EQ (state.params.linear->get(), 0.41f);
        EXPECT_EQ (state.nonParams.size.get(), 0.5);
    }
}

TEST_F (PluginStateTest, ALoadFromAnotherThreadIsAppliedAtTheNextTick)
{
    TestProcessor sourceProcessor;
    TestState source { sourceProcessor, qlib::core::Version { 1, 0, 0 } };
    changeEverything (source);
    const auto document = save (source);

    // deserialize is called off the message thread, so the load is only queued.
    std::thread host ([&] { state.deserialize (juce::MemoryBlock { document }); });
    host.join();
    EXPECT_EQ (state.params.linear->get(), 0.41f); // not applied on the host's thread

    // Pumps messages until the queued load is applied; changeEverything set linear to 0.123, so
    // the value leaving 0.41 marks the tick.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return state.params.linear->get() != 0.41f; }));
    EXPECT_EQ (save (state), document);
}

TEST_F (PluginStateTest, ASaveRightAfterALoadFromAnotherThreadGivesTheLoadedState)
{
    TestProcessor sourceProcessor;
    TestState source { sourceProcessor, qlib::core::Version { 1, 0, 0 } };
    changeEverything (source);
    const auto document = save (source);
    const auto before = save (state);

    // Saved on the host's thread before the message thread has applied the load: its bytes.
    juce::MemoryBlock savedThere;
    std::thread host ([&] {
        state.deserialize (juce::MemoryBlock { document });
        // While the load is still queued, a save on the host's thread returns the queued
        // document's bytes.
        state.save (savedThere);
    });
    host.join();
    EXPECT_EQ (savedThere, document);
    EXPECT_EQ (state.params.linear->get(), 0.41f); // still queued

    // Saved on the message thread: the queued load is applied first.
    juce::MemoryBlock savedHere;
    // A save on the message thread first applies the queued load, then writes the state.
    state.save (savedHere);
    EXPECT_EQ (savedHere, document);
    EXPECT_EQ (state.params.linear->get(), source.params.linear->get());

    // A load made on the message thread comes after one still queued from another thread.
    std::thread older ([&] { state.deserialize (juce::MemoryBlock { document }); });
    older.join();
    state.deserialize (juce::MemoryBlock { before });
    pumpMessagesFor (30); // three ticks of the queued load's 10 ms timer, had it stayed queued
    juce::MemoryBlock latest;
    state.save (latest);
    EXPECT_EQ (latest, before);
}

TEST_F (PluginStateTest, ALoadThatWaitsFromAnotherThreadIsAppliedWhenTheCallReturns)
{
    // This thread, the message thread, serves its messages meanwhile.
    float linearWhenItReturned = 0.0f;
    juce::MemoryBlock savedThere;
    std::atomic<bool> returned { false };
    std::thread host ([&] {
        // Blocks the host thread, for up to 60 seconds, until the message thread has applied the
        // load. The main thread must therefore keep pumping below, or the call would only return
        // at the timeout.
        state.deserializeAndWait (utf8Block (R"({"non-params": {}, "params": {"linear": 0.9}})"), std::chrono::seconds (60));
        linearWhenItReturned = state.params.linear->get();
        state.save (savedThere);
        returned = true;
    });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return returned.load(); }, 60000));
    host.join();
    EXPECT_EQ (linearWhenItReturned, 0.9f);
    // The state as applied, not the bytes as they came.
    EXPECT_EQ (savedThere, save (state));
    // The saved text is the re-serialized state, with defaults, sorting and a version, not the
    // input text.
    EXPECT_NE (documentText (savedThere), R"({"non-params": {}, "params": {"linear": 0.9}})");
}

TEST_F (PluginStateTest, ListenersLearnOfLoadedValuesAtOnce)
{
    int calls = 0;
    // c keeps the listener connected for the rest of the test.
    const auto c = state.addParameterListener (*state.params.skewed, ParameterListenerThread::MessageThread, [&] { ++calls; });
    state.deserialize (utf8Block (R"({"non-params": {}, "params": {"skewed": 1000}})"));
    // The listener fires exactly once, during the load on the message thread, with no message pump
    // needed.
    EXPECT_EQ (calls, 1);
}

TEST (PluginStateLifetime, AQueuedLoadIsDroppedWithTheState)
{
    TestProcessor processor;
    // The state is held in a unique_ptr so it can be destroyed while a load is still queued.
    auto state = std::make_unique<TestState> (processor, qlib::core::Version { 1, 0, 0 });
    std::thread host ([&] { state->deserialize (utf8Block (R"({"non-params": {}, "params": {"linear": 0.9}})")); });
    host.join();
    // The raw pointer stays valid after the reset because the processor owns the parameter.
    auto* linear = state->params.linear.get();
    state.reset();
    pumpMessagesFor (40); // four ticks of the queued load's 10 ms timer, had it outlived the state
    EXPECT_EQ (linear->get(), 0.41f); // the processor still owns the parameter
}
} // namespace
