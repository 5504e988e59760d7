// Quenz.clap against the processor run directly and against the VST3 module.
// - busyKitBlock: 256-frame blocks at 48 kHz with every voice on every 16th note, 120 bpm,
//   through the CLAP module (events, transport, 17 stereo ports) and through the processor in
//   this process; the counter real_time_factor is audio time per second of processing. The
//   saturated runs set every voice's saturation to 50 % and run its loops on 1, 2, 4 or 8 lanes.
// - idleKitAutomated: 128-frame blocks through the CLAP module with nothing playing, every voice's
//   saturation at 50 %, while the host moves one parameter of all eighteen voices in every block
//   (swept: 0 nothing, 1 the voices' gains, 2 the saturation amounts, 3 biases, 4 bass boosts).
// - hitAfterAutomation: the same, and the one block in which all eighteen voices are hit at once,
//   timed alone, after four seconds of such blocks in which every voice fell idle again.
// - load: a host's first instance, from loading the module to an instance ready to use: CLAP
//   dlopen, entry init, create_plugin and init; VST3 dlopen, ModuleEntry, createInstance and
//   initialize. Tearing down and unloading are not timed.
// - openEditor: a loaded instance's editor, from the host's create to its first paint in the
//   host's X11 window (create, set_parent, show, then the host's poll loop serving the plug-in's
//   descriptors until the editor's colour shows). Needs an X display; destroying is not timed.
// - presetCrawl: a host's indexer over 2,000 kit presets (the INIT preset's size, 43 kB) in 50
//   packs: a provider from the preset-discovery factory, its init, then every "*.vesk" file of
//   every declared location listed and asked for its metadata. The counter ms_per_file is the
//   time of one crawl over the number of files.
#include <processor/PluginFactory.h>
#include <parameters/blocks/VoiceTable.h>
#include <processor/Quenz.h>
#include <QuenzAssets.h>
#include <benchmark/benchmark.h>
#include <dsp/common/HotLoops.h>

#include <clap/AbiExtensions.h>
#include <clap/AbiPresetDiscovery.h>

#include <hosts/X11HostWindow.h>
#include <support/ClapTestHost.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <dlfcn.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace
{
using namespace qlib::clap;

constexpr double sampleRate = 48000.0;
constexpr double bpm = 120.0;
constexpr int blockSize = 256;
constexpr int samplesPerSixteenth = (int) (sampleRate * 60.0 / bpm / 4.0);
constexpr int numChannels = 34;

/** The notes of one block: every voice on each 16th note that starts in it. */
template <typename AddNote>
void busyKitNotes (juce::int64 firstSample, AddNote&& add)
{
    const auto firstStep = (firstSample + samplesPerSixteenth - 1) / samplesPerSixteenth;
    for (auto step = firstStep; step * samplesPerSixteenth < firstSample + blockSize; ++step)
        for (int voice = 0; voice < 18; ++voice)
            add (60 + voice, (int) (step * samplesPerSixteenth - firstSample));
}

//==============================================================================================
// A minimal CLAP host.

const clap_host host {
    CLAP_VERSION,
    nullptr,
    "bench",
    "VESK Audio",
    "",
    "1.0.0",
    [] (const clap_host*, const char*) -> const void* { return nullptr; },
    [] (const clap_host*) {},
    [] (const clap_host*) {},
    [] (const clap_host*) {},
};

/** A host with a poll loop of its own (posix-fd-support), which may show the editor. */
struct PollingHost
{
    PollingHost()
    {
        fdSupport.register_fd = [] (const clap_host* h, int fd, clap_posix_fd_flags) { return of (h).fds.insert (fd).second; };
        fdSupport.modify_fd = [] (const clap_host*, int, clap_posix_fd_flags) { return true; };
        fdSupport.unregister_fd = [] (const clap_host* h, int fd) { return of (h).fds.erase (fd) == 1; };
        gui.resize_hints_changed = [] (const clap_host*) {};
        gui.request_resize = [] (const clap_host*, std::uint32_t, std::uint32_t) { return false; };
        gui.request_show = [] (const clap_host*) { return false; };
        gui.request_hide = [] (const clap_host*) { return false; };
        gui.closed = [] (const clap_host*, bool) {};
        record = host;
        record.host_data = this;
        record.get_extension = [] (const clap_host* h, const char* id) -> const void* {
            if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
                return &of (h).fdSupport;
            if (std::strcmp (id, CLAP_EXT_GUI) == 0)
                return &of (h).gui;
            return nullptr;
        };
    }

    static PollingHost& of (const clap_host* h) { return *static_cast<PollingHost*> (h->host_data); }

    /** One round of the poll loop: waits up to a millisecond, calls on_fd for each ready one. */
    void serve (const clap_plugin* plugin) const
    {
        const auto* support = static_cast<const clap_plugin_posix_fd_support*> (plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT));
        std::vector<pollfd> polled;
        for (const auto fd : fds)
            polled.push_back ({ fd, POLLIN, 0 });
        if (poll (polled.data(), (nfds_t) polled.size(), 1) > 0)
            for (const auto& p : polled)
                if (p.revents != 0 && fds.count (p.fd) != 0)
                    support->on_fd (plugin, p.fd, CLAP_POSIX_FD_READ);
    }

    clap_host record {};
    clap_host_posix_fd_support fdSupport {};
    clap_host_gui gui {};
    std::set<int> fds;
};

class ClapModule
{
public:
    ClapModule()
    {
        handle = dlopen (QUENZ_CLAP_MODULE, RTLD_NOW | RTLD_LOCAL);
        entry = handle != nullptr ? static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry")) : nullptr;
        if (entry == nullptr || ! entry->init (QUENZ_CLAP_MODULE))
            throw std::runtime_error ("Quenz.clap did not load");
        factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));
    }
    ~ClapModule()
    {
        entry->deinit();
        dlclose (handle);
    }

    const clap_plugin* create (const clap_host* by = &host) const
    {
        const auto* plugin = factory->create_plugin (factory, by, "com.veskaudio.quenz");
        if (plugin == nullptr || ! plugin->init (plugin))
            throw std::runtime_error ("no instance");
        return plugin;
    }

    void* handle = nullptr;
    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;
};

/** A block's events, in a fixed array: parameter values (at the block's start) added before notes. */
struct EventList
{
    EventList()
    {
        list.ctx = this;
        list.size = [] (const clap_input_events* l) { return static_cast<const EventList*> (l->ctx)->count; };
        list.get = [] (const clap_input_events* l, std::uint32_t i) { return static_cast<const EventList*> (l->ctx)->headers[i]; };
    }
    void clear() noexcept
    {
        count = 0;
        numNotes = 0;
        numValues = 0;
    }
    void add (int key, int time)
    {
        auto& note = notes[numNotes++];
        note = quenz::test::clap::noteEvent (CLAP_EVENT_NOTE_ON, (std::uint32_t) time, (std::int16_t) key, 100.0 / 127.0);
        headers[count++] = &note.header;
    }
    void addValue (clap_id id, void* cookie, double value)
    {
        auto& event = values[numValues++];
        event = quenz::test::clap::valueEvent (id, value);
        event.cookie = cookie;
        headers[count++] = &event.header;
    }

    std::array<clap_event_note, 64> notes {};
    std::array<clap_event_param_value, 64> values {};
    std::array<const clap_event_header*, 128> headers {};
    std::uint32_t count = 0, numNotes = 0, numValues = 0;
    clap_input_events list {};
};

/** An instance of the module, active and processing at 48 kHz, with its 17 stereo outputs and the host's transport. */
class ClapInstance
{
public:
    ClapInstance (const ClapModule& module, int maxBlockSize)
        : plugin (module.create()),
          channels (numChannels, std::vector<float> ((std::size_t) maxBlockSize))
    {
        plugin->activate (plugin, sampleRate, 1, (std::uint32_t) maxBlockSize);
        plugin->start_processing (plugin);
        for (std::size_t port = 0; port < 17; ++port)
        {
            pointers[port] = { channels[2 * port].data(), channels[2 * port + 1].data() };
            outputs[port] = { pointers[port].data(), nullptr, 2, 0, 0 };
        }
        transport.header = { sizeof (transport), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0 };
        transport.flags = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_IS_PLAYING;
        transport.tempo = bpm;
    }
    ~ClapInstance()
    {
        plugin->stop_processing (plugin);
        plugin->deactivate (plugin);
        plugin->destroy (plugin);
    }
    ClapInstance (const ClapInstance&) = delete;
    ClapInstance& operator= (const ClapInstance&) = delete;

    /** One block of numSamples with the given events, the transport at sample. */
    void process (EventList& events, juce::int64 sample, int numSamples)
    {
        transport.song_pos_beats = (clap_beattime) ((double) sample / sampleRate * bpm / 60.0 * (double) CLAP_BEATTIME_FACTOR);
        const clap_process process { -1, (std::uint32_t) numSamples, &transport, nullptr, outputs.data(), 0, 17, &events.list, &out };
        plugin->process (plugin, &process);
        benchmark::DoNotOptimize (channels[0].data());
    }

    /** The parameter a host shows with this name, as the host addresses it; its id is CLAP_INVALID_ID when there is none. */
    struct Parameter
    {
        clap_id id = CLAP_INVALID_ID;
        void* cookie = nullptr;
        double min = 0.0, max = 1.0;

        /** The value at fraction x of the range. */
        [[nodiscard]] double at (double x) const noexcept { return min + x * (max - min); }
    };
    [[nodiscard]] Parameter findParameter (std::string_view name) const
    {
        const auto* params = static_cast<const clap_plugin_params*> (plugin->get_extension (plugin, CLAP_EXT_PARAMS));
        for (std::uint32_t i = 0; params != nullptr && i < params->count (plugin); ++i)
            if (clap_param_info info {}; params->get_info (plugin, i, &info) && name == info.name)
                return { info.id, info.cookie, info.min_value, info.max_value };
        return {};
    }

    const clap_plugin* const plugin;

private:
    std::vector<std::vector<float>> channels;
    std::array<std::array<float*, 2>, 17> pointers {};
    std::array<clap_audio_buffer, 17> outputs {};
    clap_output_events out { nullptr, [] (const clap_output_events*, const clap_event_header*) { return true; } };
    clap_event_transport transport {};
};

void clapBusyKitBlock (benchmark::State& state)
{
    const ClapModule module;
    ClapInstance instance { module, blockSize };
    EventList events;

    juce::int64 sample = 0;
    double processingSeconds = 0.0;
    for (auto _ : state)
    {
        events.clear();
        busyKitNotes (sample, [&] (int key, int time) { events.add (key, time); });

        const auto start = std::chrono::steady_clock::now();
        instance.process (events, sample, blockSize);
        processingSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        sample += blockSize;
    }
    state.counters["real_time_factor"] = processingSeconds > 0.0 ? (double) state.iterations() * blockSize / sampleRate / processingSeconds : 0.0;
}
BENCHMARK (clapBusyKitBlock)->Name ("busyKitBlock/clap");

//==============================================================================================
// The kit automated while it rests, through the CLAP module: 128-frame blocks, every voice's
// saturation on at 50 %, and the host moving one parameter of each of the eighteen voices in
// every block, up and down between 20 % and 80 % of its range (a new value every block).

constexpr int automatedBlockSize = 128;

/** What the host moves in every block. */
enum class Swept
{
    nothing,
    gains, // the voices' faders: a parameter with nothing to work out again
    amount, // the saturation's
    bias,
    bassBoost,
};

/** An instance with every voice's saturation at 50 %, and the parameters a host moves. */
struct AutomatedKit
{
    AutomatedKit (const ClapModule& module, Swept sweptParameter)
        : instance (module, automatedBlockSize),
          swept (sweptParameter)
    {
        static constexpr std::array<std::string_view, 5> suffixes { "", " gain", " saturation", " saturation bias", " saturation bass" };
        for (const auto& facts : quenz::voiceTable)
        {
            const auto name = std::string (facts.displayName);
            amounts.push_back (instance.findParameter (name + " saturation"));
            if (swept != Swept::nothing)
                moved.push_back (instance.findParameter (name + std::string (suffixes[(std::size_t) swept])));
        }
        for (const auto& parameter : amounts)
            events.addValue (parameter.id, parameter.cookie, parameter.at (0.5));
        // Settled: the amounts taken, every voice idle.
        for (int block = 0; block < 100; ++block)
        {
            this->block (false);
            events.clear();
        }
    }

    /** Whether the host found every parameter the kit moves; the benchmark is skipped when not. */
    [[nodiscard]] bool complete (benchmark::State& state) const
    {
        const auto found = [] (const ClapInstance::Parameter& p) { return p.id != CLAP_INVALID_ID; };
        if (std::all_of (amounts.begin(), amounts.end(), found) && std::all_of (moved.begin(), moved.end(), found))
            return true;
        state.SkipWithError ("a parameter the host moves was not found by its name");
        return false;
    }

    /** One block: the swept parameters at their next values, with a hit of every voice at its start when hit is set. */
    void block (bool hit)
    {
        const auto x = 0.5 + 0.3 * std::sin (0.05 * (double) blocks++);
        for (const auto& parameter : moved)
            events.addValue (parameter.id, parameter.cookie, parameter.at (x));
        if (hit)
            for (int voice = 0; voice < 18; ++voice)
                events.add (60 + voice, 0);
        instance.process (events, sample, automatedBlockSize);
        events.clear();
        sample += automatedBlockSize;
    }

    ClapInstance instance;
    const Swept swept;
    std::vector<ClapInstance::Parameter> amounts, moved;
    EventList events;
    juce::int64 sample = 0;
    int blocks = 0;
};

void registerSwept (benchmark::internal::Benchmark* b)
{
    b->ArgName ("swept")->DenseRange (0, 4);
}

/** Nothing playing: the cost of a block while the host automates the resting kit. */
void clapIdleKitAutomated (benchmark::State& state)
{
    const ClapModule module;
    AutomatedKit kit { module, (Swept) state.range (0) };
    if (! kit.complete (state))
        return;
    for (auto _ : state)
        kit.block (false);
    state.counters["real_time_factor"] = benchmark::Counter ((double) automatedBlockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK (clapIdleKitAutomated)->Name ("idleKitAutomated/clap")->Apply (registerSwept);

/**
 * The block in which all eighteen voices are hit at once, timed alone, after four seconds in
 * which the host moved the parameter in every block and every voice had fallen idle again.
 */
void clapHitAfterAutomation (benchmark::State& state)
{
    const ClapModule module;
    AutomatedKit kit { module, (Swept) state.range (0) };
    if (! kit.complete (state))
        return;
    constexpr int gapBlocks = (int) (4.0 * sampleRate) / automatedBlockSize;
    for (auto _ : state)
    {
        for (int block = 0; block < gapBlocks; ++block)
            kit.block (false);
        const auto start = std::chrono::steady_clock::now();
        kit.block (true);
        state.SetIterationTime (std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK (clapHitAfterAutomation)->Name ("hitAfterAutomation/clap")->Apply (registerSwept)->UseManualTime()->Iterations (12);

class PlayingHost final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setPpqPosition ((double) sample / sampleRate * bpm / 60.0);
        info.setIsPlaying (true);
        return info;
    }

    juce::int64 sample = 0;
};

/** The busy kit through the processor in this process, set up by setUp before it is prepared. */
template <typename SetUp>
void runDirectBusyKit (benchmark::State& state, SetUp&& setUp)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor { quenz::createQuenzForHost() };
    setUp (dynamic_cast<quenz::Quenz&> (*processor));
    PlayingHost playHead;
    processor->enableAllBuses();
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    double processingSeconds = 0.0;
    for (auto _ : state)
    {
        midi.clear();
        busyKitNotes (playHead.sample, [&] (int key, int time) {
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 100), time);
        });
        const auto start = std::chrono::steady_clock::now();
        processor->processBlock (buffer, midi);
        processingSeconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        playHead.sample += blockSize;
    }
    state.counters["real_time_factor"] = processingSeconds > 0.0 ? (double) state.iterations() * blockSize / sampleRate / processingSeconds : 0.0;
    processor->releaseResources();
}

void directBusyKitBlock (benchmark::State& state)
{
    runDirectBusyKit (state, [] (quenz::Quenz&) {});
}
BENCHMARK (directBusyKitBlock)->Name ("busyKitBlock/direct");

/** Every voice's saturation at 50 %, its loops on as many lanes as the argument says (1: one voice at a time). */
void directBusyKitSaturatedBlock (benchmark::State& state)
{
    runDirectBusyKit (state, [&] (quenz::Quenz& quenz) {
        quenz.drumVoices.lanes.setLaneCount ((int) state.range (0));
        for (auto* parameter : quenz.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged != nullptr && ranged->getParameterID().endsWith ("sat_saturation"))
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (0.5f));
    });
}
BENCHMARK (directBusyKitSaturatedBlock)->Name ("busyKitBlock/direct/saturated")->ArgName ("lanes")->Arg (1)->Arg (2)->Arg (4)->Arg (8);

/**
 * The busy kit as a CPU without AVX-512 runs it, on one with it: argument 2 as one with AVX2 (the
 * saturation on four lanes of doubles, the drives and shapers on eight of floats, the x86-64-v3
 * loops), argument 1 as a baseline x86-64 one (two lanes of doubles, four of floats, the baseline
 * loops).
 */
void directBusyKitAsOlderCpu (benchmark::State& state)
{
    const bool avx2 = state.range (0) == 2;
    quenz::hotloops::useWide (avx2);
    runDirectBusyKit (state, [&] (quenz::Quenz& quenz) {
        auto& lanes = quenz.drumVoices.lanes;
        lanes.saturation.setLaneCount (avx2 ? 4 : 2);
        lanes.drive.setLaneCount (avx2 ? 8 : 4);
        lanes.shaper.setLaneCount (avx2 ? 8 : 4);
    });
    quenz::hotloops::useWide (true);
}
BENCHMARK (directBusyKitAsOlderCpu)->Name ("busyKitBlock/direct/as")->ArgName ("x86_64_level")->Arg (1)->Arg (2);

//==============================================================================================
void clapLoad (benchmark::State& state)
{
    for (auto _ : state)
    {
        const ClapModule module;
        const auto* plugin = module.create();
        state.PauseTiming();
        plugin->destroy (plugin);
        state.ResumeTiming();
    }
}
BENCHMARK (clapLoad)->Name ("load/clap")->Unit (benchmark::kMillisecond);

void vst3Load (benchmark::State& state)
{
    using namespace Steinberg;
    for (auto _ : state)
    {
        void* handle = dlopen (QUENZ_VST3_MODULE, RTLD_NOW | RTLD_LOCAL);
        auto moduleEntry = handle != nullptr ? reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry")) : nullptr;
        auto getFactory = handle != nullptr ? reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory")) : nullptr;
        if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (handle))
        {
            state.SkipWithError ("the VST3 module did not load");
            return;
        }
        auto* factory = getFactory();
        PClassInfo info {};
        for (int i = 0; i < factory->countClasses(); ++i)
        {
            factory->getClassInfo (i, &info);
            if (std::string (info.category) == kVstAudioEffectClass)
                break;
        }
        Vst::IComponent* component = nullptr;
        factory->createInstance (info.cid, Vst::IComponent_iid, (void**) &component);
        component->initialize (nullptr);

        state.PauseTiming();
        component->terminate();
        component->release();
        factory->release();
        reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"))();
        dlclose (handle);
        state.ResumeTiming();
    }
}
BENCHMARK (vst3Load)->Name ("load/vst3")->Unit (benchmark::kMillisecond);

//==============================================================================================
void clapOpenEditor (benchmark::State& state)
{
    using quenz::test::X11HostWindow;
    if (! X11HostWindow::displayAvailable())
    {
        state.SkipWithError ("no X display");
        return;
    }
    const ClapModule module;
    PollingHost pollingHost;
    const auto* plugin = module.create (&pollingHost.record);
    const auto* gui = static_cast<const clap_plugin_gui*> (plugin->get_extension (plugin, CLAP_EXT_GUI));
    const X11HostWindow window (1822, 1098, 0xff00ff);
    clap_window parent {};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window.id();
    // Where the editor paints its background, away from the resize corner.
    const auto painted = [&] {
        const auto rgb = window.capture (8, 8).rgb.back();
        return rgb != 0xff00ffu && rgb != 0u;
    };

    for (auto _ : state)
    {
        if (! gui->create (plugin, CLAP_WINDOW_API_X11, false) || ! gui->set_parent (plugin, &parent) || ! gui->show (plugin))
        {
            state.SkipWithError ("the editor did not open");
            break;
        }
        while (! painted())
            pollingHost.serve (plugin);

        state.PauseTiming();
        gui->destroy (plugin);
        while (! window.children().empty() || painted())
            pollingHost.serve (plugin);
        state.ResumeTiming();
    }
    plugin->destroy (plugin);
}
BENCHMARK (clapOpenEditor)->Name ("openEditor/clap")->Unit (benchmark::kMillisecond);
// Preset discovery

constexpr int crawlPacks = 50;
constexpr int crawlPresetsPerPack = 40;

/** An indexer that keeps the declared locations, and a receiver that counts presets. */
struct CrawlHost
{
    CrawlHost()
    {
        indexer.clap_version = CLAP_VERSION;
        indexer.name = "bench";
        indexer.indexer_data = this;
        indexer.declare_filetype = [] (const clap_preset_discovery_indexer*, const clap_preset_discovery_filetype*) { return true; };
        indexer.declare_location = [] (const clap_preset_discovery_indexer* i, const clap_preset_discovery_location* location) {
            static_cast<CrawlHost*> (i->indexer_data)->locations.emplace_back (location->location);
            return true;
        };
        indexer.declare_soundpack = [] (const clap_preset_discovery_indexer*, const clap_preset_discovery_soundpack*) { return true; };
        indexer.get_extension = [] (const clap_preset_discovery_indexer*, const char*) -> const void* { return nullptr; };

        receiver.receiver_data = this;
        receiver.on_error = [] (const clap_preset_discovery_metadata_receiver*, std::int32_t, const char*) {};
        receiver.begin_preset = [] (const clap_preset_discovery_metadata_receiver* r, const char*, const char*) {
            ++static_cast<CrawlHost*> (r->receiver_data)->presets;
            return true;
        };
        receiver.add_plugin_id = [] (const clap_preset_discovery_metadata_receiver*, const clap_universal_plugin_id*) {};
        receiver.set_soundpack_id = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
        receiver.set_flags = [] (const clap_preset_discovery_metadata_receiver*, std::uint32_t) {};
        receiver.add_creator = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
        receiver.set_description = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
        receiver.set_timestamps = [] (const clap_preset_discovery_metadata_receiver*, clap_timestamp, clap_timestamp) {};
        receiver.add_feature = [] (const clap_preset_discovery_metadata_receiver*, const char*) {};
        receiver.add_extra_info = [] (const clap_preset_discovery_metadata_receiver*, const char*, const char*) {};
    }

    clap_preset_discovery_indexer indexer {};
    clap_preset_discovery_metadata_receiver receiver {};
    std::vector<std::string> locations;
    int presets = 0;
};

void presetCrawl (benchmark::State& state)
{
    // The module finds its presets root through XDG_DATA_HOME.
    const auto data = std::filesystem::temp_directory_path() / ("quenz-bench-crawl-" + std::to_string (::getpid()));
    const auto root = data / "VESK Audio" / "presets" / "Quenz";
    for (int pack = 0; pack < crawlPacks; ++pack)
    {
        const auto folder = root / ("Pack " + std::to_string (pack));
        std::filesystem::create_directories (folder);
        for (int preset = 0; preset < crawlPresetsPerPack; ++preset)
            juce::File (juce::String ((folder / ("Preset " + std::to_string (preset) + ".vesk")).string()))
                .replaceWithData (QuenzAssets::INIT_vesk, QuenzAssets::INIT_veskSize);
    }
    const char* previous = std::getenv ("XDG_DATA_HOME");
    const std::string previousValue = previous != nullptr ? previous : "";
    setenv ("XDG_DATA_HOME", data.c_str(), 1);

    {
        const ClapModule module;
        const auto* factory = static_cast<const clap_preset_discovery_factory*> (module.entry->get_factory (CLAP_PRESET_DISCOVERY_FACTORY_ID));
        int files = 0;
        double seconds = 0.0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            CrawlHost host;
            const auto* provider = factory->create (factory, &host.indexer, "com.veskaudio.quenz.user-presets");
            provider->init (provider);
            files = 0;
            for (const auto& location : host.locations)
                for (const auto& entry : std::filesystem::directory_iterator (location))
                    if (entry.path().extension() == ".vesk")
                    {
                        ++files;
                        provider->get_metadata (provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, entry.path().c_str(), &host.receiver);
                    }
            provider->destroy (provider);
            seconds += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            if (host.presets != crawlPacks * crawlPresetsPerPack)
            {
                state.SkipWithError ("the crawl missed presets");
                break;
            }
        }
        state.counters["ms_per_file"] = seconds * 1000.0 / ((double) state.iterations() * std::max (files, 1));
    }

    if (previous != nullptr)
        setenv ("XDG_DATA_HOME", previousValue.c_str(), 1);
    else
        unsetenv ("XDG_DATA_HOME");
    std::filesystem::remove_all (data);
}
BENCHMARK (presetCrawl)->Name ("presetCrawl/2000")->Unit (benchmark::kMillisecond);
} // namespace
