/*
 * Checks the global counter ParameterChanges::count against a table of writes to a float, a bool
 * and a choice parameter and a CountedOffset, each marked with whether it must move the counter.
 * The loop reads the counter before each write and checks only whether it moved, not by how much.
 * Rows run in order on shared state, so a "the same" row counts as no change only because the row
 * above it already set that value.
 */
#include "PlainText.h"

#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/FloatParameter.h>
#include <params/ParameterChanges.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace
{
using qlib::params::BoolParameter;
using qlib::params::ChoiceParameter;
using qlib::params::CountedOffset;
using qlib::params::FloatParameter;
using qlib::params::ParameterChanges;

using qlib::params::test::plainNumber;
using qlib::params::test::plainText;

TEST (ParameterChanges, EveryWriteThatChangesAReadingCountsAndNothingElse)
{
    // State derived from parameters is derived again only when the count moves: a write that
    // changes what a parameter reads but is not counted would leave that state stale.
    FloatParameter f { { "f", 1 }, "f", { 0.0f, 10.0f }, 2.0f, &plainText, &plainNumber };
    // Starts off, so the switch row changes it to true.
    BoolParameter b { { "b", 1 }, "b" };
    // Starts at index 0, so choosing 2 is a change.
    ChoiceParameter c { { "c", 1 }, "c", { "x", "y", "z" }, 0 };
    CountedOffset offset;
    // Lets the test call setValue the way a host does, with a normalised value.
    auto& host = static_cast<juce::AudioProcessorParameter&> (f);

    struct Write
    {
        const char* what;
        std::function<void()> write;
        bool counts;
    };
    // The refused NaN leaves the value as it was and must not count. The "other zero" row first
    // moves the offset from -0.5 to 0, so the row counts. Reads never count.
    const Write writes[] {
        { "host value", [&] { host.setValue (0.5f); }, true },
        { "the same host value", [&] { host.setValue (0.5f); }, false },
        { "editor value", [&] { f = 7.0f; }, true },
        { "exact value", [&] { f.setPlainValueExact (3.25f); }, true },
        { "the same exact value", [&] { f.setPlainValueExact (3.25f); }, false },
        { "refused non-finite value", [&] { f.setPlainValueExact (std::numeric_limits<float>::quiet_NaN()); }, false },
        { "modulation", [&] { f.applyMonophonicModulation (0.25); }, true },
        { "the same modulation", [&] { f.applyMonophonicModulation (0.25); }, false },
        { "offset", [&] { offset = -0.5f; }, true },
        { "the same offset", [&] { offset = -0.5f; }, false },
        { "offset of the other zero", [&] { offset = 0.0f; offset = -0.0f; }, true },
        { "switch", [&] { b = true; }, true },
        { "choice", [&] { c = 2; }, true },
        { "reading", [&] { (void) f.getCurrentValue(); (void) b.get(); (void) c.getIndex(); (void) (float) offset; }, false },
    };
    for (const auto& w : writes)
    {
        const auto before = ParameterChanges::count();
        w.write();
        EXPECT_EQ (ParameterChanges::count() != before, w.counts) << w.what;
    }
}
} // namespace
