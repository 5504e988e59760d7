/*
 * Tests the single values the plug-in keeps outside its parameters, and the NonParamState group
 * that lists them. It checks that a value signals only on a real change, that JSON values compare
 * by content, and that the atomic variant behaves the same way. It also checks the rules each type
 * follows when read from JSON, and the object and flat forms the group reads and writes. A final
 * test changes values on one thread while another saves them, expecting every save to see only
 * whole values.
 */
#include "StateTestSupport.h"

#include <state/NonParamState.h>
#include <state/StateValue.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using nlohmann::json;
using qlib::state::AtomicStateValue;
using qlib::state::StateValue;
using qlib::state::test::TestNonParams;

TEST (StateValue, SignalsOnlyWhenTheValueChanges)
{
    StateValue<double> value { "size", 0.5 };
    int changes = 0;
    // c is declared after value, so it disconnects before value is destroyed.
    const qlib::signals::scoped_connection c = value.changeBroadcaster.connect ([&] { ++changes; });

    // Setting an equal value sends no signal.
    value.set (0.5);
    EXPECT_EQ (changes, 0);
    value = 0.75;
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (value.get(), 0.75);
    // A reset back to the default 0.5 counts as a change; a second reset does not.
    value.reset();
    EXPECT_EQ (changes, 2);
    value.reset();
    EXPECT_EQ (changes, 2);
    EXPECT_EQ ((double) value, 0.5);
}

TEST (StateValue, JsonValuesAreComparedAsJson)
{
    StateValue<json> value { "preset", json {} };
    int changes = 0;
    const qlib::signals::scoped_connection c = value.changeBroadcaster.connect ([&] { ++changes; });

    value = json::parse (R"({"a": [1, 2], "b": "x"})");
    EXPECT_EQ (changes, 1);
    // Same content, other key order and another object: no change.
    value = json::parse (R"({"b": "x", "a": [1, 2]})");
    EXPECT_EQ (changes, 1);
    value = json::parse (R"({"b": "x", "a": [1, 3]})");
    EXPECT_EQ (changes, 2);
}

TEST (StateValue, AtomicValueSignalsOnChangeAndReadsLockFree)
{
    AtomicStateValue<std::uint32_t> mask { "mask", 0 };
    int changes = 0;
    const qlib::signals::scoped_connection c = mask.changeBroadcaster.connect ([&] { ++changes; });
    mask = 5u;
    // The repeated equal assignment leaves the count at one.
    mask = 5u;
    EXPECT_EQ (mask.get(), 5u);
    EXPECT_EQ (changes, 1);
    mask.reset();
    EXPECT_EQ (changes, 2);
    EXPECT_EQ ((std::uint32_t) mask, 0u);
}

TEST (StateValue, ReadsJsonByTheRulesOfItsType)
{
    StateValue<bool> flag { "flag", false };
    flag.deserialize (true);
    EXPECT_TRUE (flag.get());
    // A bool is read only from a JSON bool, so the number 1 throws.
    EXPECT_THROW (flag.deserialize (1), std::exception);

    StateValue<double> size { "size", 0.5 };
    // A double accepts a JSON integer, but not a string or a bool.
    size.deserialize (2);
    EXPECT_EQ (size.get(), 2.0);
    EXPECT_THROW (size.deserialize ("2"), std::exception);
    EXPECT_THROW (size.deserialize (true), std::exception);

    StateValue<int> count { "count", 0 };
    // An int truncates toward zero: 3.9 gives 3 and -3.9 gives -3. Values past int range, such as
    // 1e30 or 2^40, throw instead of wrapping.
    count.deserialize (3.9);
    EXPECT_EQ (count.get(), 3);
    count.deserialize (-3.9);
    EXPECT_EQ (count.get(), -3);
    EXPECT_THROW (count.deserialize (1.0e30), std::exception);
    EXPECT_THROW (count.deserialize (json (std::uint64_t { 1 } << 40)), std::exception);

    StateValue<std::array<std::string, 3>> names { "names", { "a", "b", "c" } };
    names.deserialize (json { "x", "y", "z", 4 }); // further elements are ignored
    EXPECT_EQ (names.get(), (std::array<std::string, 3> { "x", "y", "z" }));
    // The array needs at least three elements, all strings; a plain string throws.
    EXPECT_THROW (names.deserialize (json { "x", "y" }), std::exception);
    EXPECT_THROW (names.deserialize (json { "x", 2, "z" }), std::exception);
    EXPECT_THROW (names.deserialize ("x"), std::exception);
}

TEST (NonParamState, ObjectFormReadsPresentKeysAndResetsTheOthers)
{
    TestNonParams values;
    values.size = 0.9;
    values.flag = true;
    values.unsaved = false;

    // Listed keys that are present are read, listed keys that are absent are reset, and the
    // unknown "other" key is ignored.
    values.deserialize (json::parse (R"({"json": {"k": 1}, "mask": 3, "other": 1})"));
    EXPECT_EQ (values.size.get(), 0.5);
    EXPECT_FALSE (values.flag.get());
    EXPECT_EQ (values.json.get(), json::parse (R"({"k": 1})"));
    EXPECT_EQ (values.mask.get(), 3u);
    EXPECT_FALSE (values.unsaved.get()); // not listed: neither read nor reset

    values.size = 0.9;
    // A JSON array rather than an object reads no keys, so every listed value is reset.
    values.deserialize (json::array());
    EXPECT_EQ (values.size.get(), 0.5);
    EXPECT_EQ (values.mask.get(), 0u);
}

TEST (NonParamState, SerializesEveryListedValueAndNothingElse)
{
    TestNonParams values;
    values.names = { "a", "b", "é" };
    const auto object = values.serialize();
    // Keys are dumped in sorted order, and the unlisted unsaved value does not appear.
    EXPECT_EQ (object.dump(), R"({"flag":false,"json":null,"mask":0,"names":["a","b","é"],"size":0.5})");
}

TEST (NonParamState, FlatFormResetsUnnamedValuesOnlyWhenSomethingMatched)
{
    TestNonParams values;
    values.size = 0.9;
    values.flag = true;

    // No name matches a listed value, so nothing is read and nothing is reset.
    values.deserializeFlat (json::parse (R"(["nothing", 1, "else", 2])"));
    EXPECT_EQ (values.size.get(), 0.9);
    EXPECT_TRUE (values.flag.get());

    // One name matched, so every listed value left unnamed is reset.
    values.deserializeFlat (json::parse (R"(["mask", 7, "nothing", 1])"));
    EXPECT_EQ (values.mask.get(), 7u);
    EXPECT_EQ (values.size.get(), 0.5);
    EXPECT_FALSE (values.flag.get());

    // A name that is not a string throws, as does a value of the wrong type.
    EXPECT_THROW (values.deserializeFlat (json::parse (R"([1, 2])")), std::exception);
    EXPECT_THROW (values.deserializeFlat (json::parse (R"(["flag", 2])")), std::exception);
}

TEST (StateValue, ASaveOnAnotherThreadNeverSeesAHalfWrittenValue)
{
    StateValue<json> value { "preset", json {} };
    StateValue<std::array<std::string, 3>> names { "names", { "", "", "" } };
    const auto small = json::parse (R"({"name": "a"})");
    auto large = json::object();
    for (int i = 0; i < 200; ++i)
        large["key" + std::to_string (i)] = std::string (64, 'x');

    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };
    // Serializes both values over and over while the main thread replaces them. A mixed read shows
    // up either as a preset that is neither null, small nor large, or as names that differ from
    // one another.
    std::thread saver ([&] {
        while (! done)
        {
            json object;
            value.serialize (object);
            names.serialize (object);
            const auto& v = object["preset"];
            if (! (v.is_null() || v == small || v == large))
                ++torn;
            const auto& n = object["names"];
            if (n[0] != n[1] || n[1] != n[2])
                ++torn;
        }
    });

    for (int i = 0; i < 2000; ++i)
    {
        value = (i % 2 == 0) ? small : large;
        // The three names are always equal, with length cycling from 20 to 69 and letter cycling
        // through a to z, so a torn copy would show unequal elements.
        const auto text = std::string (static_cast<std::size_t> (i % 50 + 20), static_cast<char> ('a' + i % 26));
        names = { text, text, text };
    }
    done = true;
    saver.join();
    EXPECT_EQ (torn.load(), 0);
}
} // namespace
