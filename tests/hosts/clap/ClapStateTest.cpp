// Quenz.clap's state and preset loading: documents that round-trip, survive short reads and
// writes, and refuse what is not a document. (Moving them to and from the VST3 module is
// ../ClapVst3StateTest.cpp: that module must not share a process with a second JUCE.)
#include <gtest/gtest.h>

#include "ClapModule.h"
#include "ClapParameterIds.h"
#include "ClapStateDocument.h"

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <random>

namespace
{
using namespace quenz::test::clap;

/** Every parameter at its default, as the host reads them. */
bool allAtDefaults (const ClapInstance& instance)
{
    // Reads indices 0 to 1040 in host order and compares each value exactly with its default. A
    // single parameter that differs makes the result false.
    for (std::uint32_t i = 0; i < 1041; ++i)
    {
        clap_param_info info {};
        instance.params().get_info (instance.plugin, i, &info);
        if (instance.value (info.id) != info.default_value)
            return false;
    }
    return true;
}

// perCall caps how many bytes each read hands back. The default SIZE_MAX delivers everything in
// one read.
bool load (const ClapInstance& instance, std::vector<char> bytes, std::size_t perCall = SIZE_MAX)
{
    InputStream in { std::move (bytes), perCall };
    return instance.state().load (instance.plugin, in.get());
}

TEST (ClapState, SavedStatesReloadToTheSameBytes)
{
    ClapModule module;
    TestHost host;
    ClapInstance first { module, host };
    // Two parameters are changed through flush on an inactive instance, so the saved state differs
    // from the defaults.
    first.events.add (valueEvent (goldenParameters[0].id, 0.125));
    first.events.add (valueEvent (goldenParameters[610].id, 3.0));
    first.params().flush (first.plugin, first.events.get(), first.out.get());

    // Saved 23 bytes a call, loaded one byte a call.
    OutputStream saved { 23 };
    // The stream accepts 23 bytes per write, so the plug-in must keep writing until the whole
    // document is out.
    ASSERT_TRUE (first.state().save (first.plugin, saved.get()));
    ClapInstance second { module, host };
    // Reading one byte per call forces the loader to gather the whole document across many reads.
    ASSERT_TRUE (load (second, saved.bytes, 1));
    // Loading and saving again must reproduce the saved bytes exactly, not only the values.
    EXPECT_EQ (second.save(), saved.bytes);
    EXPECT_NEAR (second.value (goldenParameters[0].id), 0.125, 1e-6);
    // One load reports exactly one rescan, and only of values.
    EXPECT_EQ (host.rescans, std::vector<std::uint32_t> { CLAP_PARAM_RESCAN_VALUES });

    // Activation changes nothing in the document.
    ASSERT_TRUE (second.activate (48000.0, 1, 256));
    ASSERT_EQ (second.process (256), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (second.save(), saved.bytes);
}

// The same two value events reach one instance through flush while inactive and the other through
// process while active. Both paths must end in identical documents.
TEST (ClapState, FlushAndProcessGiveOneState)
{
    ClapModule module;
    TestHost host;
    ClapInstance flushed { module, host };
    ClapInstance processed { module, host };
    // processed loads flushed's current state so the two start from the same document.
    const auto common = flushed.save();
    ASSERT_TRUE (load (processed, common));
    ASSERT_TRUE (processed.activate (44100.0, 1, 64));

    for (auto* instance : { &flushed, &processed })
    {
        instance->events.add (valueEvent (goldenParameters[5].id, 0.875));
        instance->events.add (valueEvent (goldenParameters[1008].id, 1.0));
    }
    flushed.params().flush (flushed.plugin, flushed.events.get(), flushed.out.get());
    ASSERT_EQ (processed.process (64), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (flushed.save(), processed.save());
    // Makes sure the events actually changed the state, so the equality above is not between two
    // untouched defaults.
    EXPECT_NE (flushed.save(), common);
}

TEST (ClapState, BadStreamsGiveFalseAndDefaults)
{
    ClapModule module;
    TestHost host;
    ClapInstance instance { module, host };
    const auto good = instance.save();

    // A fixed seed makes the noise case the same on every run.
    std::mt19937 random { 45 };
    std::vector<char> noise (4096);
    for (auto& c : noise)
        c = (char) random();
    const std::vector<std::pair<const char*, std::vector<char>>> cases {
        { "empty", {} },
        { "truncated", { good.begin(), good.begin() + (std::ptrdiff_t) good.size() / 2 } },
        { "random", noise },
    };
    for (const auto& [what, bytes] : cases)
    {
        // Parameter 0 is moved away from its default before each case, so a load that leaves
        // values alone is caught by allAtDefaults.
        instance.events.clear();
        instance.events.add (valueEvent (goldenParameters[0].id, 0.9));
        instance.params().flush (instance.plugin, instance.events.get(), instance.out.get());
        // Content that is empty, cut short or not a document makes the load fail and resets every
        // parameter to its default.
        EXPECT_FALSE (load (instance, bytes)) << what;
        EXPECT_TRUE (allAtDefaults (instance)) << what;
    }

    // A stream that fails leaves the state as it was.
    ASSERT_TRUE (load (instance, good));
    // Unlike refused content, a stream that fails partway leaves the current state exactly as it
    // was. The failing stream delivers 100 bytes per read and then fails at the end.
    InputStream failing { good, 100 };
    failing.failAtEnd = true;
    EXPECT_FALSE (instance.state().load (instance.plugin, failing.get()));
    EXPECT_EQ (instance.save(), good);
}

TEST (ClapState, PresetLoadFollowsTheFileAndTellsTheHost)
{
    // The temporary name is turned into a folder that holds one preset file, plus paths that must
    // be refused.
    const auto folder = juce::File::createTempFile ("clap-presets");
    ASSERT_TRUE (folder.createDirectory());
    const auto preset = folder.getChildFile ("Deep Kit.vesk");
    const std::string presetText = R"({
    "name": "Deep Kit",
    "plugin": "quenz",
    "preset_id": "45454545454545454545454545454545",
    "state": { "kick_a_frequency": 80.0 },
    "vendor": "User",
    "version": "1.0.0",
    "voice_pitch_state": 0
})";
    ASSERT_TRUE (preset.replaceWithText (presetText));
    const auto path = preset.getFullPathName().toStdString();
    const auto missing = folder.getChildFile ("None.vesk").getFullPathName().toStdString();
    const auto folderPath = folder.getFullPathName().toStdString();

    ClapModule module;
    // The same behaviour is required under both preset-load extension ids, each with a fresh host
    // and instance.
    for (const auto* id : { CLAP_EXT_PRESET_LOAD, CLAP_EXT_PRESET_LOAD_COMPAT })
    {
        TestHost host;
        host.presetLoadId = id;
        ClapInstance instance { module, host };
        const auto* presetLoad = instance.extension<clap_plugin_preset_load> (id);
        ASSERT_NE (presetLoad, nullptr) << id;

        // The preset's state value goes into params. Its name and id are kept under non-params as
        // preset_state.
        ASSERT_TRUE (presetLoad->from_location (instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, path.c_str(), nullptr)) << id;
        const auto document = documentOf (instance.save());
        EXPECT_EQ (document["params"]["kick_a_frequency"], 80.0);
        EXPECT_EQ (document["non-params"]["preset_state"]["name"], "Deep Kit");
        EXPECT_EQ (document["non-params"]["preset_state"]["preset_id"], "45454545454545454545454545454545");
        EXPECT_EQ (host.rescans, std::vector<std::uint32_t> { CLAP_PARAM_RESCAN_VALUES });

        struct Refused
        {
            std::uint32_t kind;
            const char* location;
        };
        // A missing file, a folder and a non-file location kind must each be refused.
        for (const auto& refused : { Refused { CLAP_PRESET_DISCOVERY_LOCATION_FILE, missing.c_str() },
                                     Refused { CLAP_PRESET_DISCOVERY_LOCATION_FILE, folderPath.c_str() },
                                     Refused { CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, path.c_str() } })
            EXPECT_FALSE (presetLoad->from_location (instance.plugin, refused.kind, refused.location, nullptr)) << refused.location;

        // Every call is reported to the host in call order: one success followed by three
        // refusals.
        ASSERT_EQ (host.presetReports.size(), 4u);
        EXPECT_TRUE (host.presetReports[0].loaded);
        EXPECT_EQ (host.presetReports[0].location, path);
        for (std::size_t i = 1; i < 4; ++i)
            EXPECT_FALSE (host.presetReports[i].loaded) << i;
        EXPECT_EQ (host.presetReports[3].kind, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN);
        // Refusals leave the preset in place.
        EXPECT_EQ (documentOf (instance.save())["params"]["kick_a_frequency"], 80.0);
    }
    // Removes the temporary folder and the preset inside it.
    folder.deleteRecursively();
}
} // namespace
