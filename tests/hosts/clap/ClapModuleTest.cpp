// Quenz.clap as a validator sees it: the entry, the factory and descriptor, instance lifecycles,
// activation at the usual rates and block sizes, ports, note names, latency and tail.
#include <gtest/gtest.h>

#include "ClapModule.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace
{
using namespace quenz::test::clap;

// Checks the entry's version and that init and deinit are counted, on any thread: after two inits
// and one deinit the factory is still handed out, and it goes away only once each init has been
// undone.
TEST (ClapModule, EntryIsVersionOneTwoAndCountsItsInits)
{
    ClapLibrary library;
    // dlerror describes why the load failed, and it is shown only when this assertion fails.
    ASSERT_NE (library.handle, nullptr) << dlerror();
    ASSERT_NE (library.entry, nullptr);
    EXPECT_EQ (library.entry->clap_version.major, 1u);
    EXPECT_EQ (library.entry->clap_version.minor, 2u);

    // Twice in (on two threads), once out: still initialised; then out for good.
    const auto& entry = *library.entry;
    bool initialised = false;
    // The first init runs on another thread, so the count must be visible across threads; the join
    // makes `initialised` readable here without a race.
    std::thread ([&] { initialised = entry.init (library.path.c_str()); }).join();
    ASSERT_TRUE (initialised);
    ASSERT_TRUE (entry.init (library.path.c_str()));
    // A deinit from yet another thread leaves one init outstanding, so get_factory on the next
    // line must still answer.
    std::thread ([&] { entry.deinit(); }).join();
    EXPECT_NE (entry.get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
    entry.deinit();
    // After the second deinit the count is zero, and the same call now yields null.
    EXPECT_EQ (entry.get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);

    // Only clap_entry is exported; the format's other symbols are not.
    EXPECT_EQ (dlsym (library.handle, "createPluginFilter"), nullptr);
    // A null from dlsym on the loaded handle means the library exports no symbol by that name.
    EXPECT_EQ (dlsym (library.handle, "GetPluginFactory"), nullptr);
}

// Checks that the plug-in factory lists exactly one descriptor, its identity strings, its features
// and pages, and that create_plugin matches ids on the whole string.
TEST (ClapModule, FactoryOffersOneDescriptor)
{
    ClapModule module;
    const auto& factory = *module.factory;
    ASSERT_EQ (factory.get_plugin_count (&factory), 1u);
    // Index 1 is one past the only descriptor, so it must give null rather than read past the
    // list.
    EXPECT_EQ (factory.get_plugin_descriptor (&factory, 1), nullptr);
    const auto* descriptor = factory.get_plugin_descriptor (&factory, 0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_EQ (descriptor->clap_version.major, 1u);
    EXPECT_STREQ (descriptor->id, "com.veskaudio.quenz");
    EXPECT_STREQ (descriptor->name, "Quenz");
    EXPECT_STREQ (descriptor->vendor, "VESK Audio");
    EXPECT_STREQ (descriptor->version, "1.0.0");
    std::vector<std::string> features;
    // The features array ends with a null pointer; copying in order means the comparison below
    // checks order as well as content.
    for (auto* const* f = descriptor->features; *f != nullptr; ++f)
        features.emplace_back (*f);
    EXPECT_EQ (features, (std::vector<std::string> { "instrument", "drum-machine", "synthesizer", "stereo" }));

    // The project's pages, as the build configured them: web addresses a host can open.
    for (const auto* address : { descriptor->url, descriptor->manual_url, descriptor->support_url })
    {
        ASSERT_NE (address, nullptr);
        const std::string_view text { address };
        EXPECT_TRUE (text.starts_with ("https://") || text.starts_with ("http://")) << text;
        EXPECT_GT (text.size(), std::string_view ("https://").size()) << text;
    }
    // The manual and support pages must each differ from the main page; they are not compared with
    // each other.
    EXPECT_STRNE (descriptor->url, descriptor->manual_url);
    EXPECT_STRNE (descriptor->url, descriptor->support_url);

    TestHost host;
    // Neither a different id nor one that merely begins with the real id creates a plug-in, so a
    // prefix match would fail here.
    EXPECT_EQ (factory.create_plugin (&factory, host.get(), "com.veskaudio.other"), nullptr);
    EXPECT_EQ (factory.create_plugin (&factory, host.get(), "com.veskaudio.quenz.more"), nullptr);
    ClapInstance instance { module, host };
    // The instance's desc must be the very pointer the factory lists, not an equal copy.
    EXPECT_EQ (instance.plugin->desc, descriptor);
}

// Three full load, create, activate and process rounds. Locals die in reverse order, so each
// instance goes before its host and module, and a fresh module is built on the next pass.
TEST (ClapModule, SurvivesLoadAndUnloadCycles)
{
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        ClapModule module;
        TestHost host;
        ClapInstance instance { module, host };
        ASSERT_TRUE (instance.activate (48000.0, 1, 256));
        ASSERT_EQ (instance.process (256), CLAP_PROCESS_CONTINUE) << cycle;
    }
}

// Creates and destroys fifty instances, then runs two side by side to show that a note sent to one
// is not heard in the other.
TEST (ClapModule, InstancesComeAndGo)
{
    ClapModule module;
    TestHost host;
    // Fifty in a row, half of them never activated.
    for (int i = 0; i < 50; ++i)
    {
        ClapInstance instance { module, host };
        // Even i are activated before they are destroyed and odd i are destroyed without
        // activation, so both teardown paths are exercised.
        if (i % 2 == 0)
        {
            ASSERT_TRUE (instance.activate (44100.0, 1, 64)) << i;
        }
    }

    // Two at once, each rendering its own notes.
    ClapInstance first { module, host };
    ClapInstance second { module, host };
    ASSERT_TRUE (first.activate (48000.0, 1, 512));
    // The second instance uses a different rate from the first; each must keep its own settings.
    ASSERT_TRUE (second.activate (96000.0, 1, 512));
    // Only the first instance gets a note; if the two shared voices or buffers, the second would
    // not stay silent.
    first.events.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 60, 1.0));
    ASSERT_EQ (first.process (512), CLAP_PROCESS_CONTINUE);
    ASSERT_EQ (second.process (512), CLAP_PROCESS_CONTINUE);
    // Peak absolute sample of the first output channel; 0 means every sample in the block was
    // silent.
    const auto peak = [] (const ClapInstance& instance) {
        float p = 0.0f;
        for (const auto s : instance.channels[0])
            p = std::max (p, std::abs (s));
        return p;
    };
    EXPECT_GT (peak (first), 0.0f);
    // An exact zero, since the second instance got no events at all.
    EXPECT_EQ (peak (second), 0.0f);
}

// Reactivates one instance at three rates, each with its own frame bounds, renders blocks across
// that range, and then offers one frame more than the maximum.
TEST (ClapModule, ActivatesAtEachRateForItsBlockSizes)
{
    struct Case
    {
        double rate;
        std::uint32_t minFrames, maxFrames;
    };
    ClapModule module;
    TestHost host;
    ClapInstance instance { module, host };
    for (const auto& c : { Case { 44100.0, 1, 64 }, Case { 48000.0, 32, 512 }, Case { 96000.0, 1, 4096 } })
    {
        // For {48000, 32, 512} the blocks below are 32, 257 and 512 frames; for {44100, 1, 64}
        // they are 1, 33 and 64.
        ASSERT_TRUE (instance.activate (c.rate, c.minFrames, c.maxFrames)) << c.rate;
        // One frame, an odd count and the largest block; notes in each.
        for (const auto frames : { c.minFrames, c.maxFrames / 2 + 1, c.maxFrames })
        {
            instance.events.clear();
            // The note is timed at frames − 1, the last frame inside the block; in a one-frame
            // block that is time 0.
            instance.events.add (noteEvent (CLAP_EVENT_NOTE_ON, frames - 1, 36, 0.8));
            ASSERT_EQ (instance.process (frames), CLAP_PROCESS_CONTINUE) << c.rate << " " << frames;
            // Only the first `frames` samples of each channel are checked, since the rest of each
            // buffer was not part of this block.
            for (const auto& channel : instance.channels)
                for (std::uint32_t i = 0; i < frames; ++i)
                    ASSERT_TRUE (std::isfinite (channel[i]));
        }
        // maxFrames + 1 exceeds what activate was told to expect, and process must refuse it with
        // an error.
        EXPECT_EQ (instance.process (c.maxFrames + 1), CLAP_PROCESS_ERROR);
        // Deactivating first allows the next pass to activate again with new rate and frame
        // bounds.
        instance.deactivate();
    }
}

// Checks the audio and note port layouts and that the gui extension is offered.
TEST (ClapModule, SeventeenStereoOutputsAndOneNoteInput)
{
    ClapModule module;
    TestHost host;
    ClapInstance instance { module, host };

    const auto* audio = instance.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (audio, nullptr);
    // No audio inputs at all; the only input is the note port checked below.
    EXPECT_EQ (audio->count (instance.plugin, true), 0u);
    ASSERT_EQ (audio->count (instance.plugin, false), 17u);
    for (std::uint32_t i = 0; i < 17; ++i)
    {
        clap_audio_port_info info {};
        ASSERT_TRUE (audio->get (instance.plugin, i, false, &info));
        EXPECT_EQ (info.id, i);
        // Port 0 is named "Main" and ports 1 to 16 are "Bus 1" to "Bus 16", each name carrying its
        // port index.
        EXPECT_EQ (std::string (info.name), i == 0 ? std::string ("Main") : "Bus " + std::to_string (i));
        // Only port 0 carries the main flag; every other port has no flags.
        EXPECT_EQ (info.flags, i == 0 ? CLAP_AUDIO_PORT_IS_MAIN : 0u);
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        EXPECT_EQ (info.in_place_pair, CLAP_INVALID_ID);
    }
    clap_audio_port_info none {};
    // Output index 17 is one past the last port, and input index 0 fails because there are no
    // inputs.
    EXPECT_FALSE (audio->get (instance.plugin, 17, false, &none));
    EXPECT_FALSE (audio->get (instance.plugin, 0, true, &none));

    const auto* notes = instance.extension<clap_plugin_note_ports> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->count (instance.plugin, true), 1u);
    EXPECT_EQ (notes->count (instance.plugin, false), 0u);
    clap_note_port_info port {};
    ASSERT_TRUE (notes->get (instance.plugin, 0, true, &port));
    // Both CLAP and MIDI note events are accepted, with CLAP preferred.
    EXPECT_EQ (port.supported_dialects, CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ (port.preferred_dialect, CLAP_NOTE_DIALECT_CLAP);

    // The editor is offered to hosts without posix-fd-support too (ClapGuiTest.cpp).
    EXPECT_NE (instance.plugin->get_extension (instance.plugin, "clap.gui"), nullptr);
}

// Checks the note-name table, a latency of zero, and a tail whose length in frames follows the
// active rate.
TEST (ClapModule, NoteNamesLatencyAndTail)
{
    ClapModule module;
    TestHost host;
    ClapInstance instance { module, host };

    const auto* names = instance.extension<clap_plugin_note_name> (CLAP_EXT_NOTE_NAME);
    ASSERT_NE (names, nullptr);
    ASSERT_EQ (names->count (instance.plugin), 36u);
    struct Case
    {
        std::uint32_t index;
        const char* name;
        std::int16_t key;
    };
    // Samples from the 36-entry table: indexes 0 and 1 both carry "kick a" on different keys, and
    // 35 is the last entry. Port and channel −1 mean the name applies on any port and channel.
    for (const auto& c : { Case { 0, "kick a", 60 }, Case { 1, "kick a", 36 }, Case { 20, "rimshot", 70 }, Case { 35, "crash", 53 } })
    {
        clap_note_name name {};
        ASSERT_TRUE (names->get (instance.plugin, c.index, &name));
        EXPECT_STREQ (name.name, c.name);
        EXPECT_EQ (name.key, c.key);
        EXPECT_EQ (name.port, -1);
        EXPECT_EQ (name.channel, -1);
    }

    const auto* latency = instance.extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    ASSERT_NE (latency, nullptr);
    EXPECT_EQ (latency->get (instance.plugin), 0u);

    // Two seconds, in frames of the active rate.
    const auto* tail = instance.extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    ASSERT_NE (tail, nullptr);
    // 88200 = 2 × 44100 and 192000 = 2 × 96000; each pass reactivates the instance, so the tail
    // must follow the new rate.
    for (const auto& [rate, frames] : { std::pair { 44100.0, 88200u }, std::pair { 96000.0, 192000u } })
    {
        ASSERT_TRUE (instance.activate (rate, 1, 512));
        EXPECT_EQ (tail->get (instance.plugin), frames) << rate;
        instance.deactivate();
    }
}
} // namespace
