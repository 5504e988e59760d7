#pragma once

#include "../AbiExtensions.h"
#include "../ClapExtensions.h"
#include "EmbeddedEditor.h"
#include "HostEventLoop.h"
#include "JuceRuntime.h"
#include "ParameterTable.h"
#include "TransportPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <concurrentqueue/concurrentqueue.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace qlib::clap
{
/** What a module tells the wrapper about its one plug-in. */
struct PluginDefinition
{
    const clap_plugin_descriptor* descriptor = nullptr;
    /** Makes a processor; may throw. Called on JUCE's message thread. */
    std::function<std::unique_ptr<juce::AudioProcessor>()> createProcessor;
    /** False where the process runs JUCE's message loop itself (tests). */
    bool runMessageThread = true;
};

/**
 * A juce::AudioProcessor as a CLAP plug-in instance.
 *
 * - Buses: every output bus of the processor is an audio port, all of them always active (the
 *   processor's buses are all enabled); the first is the main port. No input ports.
 * - Notes: one note input port in the CLAP and MIDI dialects when the processor accepts MIDI.
 *   Note events become MIDI at the same frame (velocity round(127 v), note-ons 1 to 127).
 * - Parameters: the processor's, in its order (see ParameterTable). Host values are set with
 *   AudioProcessorParameter::setValue, without notifying anyone, so nothing echoes back to the
 *   host; the processor's own listeners see them as changes from another thread. Changes and
 *   gestures the processor's editor reports reach the host as events, through a lock-free queue
 *   drained in process, or in flush after asking the host for one.
 * - State: the processor's document, as the VST3 wrapper stores it (the VST3 wrapper's private
 *   trailer is accepted on load and never written).
 * - Threads: the host's main-thread calls that touch the processor run on JUCE's message thread
 *   and wait for it. When the host offers posix-fd-support, its main thread becomes JUCE's
 *   message thread from this instance's init on (HostEventLoop), and those calls run in place.
 *   The audio thread never allocates, locks or logs: the processor renders into channels
 *   allocated at activation, which are then copied to the host's buffers (a juce::AudioBuffer
 *   over more than 32 of the host's channels would allocate at every block).
 * - Editor: offered to every host (a scan may ask with a host that offers no extension at all),
 *   only embedded in an X11 window of the host's (EmbeddedEditor). Floating windows are not
 *   offered. With posix-fd-support the host's main thread runs the editor's events; without it
 *   the plug-in's own message thread does, as it does for an instance without an editor, and
 *   every gui call is carried out there and waited for (the editor's resize requests then come
 *   from that thread: request_resize is thread-safe). set_scale is refused: JUCE reads the
 *   desktop's scale itself. When no X display can be opened, or the editor fails to construct,
 *   create returns false and the instance goes on without one.
 * - Failures: no exception leaves a host's call. Each is logged (through JUCE's logger and the
 *   host's log) and the call returns its failure value; one on the audio thread is logged later,
 *   on the main thread.
 */
class PluginWrapper final : private juce::AudioProcessorParameter::Listener
{
public:
    /** Makes the processor (on JUCE's message thread); throws when that fails. Host main thread. */
    PluginWrapper (const clap_host* host, const PluginDefinition& definition);
    ~PluginWrapper() override;

    PluginWrapper (const PluginWrapper&) = delete;
    PluginWrapper& operator= (const PluginWrapper&) = delete;

    [[nodiscard]] const clap_plugin* getPlugin() const noexcept { return &plugin; }
    [[nodiscard]] juce::AudioProcessor& getProcessor() const noexcept { return *processor; }
    [[nodiscard]] const ParameterTable& getParameters() const noexcept { return *parameters; }

    /** Creates an instance for a host: its clap_plugin, or null (logged) when that fails. */
    static const clap_plugin* create (const clap_host* host, const PluginDefinition& definition) noexcept;

private:
    struct HostMessage
    {
        enum class Kind : std::uint8_t
        {
            gestureBegin,
            value,
            gestureEnd,
        };
        Kind kind;
        std::uint32_t entry;
        float normalised;
    };

    static PluginWrapper& of (const clap_plugin* plugin) noexcept { return *static_cast<PluginWrapper*> (plugin->plugin_data); }

    // clap_plugin
    bool init();
    bool activate (double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void deactivate();
    clap_process_status process (const clap_process& process) noexcept;
    const void* getExtension (const char* id) const noexcept;
    void onMainThread();

    // Editor
    [[nodiscard]] bool offersEditor() const noexcept;
    bool createEditor (const char* api, bool isFloating);
    void destroyEditor();
    /** Runs function (EmbeddedEditor&) → bool on JUCE's message thread and waits for it; false
        without an editor, or (logged) when it throws. Host main thread. */
    template <typename Function>
    bool withEditor (const char* call, Function&& function) noexcept;

    // Parameters
    bool getParameterInfo (std::uint32_t index, clap_param_info& info) const;
    bool valueToText (clap_id id, double value, char* buffer, std::uint32_t capacity) const;
    bool textToValue (clap_id id, const char* text, double& value) const;
    void applyParameterEvent (const clap_event_header& event) noexcept;
    void sendQueuedToHost (const clap_output_events* out) noexcept;

    // State and presets
    bool saveState (const clap_ostream& stream);
    bool loadState (const clap_istream& stream);
    bool loadPreset (std::uint32_t kind, const char* location, const char* loadKey);
    void rescanValues() const;

    // Audio
    void readEvents (const clap_input_events* events, std::uint32_t frames) noexcept;
    void addNote (const clap_event_note& note, bool isOn, std::uint32_t frames) noexcept;
    void copyOutputs (const clap_process& process) noexcept;

    // juce::AudioProcessorParameter::Listener (the processor's editor, on the message thread)
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void queueForHost (int parameterIndex, HostMessage::Kind kind, float normalised);

    /** Logs a failure of a host's call (main thread). */
    void logFailure (const char* call, const char* what) const;
    template <typename Result, typename Function>
    Result guarded (const char* call, Result failure, Function&& function) noexcept;

    const clap_host* const host;
    const PluginDefinition& definition;
    clap_plugin plugin {};

    // From the host, after init.
    const clap_host_params* hostParams = nullptr;
    const clap_host_log* hostLog = nullptr;
    const clap_host_thread_check* hostThreadCheck = nullptr;
    const clap_host_preset_load* hostPresetLoad = nullptr;
    const clap_host_gui* hostGui = nullptr;

    JuceRuntime runtime;
    /** While the host's main thread runs JUCE's events (posix-fd-support); set by init. */
    std::unique_ptr<HostEventLoop::Attachment> hostEventLoop;
    std::unique_ptr<juce::AudioProcessor> processor;
    clap_juce_audio_processor_capabilities* capabilities = nullptr;
    std::unique_ptr<ParameterTable> parameters;
    TransportPlayHead playHead;
    std::unique_ptr<EmbeddedEditor> editor;

    // Audio thread, sized at activation.
    juce::AudioBuffer<float> renderBuffer;
    juce::MidiBuffer midi;
    std::vector<int> firstChannelOfBus;
    double sampleRate = 0.0;
    std::uint32_t maxFrames = 0;
    std::atomic<bool> active { false };
    std::atomic<bool> processing { false };

    /** Set while this wrapper applies a state or preset on the message thread: the processor's
        parameter notifications then are not the user's, and the host rescans afterwards. */
    std::atomic<bool> applyingLoad { false };
    moodycamel::ConcurrentQueue<HostMessage> toHost;
    std::atomic<bool> audioThreadFailed { false };

    static constexpr int midiBytesReserved = 64 * 1024;
};
} // namespace qlib::clap
