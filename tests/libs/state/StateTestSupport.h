#pragma once

// Helpers for tests of the plug-in state: a bare processor, a message pump, a log capture and a
// small parameter tree with one parameter of each kind.

#include <params/ParamHolder.h>
#include <state/NonParamState.h>
#include <state/ParameterValues.h>
#include <state/StateValue.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <mutex>
#include <string>
#include <vector>
#include "support/LogCapture.h"
#include "support/TestProcessor.h"

namespace juce
{
// The message loop's single step (juce_events); JUCE_MODAL_LOOPS_PERMITTED is off, so the
// public runDispatchLoopUntil does not exist.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace qlib::state::test
{
/** Runs the message loop on this (the message) thread until done() or the time is up. */
template <typename Predicate>
bool pumpMessagesUntil (Predicate done, int timeoutMilliseconds = 5000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

/** Runs the message loop for a while. */
inline void pumpMessagesFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    pumpMessagesUntil ([end] { return juce::Time::getMillisecondCounterHiRes() > end; }, milliseconds + 1000);
}

using ScopedLogCapture = quenz::test::ScopedLogCapture;

using TestProcessor = quenz::test::TestProcessor;

inline juce::String plainText (float v) { return juce::String (v); }
inline float plainValue (const juce::String& text) { return text.getFloatValue(); }

inline core::OptionalPointer<params::FloatParameter> makeFloat (const char* id, juce::NormalisableRange<float> range, float defaultValue)
{
    return core::OptionalPointer<params::FloatParameter> {
        std::make_unique<params::FloatParameter> (juce::ParameterID { id, 10000 }, id, range, defaultValue, &plainText, &plainValue)
    };
}

/** What a float parameter stores when the state sets it to a plain value: the value itself, made legal for its range. */
inline float storedFor (const params::FloatParameter& parameter, float plain)
{
    return parameter.getNormalisableRange().snapToLegalValue (plain);
}

/**
 * What a float parameter stores when a host sets it as closely as it can to a plain value: the
 * value itself, or, where no normalised value maps onto it exactly (500 Hz on a skewed frequency
 * range), the closest one.
 */
inline float reachableFor (const params::FloatParameter& parameter, float plain)
{
    return parameter.convertFrom0to1 (normalisedValueFor (parameter, plain));
}

/** A nested group, as voice groups nest their mixer groups. */
struct TestInnerGroup : params::ParamHolder
{
    explicit TestInnerGroup (params::ParamHolder& parent)
        : params::ParamHolder (&parent, "inner")
    {
        add (inner_gain);
    }

    core::OptionalPointer<params::FloatParameter> inner_gain = makeFloat ("inner_gain", { -60.0f, 6.0f }, -45.0f);
};

/** A tree with each kind of parameter: linear and skewed floats, a choice, a bool, a nested group. */
struct TestParams : params::ParamHolder
{
    TestParams()
    {
        add (linear, skewed, choice, toggle, inner, portamento);
    }

    core::OptionalPointer<params::FloatParameter> linear = makeFloat ("linear", { 0.0f, 1.0f }, 0.41f);
    /** 20 Hz to 20 kHz centred on 200 Hz, as the frequency controls are. */
    core::OptionalPointer<params::FloatParameter> skewed = makeFloat ("skewed", { 20.0f, 20000.0f, 0.0f, 0.1471797f }, 500.0f);
    core::OptionalPointer<params::ChoiceParameter> choice {
        std::make_unique<params::ChoiceParameter> (juce::ParameterID { "choice", 10000 }, "choice", juce::StringArray { "a", "b", "c", "d" }, 1)
    };
    core::OptionalPointer<params::BoolParameter> toggle {
        std::make_unique<params::BoolParameter> (juce::ParameterID { "toggle", 10000 }, "toggle", false)
    };
    TestInnerGroup inner { *this };
    core::OptionalPointer<params::FloatParameter> portamento = makeFloat ("portamento", { 1.0f, 200.0f, 0.0f, 0.4945807f }, 50.1f);
};

/** One value of each kind the plug-in keeps. */
struct TestNonParams : NonParamState
{
    TestNonParams()
    {
        addStateValues ({ &size, &json, &names, &mask, &flag });
    }

    StateValue<double> size { "size", 0.5 };
    StateValue<nlohmann::json> json { "json", nlohmann::json {} };
    StateValue<std::array<std::string, 3>> names { "names", { "init", "init", "init" } };
    AtomicStateValue<std::uint32_t> mask { "mask", 0 };
    StateValue<bool> flag { "flag", false };
    StateValue<bool> unsaved { "unsaved", true }; // not in the list
};
} // namespace qlib::state::test
