/*
 * Tests the free functions that write plain values into parameters and read or write parameters as
 * JSON. setPlainValue and setChoiceIndex clamp into range and send nothing when the value is
 * unchanged. serializeParameters writes one object keyed by parameter id, which
 * deserializeParameters reads back: it defaults absent, null or non-finite members and rejects
 * wrong types before setting any. deserializeFlatParameters reads an array of alternating names
 * and values.
 */
#include "StateTestSupport.h"

#include <state/ParameterValues.h>

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace
{
using namespace qlib::state;
using namespace qlib::state::test;
using nlohmann::json;

struct ParameterValuesTest : ::testing::Test
{
    TestProcessor processor;
    TestParams params;

    ParameterValuesTest() { params.connectParametersToProcessor (processor); }
};

TEST_F (ParameterValuesTest, EveryValueAHostCanSetIsReachedExactlyFromItsPlainValue)
{
    // The host sets normalised values; the state stores plain ones. Loading a plain value back
    // must store exactly the same float, on skewed ranges too.
    std::mt19937 random { 1234 };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    for (auto* parameter : { params.linear.get(), params.skewed.get(), params.portamento.get(), params.inner.inner_gain.get() })
    {
        for (int i = 0; i < 2000; ++i)
        {
            // Take a float the parameter reached from a host value, move away with another random
            // value, then set it back as a plain value; it must match exactly.
            parameter->setValueNotifyingHost (unit (random));
            const auto stored = parameter->get();
            parameter->setValueNotifyingHost (unit (random));
            setPlainValue (*parameter, stored);
            ASSERT_EQ (parameter->get(), stored) << parameter->paramID;
        }
    }
}

TEST_F (ParameterValuesTest, PlainValuesAreClampedAndUnchangedValuesNotSentAgain)
{
    setPlainValue (*params.skewed, 1.0e9f);
    // 1e9 clamps to the maximum 20000, and -5 to the minimum 20.
    EXPECT_EQ (params.skewed->get(), 20000.0f);
    setPlainValue (*params.skewed, -5.0f);
    EXPECT_EQ (params.skewed->get(), 20.0f);

    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    } counter;
    params.linear->addListener (&counter);
    // Setting the current value or index again sends no parameterValueChanged, while a real change
    // sends one.
    setPlainValue (*params.linear, params.linear->get());
    setChoiceIndex (*params.choice, params.choice->getIndex());
    EXPECT_EQ (counter.changes, 0);
    setPlainValue (*params.linear, 0.2f);
    EXPECT_EQ (counter.changes, 1);
    params.linear->removeListener (&counter);

    // 99 clamps to the last index 3, and -4 to 0.
    setChoiceIndex (*params.choice, 99);
    EXPECT_EQ (params.choice->getIndex(), 3);
    setChoiceIndex (*params.choice, -4);
    EXPECT_EQ (params.choice->getIndex(), 0);
}

TEST_F (ParameterValuesTest, SerializesPlainValuesIndicesAndSwitchesKeyedByIdentifier)
{
    params.choice->setValueNotifyingHost (params.choice->convertTo0to1 (2.0f));
    params.toggle->setValueNotifyingHost (1.0f);
    // inner_gain sits at the top level, not under inner. Choice is written as its index and toggle
    // as a bool. Floats are widened to double, so 0.41f prints as 0.4099999964237213.
    EXPECT_EQ (serializeParameters (params).dump(),
               R"({"choice":2,"inner_gain":-45.0,"linear":0.4099999964237213,"portamento":50.099998474121094,"skewed":500.0,"toggle":true})");
}

TEST_F (ParameterValuesTest, ObjectFormSetsMembersAndDefaultsTheRest)
{
    setPlainValue (*params.skewed, 1000.0f);
    setPlainValue (*params.portamento, 3.0f);
    // choice 2.9 becomes index 2, false reads as 0, and "unknown" is ignored. skewed and
    // portamento are absent and go back to their defaults despite the values set above.
    deserializeParameters (params, json::parse (R"({"linear": 0.25, "choice": 2.9, "toggle": true, "inner_gain": false, "unknown": "x"})"));
    EXPECT_EQ (params.linear->get(), 0.25f);
    EXPECT_EQ (params.choice->getIndex(), 2);
    EXPECT_TRUE (params.toggle->get());
    EXPECT_EQ (params.inner.inner_gain->get(), 0.0f); // false reads as 0
    EXPECT_EQ (params.skewed->get(), storedFor (*params.skewed, 500.0f)); // absent: default
    EXPECT_EQ (params.portamento->get(), storedFor (*params.portamento, 50.1f));

    // true gives index 1, read as a number.
    deserializeParameters (params, json::parse (R"({"choice": true})"));
    EXPECT_EQ (params.choice->getIndex(), 1);
}

TEST_F (ParameterValuesTest, ObjectFormRejectsWrongTypesBeforeSettingAnything)
{
    setPlainValue (*params.linear, 0.9f);
    setChoiceIndex (*params.choice, 3);
    // Every bad input throws before any parameter is set. A string stands where a number belongs,
    // toggle 1 is a number where a bool belongs even after a valid linear and choice, and an array
    // or a bare number is not an object.
    for (const char* bad : { R"({"linear": "0.5"})", R"({"choice": "b"})", R"({"linear": 0.1, "choice": 0, "toggle": 1})", R"([])", R"(3)" })
    {
        EXPECT_THROW (deserializeParameters (params, json::parse (bad)), std::invalid_argument) << bad;
        EXPECT_EQ (params.linear->get(), 0.9f) << bad;
        EXPECT_EQ (params.choice->getIndex(), 3) << bad;
        EXPECT_EQ (params.skewed->get(), storedFor (*params.skewed, 500.0f)) << bad;
    }
}

TEST_F (ParameterValuesTest, NullOrANonFiniteNumberGivesThatParameterItsDefault)
{
    // A tree built in memory (not parsed) can hold infinity.
    auto values = json::parse (R"({"linear": null, "skewed": 1000, "choice": null, "toggle": true, "portamento": 0})");
    // Parsed JSON text cannot hold infinity, so it is put into the tree after parsing.
    values["portamento"] = std::numeric_limits<double>::infinity();
    setPlainValue (*params.linear, 0.9f);
    setChoiceIndex (*params.choice, 3);
    setPlainValue (*params.portamento, 120.0f);

    const ScopedLogCapture log;
    deserializeParameters (params, values);
    EXPECT_EQ (params.linear->get(), 0.41f);
    EXPECT_EQ (params.choice->getIndex(), 1);
    EXPECT_EQ (params.portamento->get(), 50.1f);
    EXPECT_EQ (params.skewed->get(), 1000.0f);
    EXPECT_TRUE (params.toggle->get());
    // One log line per reset, naming the parameter and whether its value was null or not finite.
    EXPECT_EQ (log.lines(), (std::vector<std::string> { "Resetting parameter \"linear\" to its default: the saved value is null",
                                                        "Resetting parameter \"choice\" to its default: the saved value is null",
                                                        "Resetting parameter \"portamento\" to its default: the saved value is not a finite number" }));
}

TEST_F (ParameterValuesTest, FlatFormSetsNamedParametersAndDefaultsTheRestOnlyWhenOneMatched)
{
    setPlainValue (*params.skewed, 1000.0f);
    // "nothing" matches no parameter, so nothing changes and skewed keeps 1000.
    deserializeFlatParameters (params, json::parse (R"(["nothing", 1])"));
    EXPECT_EQ (params.skewed->get(), storedFor (*params.skewed, 1000.0f));

    // A name matched, so parameters not named (skewed among them) go back to their defaults. A
    // string for choice gives index 0, toggle 1 gives false, and the unknown pair is skipped.
    deserializeFlatParameters (params, json::parse (R"(["linear", 0.75, "choice", "x", "toggle", 1, "nothing", 2])"));
    EXPECT_EQ (params.linear->get(), 0.75f);
    EXPECT_EQ (params.choice->getIndex(), 0); // not a number: 0
    EXPECT_FALSE (params.toggle->get()); // not true or false: false
    EXPECT_EQ (params.skewed->get(), storedFor (*params.skewed, 500.0f));

    deserializeFlatParameters (params, json::parse (R"(["linear", "high"])"));
    EXPECT_EQ (params.linear->get(), 0.0f);
    // A name that is not a string throws invalid_argument.
    EXPECT_THROW (deserializeFlatParameters (params, json::parse (R"([7, 0.5])")), std::invalid_argument);
}

TEST_F (ParameterValuesTest, HugeNumbersAreClampedNotConverted)
{
    // 1e300 lies beyond float range; each value is clamped first, giving linear 1.0, skewed 20 and
    // choice index 3.
    deserializeParameters (params, json::parse (R"({"linear": 1e300, "skewed": -1e300, "choice": 1e300})"));
    EXPECT_EQ (params.linear->get(), 1.0f);
    EXPECT_EQ (params.skewed->get(), 20.0f);
    EXPECT_EQ (params.choice->getIndex(), 3);
}

TEST_F (ParameterValuesTest, ResetRestoresDefaults)
{
    setPlainValue (*params.linear, 0.9f);
    setChoiceIndex (*params.choice, 3);
    setBoolValue (*params.toggle, true);
    resetParameters (params);
    EXPECT_EQ (params.linear->get(), 0.41f);
    EXPECT_EQ (params.choice->getIndex(), 1);
    EXPECT_FALSE (params.toggle->get());
    EXPECT_EQ (params.skewed->get(), storedFor (*params.skewed, 500.0f));
}

TEST_F (ParameterValuesTest, AValueNoNormalisedValueReachesComesOutAsItsClosestNeighbour)
{
    // Through the host's normalised setter a parameter stores only what that maps to: on a
    // strongly skewed range round numbers can fall between two reachable values. The search
    // lands on the nearest one, within a float step or two.
    for (const float plain : { 500.0f, 1000.0f, 440.0f, 12345.0f })
    {
        // The tolerance is plain times 4e-7, about three float steps, e.g. 12345 allows about
        // 0.0049. The normalised value found must then store exactly that float.
        const auto stored = reachableFor (*params.skewed, plain);
        EXPECT_NEAR (stored, plain, plain * 4.0e-7f) << plain;
        params.skewed->setValueNotifyingHost (normalisedValueFor (*params.skewed, plain));
        EXPECT_EQ (params.skewed->get(), stored);
    }
}
} // namespace
