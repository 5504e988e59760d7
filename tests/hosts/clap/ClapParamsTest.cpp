// The 1041 parameters as a CLAP host sees them: stable ids, kinds, texts both ways, values set by
// the host in process and in flush, modulation, and the editor's gestures.
#include <processor/PluginFactory.h>
#include <gtest/gtest.h>

#include "ClapModule.h"
#include "ClapParameterIds.h"

#include <clap/wrapper/PluginWrapper.h>

#include <cmath>
#include <memory>

namespace
{
using namespace quenz::test::clap;

// Reads one parameter's info by index. A refusal is recorded as a non-fatal failure tagged with
// the index, and the zeroed info is returned anyway.
clap_param_info infoAt (const ClapInstance& instance, std::uint32_t index)
{
    clap_param_info info {};
    EXPECT_TRUE (instance.params().get_info (instance.plugin, index, &info)) << index;
    return info;
}

// Walks all 1041 parameters in host order against the golden table, checking ids, names, ranges
// and flags for each.
TEST (ClapParams, HostOrderIdsAndKinds)
{
    ClapModule module;
    TestHost host;
    ClapInstance instance { module, host };
    ASSERT_EQ (instance.params().count (instance.plugin), 1041u);
    // The golden table must have the same length, or indexing it in the loop below would run past
    // its end.
    ASSERT_EQ (std::size (goldenParameters), 1041u);

    for (std::uint32_t i = 0; i < 1041; ++i)
    {
        const auto info = infoAt (instance, i);
        EXPECT_EQ (info.id, goldenParameters[i].id) << i;
        EXPECT_STREQ (info.name, goldenParameters[i].name) << i;
        EXPECT_NE (info.id, CLAP_INVALID_ID);
        // No id equals its own index, so the ids are not simply positions in the list.
        EXPECT_NE (info.id, i);
        EXPECT_EQ (info.min_value, 0.0);
        EXPECT_TRUE (info.default_value >= info.min_value && info.default_value <= info.max_value) << i;
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u) << i;
        // Only index 1040, the last parameter, carries the bypass flag.
        EXPECT_EQ ((info.flags & CLAP_PARAM_IS_BYPASS) != 0, i == 1040) << i;

        const auto stepped = (info.flags & CLAP_PARAM_IS_STEPPED) != 0;
        if (! stepped)
        {
            // A float: normalised, modulatable.
            EXPECT_EQ (info.max_value, 1.0) << i;
            EXPECT_NE (info.flags & CLAP_PARAM_IS_MODULATABLE, 0u) << i;
        }
        else
        {
            // A switch or a choice: whole values from 0, choices as enums.
            EXPECT_EQ (info.max_value, std::floor (info.max_value)) << i;
            // Stepped parameters also need a whole maximum: 5.0 passes, 5.5 would not. They must
            // not be modulatable.
            EXPECT_EQ (info.flags & CLAP_PARAM_IS_MODULATABLE, 0u) << i;
            // A stepped parameter whose maximum is above 1 has more than two values and must be
            // flagged as an enum; a 0–1 switch need not be.
            if (info.max_value > 1.0)
            {
                EXPECT_NE (info.flags & CLAP_PARAM_IS_ENUM, 0u) << info.name;
            }
        }
    }
    clap_param_info past {};
    // 1041 is one past the last index.
    EXPECT_FALSE (instance.params().get_info (instance.plugin, 1041, &past));
}

// For each parameter, converts the minimum, default and maximum to text, back to a value, and to
// text again; both texts must match.
TEST (ClapParams, TextsRoundTripAtMinimumDefaultAndMaximum)
{
    ClapModule module;
    TestHost host;
    ClapInstance instance { module, host };
    const auto& params = instance.params();

    for (std::uint32_t i = 0; i < 1041; ++i)
    {
        const auto info = infoAt (instance, i);
        for (const auto value : { info.min_value, info.default_value, info.max_value })
        {
            char text[256] {};
            ASSERT_TRUE (params.value_to_text (instance.plugin, info.id, value, text, sizeof (text))) << info.name;
            // Starts below the minimum of 0 that every parameter has, so a result that was never
            // written differs from each value tested.
            double back = -1.0;
            ASSERT_TRUE (params.text_to_value (instance.plugin, info.id, text, &back)) << info.name << ": " << text;
            char again[256] {};
            ASSERT_TRUE (params.value_to_text (instance.plugin, info.id, back, again, sizeof (again)));
            EXPECT_STREQ (again, text) << info.name << " at " << value;
            // A float's text is as fine as its display: the text, not the value, comes back.
            if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
            {
                // Stepped values must come back exactly, e.g. choice 3 → its text → 3.
                EXPECT_EQ (back, value) << info.name << ": " << text;
            }
        }
    }

    char text[8] {};
    // CLAP_INVALID_ID names no parameter, so both conversions refuse it.
    EXPECT_FALSE (params.value_to_text (instance.plugin, CLAP_INVALID_ID, 0.0, text, sizeof (text)));
    double value = 0.0;
    EXPECT_FALSE (params.text_to_value (instance.plugin, CLAP_INVALID_ID, "1", &value));
}

// Sends the same four values to one instance through process and to another through flush. Both
// must hold the values afterwards and send nothing back.
TEST (ClapParams, HostValuesHoldAfterProcessAndAfterFlush)
{
    ClapModule module;
    TestHost host;
    struct Case
    {
        std::uint32_t index;
        double value;
    };
    // A float, a voice's bus, a switch, the swing rhythm.
    const Case cases[] { { 0, 0.25 }, { 610, 5.0 }, { 1008, 1.0 }, { 1015, 0.0 } };

    ClapInstance processed { module, host };
    // This instance is never activated, so flush must apply values while the instance is inactive.
    ClapInstance flushed { module, host };
    ASSERT_TRUE (processed.activate (48000.0, 1, 128));
    for (const auto& c : cases)
    {
        processed.events.add (valueEvent (goldenParameters[c.index].id, c.value));
        flushed.events.add (valueEvent (goldenParameters[c.index].id, c.value));
    }
    ASSERT_EQ (processed.process (128), CLAP_PROCESS_CONTINUE);
    // flush reads this instance's own event list as input and writes into its out list.
    flushed.params().flush (flushed.plugin, flushed.events.get(), flushed.out.get());

    for (const auto& c : cases)
    {
        EXPECT_EQ (processed.value (goldenParameters[c.index].id), c.value) << goldenParameters[c.index].name;
        EXPECT_EQ (flushed.value (goldenParameters[c.index].id), c.value) << goldenParameters[c.index].name;
    }
    // Values that came from the host produce no output events on either path.
    EXPECT_TRUE (processed.out.events().empty());
    EXPECT_TRUE (flushed.out.events().empty());
    // Neither path asks the host for another flush.
    EXPECT_FALSE (host.flushRequested);
}

// Renders one note in two fresh instances, one with no modulation on the kick a frequency and one
// with 0.4, and compares the results.
TEST (ClapParams, ModulationChangesTheSoundNotTheValue)
{
    ClapModule module;
    TestHost host;
    const auto frequency = goldenParameters[0].id; // kick a frequency
    // Each render builds its own instance, so both runs start from the same state.
    const auto render = [&] (double modulation) {
        ClapInstance instance { module, host };
        EXPECT_TRUE (instance.activate (48000.0, 1, 2048));
        instance.events.add (modulationEvent (frequency, modulation));
        instance.events.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 60, 1.0));
        EXPECT_EQ (instance.process (2048), CLAP_PROCESS_CONTINUE);
        // Returns a copy of the first channel together with the parameter's value after the block.
        return std::pair { instance.channels[0], instance.value (frequency) };
    };
    const auto [plain, plainValue] = render (0.0);
    const auto [modulated, modulatedValue] = render (0.4);
    // The samples differ, so the modulation reached the sound.
    EXPECT_NE (plain, modulated);
    // The stored value is the same in both runs, so the modulation was not written into the
    // parameter.
    EXPECT_EQ (plainValue, modulatedValue);
}

// Builds a plug-in straight from the wrapper and moves one processor parameter the way an editor
// would. The gesture must reach the host on flush as begin, value and end, and a host value sent
// back must be applied quietly.
TEST (ClapParams, EditorGesturesArriveAsBeginValueEnd)
{
    // The processor of this process, behind the same wrapper: its parameters stand in for the
    // editor's controls.
    static constexpr clap_plugin_descriptor descriptor { CLAP_VERSION, quenzId, "Quenz", "VESK Audio", "", "", "", "1.0.0", "", nullptr };
    const qlib::clap::PluginDefinition definition {
        &descriptor, [] { return std::unique_ptr<juce::AudioProcessor> (quenz::createQuenzForHost()); }, false
    };
    TestHost host;
    const auto* plugin = qlib::clap::PluginWrapper::create (host.get(), definition);
    ASSERT_NE (plugin, nullptr);
    // A plug-in from create must be initialised before its extensions are used.
    ASSERT_TRUE (plugin->init (plugin));
    // plugin_data holds the wrapper, which gives access to the processor it wraps.
    auto& processor = static_cast<qlib::clap::PluginWrapper*> (plugin->plugin_data)->getProcessor();
    const auto* params = static_cast<const clap_plugin_params*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));

    // Processor parameter 33 is compared with golden entry 33 below, so the processor's own order
    // must match host order.
    auto& gain = *processor.getParameters()[33]; // kick a gain
    gain.beginChangeGesture();
    gain.setValueNotifyingHost (0.5f);
    gain.endChangeGesture();
    // The change is not sent at once; the plug-in asks the host for a flush, and the events arrive
    // during that flush.
    EXPECT_TRUE (host.flushRequested);

    OutputList out;
    // No input events on this flush, only output.
    params->flush (plugin, nullptr, out.get());
    const auto events = out.events();
    ASSERT_EQ (events.size(), 3u);
    const auto id = goldenParameters[33].id;
    EXPECT_EQ (events[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ (events[0].param, id);
    EXPECT_EQ (events[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ (events[1].param, id);
    // 0.5f is exact in float, so it arrives as exactly 0.5.
    EXPECT_EQ (events[1].value, 0.5);
    EXPECT_EQ (events[2].type, CLAP_EVENT_PARAM_GESTURE_END);
    EXPECT_EQ (events[2].param, id);

    // The host's answer comes back as a value, not as another event.
    EventList in;
    in.add (valueEvent (id, 0.25));
    out.clear();
    // A value from the host for the same parameter must not be echoed back as an output event.
    params->flush (plugin, in.get(), out.get());
    EXPECT_TRUE (out.events().empty());
    // 0.25 is exact in float too, so the comparison can be exact.
    EXPECT_EQ (gain.getValue(), 0.25f);
    // The plug-in was made directly rather than through ClapInstance, so it is destroyed by hand.
    plugin->destroy (plugin);
}
} // namespace
