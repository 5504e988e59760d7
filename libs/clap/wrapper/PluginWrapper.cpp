/*
 * Bridges a JUCE AudioProcessor to one CLAP plug-in instance. The constructor makes the processor
 * on JUCE's message thread, builds the ParameterTable, listens to every parameter and fills the
 * clap_plugin callbacks, most of them through guarded so that an exception becomes a logged
 * failure value. On the audio thread, process turns host events into MIDI and parameter changes,
 * sends the host the parameter changes that listeners queued, renders into a buffer sized at
 * activation and copies each output bus out. Main-thread calls that touch the processor or editor
 * run through callOnMessageThread. getExtension hands out static tables depending on what the
 * processor and host offer.
 */
#include "PluginWrapper.h"

#include "MessageThreadCall.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace qlib::clap
{
namespace
{
    /** Copies a text into a fixed-size field, cut to fit, always terminated. */
    void copyText (char* destination, std::size_t capacity, const std::string& text) noexcept
    {
        // With no room, not even the terminator can be written, so nothing is touched.
        if (capacity == 0)
            return;
        // One byte is kept for the terminator and the rest of the field is zeroed. With capacity
        // 8, "Cutoff frequency" becomes "Cutoff " followed by a single zero byte.
        const auto n = std::min (capacity - 1, text.size());
        std::memcpy (destination, text.data(), n);
        std::memset (destination + n, 0, capacity - n);
    }

    /** The size of the VST3 wrapper's private trailer at the end of a document, or 0. */
    std::size_t juceTrailerSize (const char* data, std::size_t size) noexcept
    {
        // The VST3 wrapper appends: 8 zero bytes, its private data, the private data's size as a
        // little-endian 64-bit number, and the text "JUCEPrivateData".
        constexpr std::string_view magic = "JUCEPrivateData";
        constexpr auto sizeField = sizeof (std::uint64_t);
        // The document must hold at least the magic text and two 8-byte fields, and it must end
        // with the magic text. Otherwise it is used whole.
        if (size < magic.size() + 2 * sizeField || std::string_view (data + size - magic.size(), magic.size()) != magic)
            return 0;
        std::uint64_t privateSize = 0;
        // The size is built byte by byte, so it reads the same on hosts of either byte order.
        for (std::size_t i = 0; i < sizeField; ++i)
            privateSize |= (std::uint64_t) (std::uint8_t) data[size - magic.size() - sizeField + i] << (8 * i);
        // A declared size larger than the room before the fixed fields means there is no trailer.
        // Returning 0 here also keeps the sum below from going past the document.
        if (privateSize > size - magic.size() - 2 * sizeField)
            return 0;
        // A private size of 10 gives 10 + 15 + 16 = 41 bytes to cut off the end.
        return (std::size_t) privateSize + magic.size() + 2 * sizeField;
    }

    /** Where events past the block's end go: its last frame. */
    constexpr std::uint32_t lastFrame (std::uint32_t frames) noexcept { return frames > 0 ? frames - 1 : 0; }

    std::uint8_t midiVelocity (double velocity, int lowest) noexcept
    {
        // A velocity of 0.5 gives round(63.5) = 64. Values above 1 are clamped to 127 below.
        const auto scaled = std::round (127.0 * (velocity >= 0.0 ? velocity : 0.0)); // NaN counts as 0
        // Note-ons pass lowest 1 so that velocity 0 never reaches the processor as a note-on,
        // which MIDI reads as a note-off.
        return (std::uint8_t) juce::jlimit ((double) lowest, 127.0, scaled);
    }
} // namespace

//==============================================================================================
PluginWrapper::PluginWrapper (const clap_host* hostToUse, const PluginDefinition& definitionToUse)
    : host (hostToUse),
      definition (definitionToUse),
      runtime (definitionToUse.runMessageThread),
      toHost (1024)
{
    // The processor and its play head are set up on JUCE's message thread. Anything thrown here
    // leaves the constructor, and create turns it into null.
    callOnMessageThread ([this] {
        processor = definition.createProcessor();
        if (processor == nullptr)
            throw std::runtime_error ("the processor could not be made");
        // Every port a host sees is active; the processor renders into all of its buses.
        processor->enableAllBuses();
        processor->setPlayHead (&playHead);
    });
    // Null when the processor does not implement the capabilities interface. The note-name, preset
    // and state-acceptance paths check for that.
    capabilities = dynamic_cast<clap_juce_audio_processor_capabilities*> (processor.get());
    parameters = std::make_unique<ParameterTable> (*processor);
    // Listening to every parameter lets changes made by the processor or editor reach
    // queueForHost, which forwards them to the host.
    for (std::size_t i = 0; i < parameters->size(); ++i)
        (*parameters)[i].parameter->addListener (this);

    plugin.desc = definition.descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin* p) { return of (p).guarded ("init", false, [&] { return of (p).init(); }); };
    // The instance owns itself from create onward, and the host's destroy call is what frees it.
    plugin.destroy = [] (const clap_plugin* p) { delete &of (p); };
    plugin.activate = [] (const clap_plugin* p, double rate, std::uint32_t minFrames, std::uint32_t maxFramesCount) {
        return of (p).guarded ("activate", false, [&] { return of (p).activate (rate, minFrames, maxFramesCount); });
    };
    plugin.deactivate = [] (const clap_plugin* p) {
        of (p).guarded ("deactivate", false, [&] { return of (p).deactivate(), true; });
    };
    // processing is set while the host runs blocks, and queueForHost reads it to decide whether to
    // ask the host for a flush.
    plugin.start_processing = [] (const clap_plugin* p) { return of (p).processing = true; };
    plugin.stop_processing = [] (const clap_plugin* p) { of (p).processing = false; };
    plugin.reset = [] (const clap_plugin* p) {
        auto& wrapper = of (p);
        try
        {
            wrapper.processor->reset();
        }
        catch (...)
        {
            // Runs on the audio thread, like process, so the failure is only flagged, and
            // on_main_thread logs it later.
            wrapper.audioThreadFailed = true;
            wrapper.host->request_callback (wrapper.host);
        }
    };
    plugin.process = [] (const clap_plugin* p, const clap_process* block) {
        return block != nullptr ? of (p).process (*block) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin* p, const char* id) { return id != nullptr ? of (p).getExtension (id) : nullptr; };
    // This is where a failure flagged on the audio thread gets logged.
    plugin.on_main_thread = [] (const clap_plugin* p) { of (p).guarded ("on_main_thread", false, [&] { return of (p).onMainThread(), true; }); };
}

PluginWrapper::~PluginWrapper()
{
    try
    {
        // Listeners are removed first so that no parameter callback reaches a wrapper that is
        // being torn down.
        for (std::size_t i = 0; i < parameters->size(); ++i)
            (*parameters)[i].parameter->removeListener (this);
        callOnMessageThread ([this] {
            // The editor goes before the processor, since the editor is made from the processor.
            // Resources are released only if the host never deactivated.
            editor.reset();
            if (active)
                processor->releaseResources();
            processor.reset();
        });
    }
    catch (const std::exception& e)
    {
        logFailure ("destroy", e.what());
        // Even if the message-thread call fails, the processor is still destroyed here.
        processor.reset();
    }
    catch (...)
    {
        logFailure ("destroy", "unknown error");
        processor.reset();
    }
}

const clap_plugin* PluginWrapper::create (const clap_host* host, const PluginDefinition& definition) noexcept
{
    // No instance exists to log through: a processor that fails to construct logs for itself.
    try
    {
        // Needs a host, a descriptor and a callable factory function. Anything thrown while the
        // instance is being built becomes null.
        if (host == nullptr || definition.descriptor == nullptr || ! definition.createProcessor)
            return nullptr;
        return (new PluginWrapper (host, definition))->getPlugin();
    }
    catch (...)
    {
        return nullptr;
    }
}

void PluginWrapper::logFailure (const char* call, const char* what) const
{
    try
    {
        // Always written to JUCE's log. It also goes to the host's log once init has fetched that
        // extension. Any error is swallowed so the noexcept callers can use it.
        const auto message = std::string ("CLAP ") + call + " failed: " + what;
        juce::Logger::writeToLog (message);
        if (hostLog != nullptr)
            hostLog->log (host, CLAP_LOG_ERROR, message.c_str());
    }
    catch (...)
    {
    }
}

template <typename Result, typename Function>
Result PluginWrapper::guarded (const char* call, Result failure, Function&& function) noexcept
{
    try
    {
        // Any exception is logged under the call's name and turned into the given failure value.
        return function();
    }
    catch (const std::exception& e)
    {
        logFailure (call, e.what());
    }
    catch (...)
    {
        logFailure (call, "unknown error");
    }
    return failure;
}

//==============================================================================================
bool PluginWrapper::init()
{
    // Tolerates a host with no get_extension: every extension is then null and its features are
    // simply skipped.
    const auto extension = [this] (const char* id) { return host->get_extension != nullptr ? host->get_extension (host, id) : nullptr; };
    hostParams = static_cast<const clap_host_params*> (extension (CLAP_EXT_PARAMS));
    hostLog = static_cast<const clap_host_log*> (extension (CLAP_EXT_LOG));
    hostThreadCheck = static_cast<const clap_host_thread_check*> (extension (CLAP_EXT_THREAD_CHECK));
    hostPresetLoad = static_cast<const clap_host_preset_load*> (extension (CLAP_EXT_PRESET_LOAD));
    // Falls back to the older preset-load id when the host does not offer the current one.
    if (hostPresetLoad == nullptr)
        hostPresetLoad = static_cast<const clap_host_preset_load*> (extension (CLAP_EXT_PRESET_LOAD_COMPAT));
    hostGui = static_cast<const clap_host_gui*> (extension (CLAP_EXT_GUI));

    const auto* fdSupport = static_cast<const clap_host_posix_fd_support*> (extension (CLAP_EXT_POSIX_FD_SUPPORT));
    // The host event loop is attached at most once, and only when the host gives all three
    // descriptor calls.
    if (hostEventLoop == nullptr && fdSupport != nullptr && fdSupport->register_fd != nullptr && fdSupport->modify_fd != nullptr
        && fdSupport->unregister_fd != nullptr)
        hostEventLoop = HostEventLoop::attach (*host, *fdSupport, definition.runMessageThread);
    return true;
}

//==============================================================================================
bool PluginWrapper::offersEditor() const noexcept
{
    return processor->hasEditor();
}

bool PluginWrapper::createEditor (const char* api, bool isFloating)
{
    // Only an embedded X11 window is offered, and only one editor at a time.
    if (editor != nullptr || isFloating || api == nullptr || std::strcmp (api, CLAP_WINDOW_API_X11) != 0 || ! offersEditor())
        return false;
    // hasDisplay may open the display, so it runs on JUCE's message thread like every other JUCE
    // call here.
    if (! callOnMessageThread ([] { return HostEventLoop::hasDisplay(); }))
    {
        logFailure ("gui.create", "no X display could be opened");
        return false;
    }
    callOnMessageThread ([this] { editor = std::make_unique<EmbeddedEditor> (*processor, *host, hostGui); });
    return true;
}

void PluginWrapper::destroyEditor()
{
    callOnMessageThread ([this] { editor.reset(); });
}

template <typename Function>
bool PluginWrapper::withEditor (const char* call, Function&& function) noexcept
{
    // Only the host's main thread creates and destroys the editor, so it cannot go away while
    // this call waits for JUCE's message thread.
    if (editor == nullptr)
        return false;
    // With no editor the call answers false without waiting. An exception from the editor or from
    // the message-thread call also gives false.
    return guarded (call, false, [&] { return callOnMessageThread ([&] { return function (*editor); }); });
}

bool PluginWrapper::activate (double newSampleRate, std::uint32_t, std::uint32_t maxFramesCount)
{
    // Rejects a second activation, a rate that is not positive (the negated comparison also
    // catches NaN), zero frames, and frame counts that do not fit JUCE's int.
    if (active || ! (newSampleRate > 0.0) || maxFramesCount == 0 || maxFramesCount > (std::uint32_t) std::numeric_limits<int>::max())
        return false;

    callOnMessageThread ([this, newSampleRate, maxFramesCount] {
        // The rate and block size are set before prepareToPlay so that the processor sees them
        // while preparing.
        processor->setRateAndBufferSizeDetails (newSampleRate, (int) maxFramesCount);
        processor->prepareToPlay (newSampleRate, (int) maxFramesCount);
    });

    // The processor renders into a single buffer with as many channels as the larger of its input
    // and output counts.
    const auto numChannels = juce::jmax (processor->getTotalNumInputChannels(), processor->getTotalNumOutputChannels());
    renderBuffer.setSize (numChannels, (int) maxFramesCount);
    // Reserving here lets process add MIDI events without allocating for ordinary event counts.
    midi.ensureSize (midiBytesReserved);
    firstChannelOfBus.clear();
    // Records where each output bus begins in the render buffer, for copyOutputs.
    for (int bus = 0; bus < processor->getBusCount (false); ++bus)
        firstChannelOfBus.push_back (processor->getChannelIndexInProcessBlockBuffer (false, bus, 0));

    sampleRate = newSampleRate;
    maxFrames = maxFramesCount;
    // Set last, after everything process depends on is ready.
    active = true;
    return true;
}

void PluginWrapper::deactivate()
{
    // Deactivating twice does nothing.
    if (! active)
        return;
    active = false;
    callOnMessageThread ([this] { processor->releaseResources(); });
}

void PluginWrapper::onMainThread()
{
    // exchange clears the flag, so a run of failing blocks is logged once per main-thread
    // callback.
    if (audioThreadFailed.exchange (false))
        logFailure ("process", "the processor threw on the audio thread");
}

//==============================================================================================
clap_process_status PluginWrapper::process (const clap_process& block) noexcept
{
    const auto frames = block.frames_count;
    // Blocks longer than the activation's maximum would overrun the render buffer.
    if (! active || frames > maxFrames)
        return CLAP_PROCESS_ERROR;

    try
    {
        // Incoming events are read before the queued changes are sent and before rendering, so the
        // block renders with the host's parameter values and notes of this block.
        midi.clear();
        readEvents (block.in_events, frames);
        sendQueuedToHost (block.out_events);
        // The host's transport for this block is handed to the processor through playHead.
        playHead.setTransport (block.transport);

        // Keeps the allocation made at activation: only the channel pointers move.
        renderBuffer.setSize (renderBuffer.getNumChannels(), (int) frames, false, false, true);
        processor->processBlock (renderBuffer, midi);
        // The audio ports declare no inputs, so only outputs are copied back to the host.
        copyOutputs (block);
        return CLAP_PROCESS_CONTINUE;
    }
    catch (...)
    {
        // Logged on the main thread: nothing here may allocate.
        audioThreadFailed = true;
        host->request_callback (host);
        return CLAP_PROCESS_ERROR;
    }
}

void PluginWrapper::readEvents (const clap_input_events* events, std::uint32_t frames) noexcept
{
    // A missing list or missing calls mean the block has no events.
    if (events == nullptr || events->size == nullptr || events->get == nullptr)
        return;

    const auto count = events->size (events);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const auto* header = events->get (events, i);
        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        switch (header->type)
        {
            case CLAP_EVENT_NOTE_ON:
            case CLAP_EVENT_NOTE_OFF:
                // The size check keeps a short event from being read as a whole note.
                if (header->size >= sizeof (clap_event_note))
                    addNote (*reinterpret_cast<const clap_event_note*> (header), header->type == CLAP_EVENT_NOTE_ON, frames);
                break;

            case CLAP_EVENT_MIDI:
                if (header->size >= sizeof (clap_event_midi) && processor->acceptsMidi())
                {
                    const auto& event = *reinterpret_cast<const clap_event_midi*> (header);
                    const auto status = event.data[0];
                    // Channel messages only: system messages (sysex among them) carry nothing here.
                    if (event.port_index != 0 || status < 0x80 || status >= 0xf0)
                        break;
                    // Taking the length from the status byte sends 2 bytes for a program change
                    // (0xC0) and 3 for a note-on.
                    const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (status);
                    // An event timed past the block is moved to its last frame.
                    midi.addEvent (event.data, length, (int) std::min (header->time, lastFrame (frames)));
                }
                break;

            case CLAP_EVENT_PARAM_VALUE:
            case CLAP_EVENT_PARAM_MOD:
                applyParameterEvent (*header);
                break;

            default:
                break;
        }
    }
}

void PluginWrapper::addNote (const clap_event_note& note, bool isOn, std::uint32_t frames) noexcept
{
    // Only key 0 to 127 on port 0, or on -1, which stands for any port.
    if (! processor->acceptsMidi() || note.key < 0 || note.key > 127 || (note.port_index != 0 && note.port_index != -1))
        return;
    // A channel outside 0 to 15, including -1, which stands for any channel, is played on channel
    // 0.
    const auto channel = (std::uint8_t) (note.channel >= 0 && note.channel < 16 ? note.channel : 0);
    // A note-on on channel 2, key 60, velocity 0.5 gives 0x92, 60, 64.
    const std::uint8_t bytes[3] { (std::uint8_t) ((isOn ? 0x90 : 0x80) | channel),
                                  (std::uint8_t) note.key,
                                  midiVelocity (note.velocity, isOn ? 1 : 0) };
    midi.addEvent (bytes, 3, (int) std::min (note.header.time, lastFrame (frames)));
}

void PluginWrapper::applyParameterEvent (const clap_event_header& header) noexcept
{
    // Used both by process and by params.flush, so it checks the event space itself.
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    if (header.type == CLAP_EVENT_PARAM_VALUE && header.size >= sizeof (clap_event_param_value))
    {
        const auto& event = reinterpret_cast<const clap_event_param_value&> (header);
        if (const auto* entry = parameters->find (event.param_id, event.cookie))
        {
            // Converts the host's value to a normalised one, so a NaN host value yields NaN and is
            // dropped.
            const auto normalised = entry->toNormalised (event.value);
            // Not notifying anyone: nothing goes back to the host, and no listener lock is taken.
            if (! std::isnan (normalised))
                entry->parameter->setValue (normalised);
        }
    }
    else if (header.type == CLAP_EVENT_PARAM_MOD && header.size >= sizeof (clap_event_param_mod))
    {
        const auto& event = reinterpret_cast<const clap_event_param_mod&> (header);
        // Monophonic modulation only: one addressed to a note, key or channel is not ours.
        const auto isGlobal = event.note_id == -1 && event.key == -1 && event.channel == -1;
        // PARAM_MOD events count only for entries whose modulation was kept when the table was
        // built.
        if (const auto* entry = parameters->find (event.param_id, event.cookie); entry != nullptr && entry->modulation != nullptr && isGlobal)
            entry->modulation->applyMonophonicModulation (event.amount);
    }
}

void PluginWrapper::sendQueuedToHost (const clap_output_events* out) noexcept
{
    HostMessage message;
    // The queue is emptied even when the host gives no output list, and in that case the messages
    // are dropped.
    while (toHost.try_dequeue (message))
    {
        if (out == nullptr || out->try_push == nullptr)
            continue;
        const auto& entry = (*parameters)[message.entry];
        if (message.kind == HostMessage::Kind::value)
        {
            clap_event_param_value event {};
            // Time 0 puts the event at the start of the block. Note, port, channel and key set to
            // -1 make it apply to all of them.
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = entry.id;
            // The cookie is this entry's address, so the host can hand it back and take find's
            // fast path.
            event.cookie = const_cast<ParameterEntry*> (&entry);
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = entry.toHost (message.normalised);
            out->try_push (out, &event.header);
        }
        else
        {
            clap_event_param_gesture event {};
            // Gesture begin and end carry only the id, with no value.
            const auto type = message.kind == HostMessage::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END;
            event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
            event.param_id = entry.id;
            out->try_push (out, &event.header);
        }
    }
}

void PluginWrapper::copyOutputs (const clap_process& block) noexcept
{
    const auto frames = (int) block.frames_count;
    for (std::uint32_t port = 0; port < block.audio_outputs_count && block.audio_outputs != nullptr; ++port)
    {
        auto& output = block.audio_outputs[port];
        // A mask of 0 tells the host that no channel holds a constant value.
        output.constant_mask = 0;
        if (output.data32 == nullptr)
            continue;
        const auto bus = (int) port;
        // Ports past the processor's buses get 0 channels, so all of their channels are zeroed.
        const auto busChannels = bus < (int) firstChannelOfBus.size() ? processor->getChannelCountOfBus (false, bus) : 0;
        for (std::uint32_t channel = 0; channel < output.channel_count; ++channel)
        {
            auto* destination = output.data32[channel];
            if (destination == nullptr)
                continue;
            // Host channels past the bus's own count have no source and are written as silence.
            const auto source = (int) channel < busChannels ? firstChannelOfBus[(std::size_t) bus] + (int) channel : -1;
            if (source >= 0 && source < renderBuffer.getNumChannels())
                std::memcpy (destination, renderBuffer.getReadPointer (source), sizeof (float) * (std::size_t) frames);
            else
                std::memset (destination, 0, sizeof (float) * (std::size_t) frames);
        }
    }
}

//==============================================================================================
void PluginWrapper::parameterValueChanged (int parameterIndex, float newValue)
{
    // Listener callbacks run on whichever thread changed the parameter, so both of them only
    // queue.
    queueForHost (parameterIndex, HostMessage::Kind::value, newValue);
}

void PluginWrapper::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    queueForHost (parameterIndex, gestureIsStarting ? HostMessage::Kind::gestureBegin : HostMessage::Kind::gestureEnd, 0.0f);
}

void PluginWrapper::queueForHost (int parameterIndex, HostMessage::Kind kind, float normalised)
{
    // Changes made while loading a state or preset are not sent one by one. The host is asked to
    // rescan afterwards.
    if (applyingLoad)
        return;
    const auto* entry = parameters->atProcessorIndex (parameterIndex);
    if (entry == nullptr)
        return;
    // The message stores the entry's position, which is found from its address in the table.
    toHost.enqueue ({ kind, (std::uint32_t) (entry - &(*parameters)[0]), normalised });
    // While the host processes, the next block carries the events; otherwise it must flush.
    const auto onAudioThread = hostThreadCheck != nullptr && hostThreadCheck->is_audio_thread != nullptr
                               && hostThreadCheck->is_audio_thread (host);
    // A flush is asked for only from outside the audio thread while not processing. In any other
    // case process sends the changes with its next block.
    if (! processing && ! onAudioThread && hostParams != nullptr)
        hostParams->request_flush (host);
}

bool PluginWrapper::getParameterInfo (std::uint32_t index, clap_param_info& info) const
{
    if (index >= parameters->size())
        return false;
    const auto& entry = (*parameters)[index];
    info.id = entry.id;
    info.flags = entry.flags;
    info.cookie = const_cast<ParameterEntry*> (&entry);
    // The name is asked for at the field's length minus the terminator, and copyText cuts it to
    // fit again.
    copyText (info.name, sizeof (info.name), entry.parameter->getName ((int) sizeof (info.name) - 1).toStdString());
    copyText (info.module, sizeof (info.module), entry.module);
    info.min_value = 0.0;
    info.max_value = entry.maxValue();
    // Hosts see stepped parameters on 0 to numValues - 1, so the default is converted like any
    // other value.
    info.default_value = entry.toHost (entry.parameter->getDefaultValue());
    return true;
}

bool PluginWrapper::valueToText (clap_id id, double value, char* buffer, std::uint32_t capacity) const
{
    const auto* entry = parameters->find (id);
    // A non-finite host value is refused before it is converted.
    if (entry == nullptr || buffer == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;
    const auto text = entry->parameter->getText (entry->toNormalised (value), (int) capacity - 1).toStdString();
    copyText (buffer, capacity, text);
    return true;
}

bool PluginWrapper::textToValue (clap_id id, const char* text, double& value) const
{
    const auto* entry = parameters->find (id);
    if (entry == nullptr || text == nullptr)
        return false;
    const auto normalised = entry->parameter->getValueForText (juce::String::fromUTF8 (text));
    // A text the parameter cannot parse is refused when it yields a value that is not finite.
    if (! std::isfinite (normalised))
        return false;
    value = entry->toHost (normalised);
    return true;
}

void PluginWrapper::rescanValues() const
{
    if (hostParams != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);
}

//==============================================================================================
bool PluginWrapper::saveState (const clap_ostream& stream)
{
    juce::MemoryBlock document;
    // JUCE writes the state on its message thread, and the document is then written out from this
    // thread.
    callOnMessageThread ([this, &document] { processor->getStateInformation (document); });

    // Hosts may take fewer bytes than offered.
    const auto* data = static_cast<const char*> (document.getData());
    auto remaining = (std::uint64_t) document.getSize();
    while (remaining > 0)
    {
        const auto written = stream.write (&stream, data, remaining);
        // A write of zero or less, or a count above what was offered, stops the save as failed.
        if (written <= 0 || (std::uint64_t) written > remaining)
            return false;
        data += written;
        remaining -= (std::uint64_t) written;
    }
    return true;
}

bool PluginWrapper::loadState (const clap_istream& stream)
{
    std::vector<char> document;
    char chunk[4096];
    for (;;)
    {
        const auto read = stream.read (&stream, chunk, sizeof (chunk));
        // A negative count, or one larger than the chunk, fails the load. A count of 0 ends the
        // stream.
        if (read < 0 || read > (std::int64_t) sizeof (chunk))
            return false;
        if (read == 0)
            break;
        document.insert (document.end(), chunk, chunk + read);
    }
    // setStateInformation takes an int size.
    if (document.size() > (std::size_t) std::numeric_limits<int>::max())
        return false;
    // Documents saved by JUCE's VST3 wrapper lose their private trailer, so the processor sees
    // only its own state.
    const auto size = document.size() - juceTrailerSize (document.data(), document.size());

    applyingLoad = true;
    // The guard clears applyingLoad even if the message-thread call throws.
    const juce::ScopeGuard endLoad { [this] { applyingLoad = false; } };
    const auto accepted = callOnMessageThread ([this, &document, size] {
        processor->setStateInformation (document.data(), (int) size);
        // Without the capabilities interface, every state counts as accepted.
        return capabilities == nullptr || capabilities->wasLastStateAccepted();
    });
    // The host rescans the values even after a refused state, since the processor may have changed
    // some of them.
    rescanValues();
    return accepted;
}

bool PluginWrapper::loadPreset (std::uint32_t kind, const char* location, const char* loadKey)
{
    auto loaded = false;
    if (capabilities != nullptr && capabilities->supportsPresetLoad())
    {
        applyingLoad = true;
        const juce::ScopeGuard endLoad { [this] { applyingLoad = false; } };
        // Runs on JUCE's message thread with listener echoes muted, like loadState.
        loaded = callOnMessageThread ([this, kind, location, loadKey] { return capabilities->presetLoadFromLocation (kind, location, loadKey); });
    }

    if (loaded)
        rescanValues();
    // When the host has the preset-load extension, it hears the outcome either way. A failure is
    // reported with error code 0.
    if (hostPresetLoad != nullptr)
    {
        if (loaded && hostPresetLoad->loaded != nullptr)
            hostPresetLoad->loaded (host, kind, location, loadKey);
        else if (! loaded && hostPresetLoad->on_error != nullptr)
            hostPresetLoad->on_error (host, kind, location, loadKey, 0, "The preset could not be loaded");
    }
    return loaded;
}

//==============================================================================================
const void* PluginWrapper::getExtension (const char* id) const noexcept
{
    static constexpr clap_plugin_audio_ports audioPorts {
        [] (const clap_plugin* p, bool isInput) -> std::uint32_t {
            // Only outputs: one port for each of the processor's output buses.
            return isInput ? 0u : (std::uint32_t) of (p).processor->getBusCount (false);
        },
        [] (const clap_plugin* p, std::uint32_t index, bool isInput, clap_audio_port_info* info) {
            auto& processor = *of (p).processor;
            if (isInput || info == nullptr || index >= (std::uint32_t) processor.getBusCount (false))
                return false;
            return of (p).guarded ("audio_ports.get", false, [&] {
                const auto* bus = processor.getBus (false, (int) index);
                const auto channels = bus->getDefaultLayout().size();
                info->id = index;
                copyText (info->name, sizeof (info->name), bus->getName().toStdString());
                // The first bus is the main port. A layout other than 1 or 2 channels gets no port
                // type, and no port is paired for in-place processing.
                info->flags = index == 0 ? CLAP_AUDIO_PORT_IS_MAIN : 0u;
                info->channel_count = (std::uint32_t) channels;
                info->port_type = channels == 2 ? CLAP_PORT_STEREO : (channels == 1 ? CLAP_PORT_MONO : nullptr);
                info->in_place_pair = CLAP_INVALID_ID;
                return true;
            });
        },
    };

    static constexpr clap_plugin_note_ports notePorts {
        [] (const clap_plugin* p, bool isInput) -> std::uint32_t {
            // One note input port when the processor accepts MIDI, and none otherwise.
            return isInput && of (p).processor->acceptsMidi() ? 1u : 0u;
        },
        [] (const clap_plugin* p, std::uint32_t index, bool isInput, clap_note_port_info* info) {
            if (! isInput || index != 0 || info == nullptr || ! of (p).processor->acceptsMidi())
                return false;
            info->id = 0;
            // The port takes both CLAP notes and raw MIDI, and readEvents handles both.
            info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
            info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
            copyText (info->name, sizeof (info->name), "Note Input");
            return true;
        },
    };

    static constexpr clap_plugin_params params {
        [] (const clap_plugin* p) { return (std::uint32_t) of (p).parameters->size(); },
        [] (const clap_plugin* p, std::uint32_t index, clap_param_info* info) {
            return info != nullptr && of (p).guarded ("params.get_info", false, [&] { return of (p).getParameterInfo (index, *info); });
        },
        [] (const clap_plugin* p, clap_id id, double* value) {
            const auto* entry = of (p).parameters->find (id);
            if (entry == nullptr || value == nullptr)
                return false;
            *value = entry->toHost (entry->parameter->getValue());
            return true;
        },
        [] (const clap_plugin* p, clap_id id, double value, char* buffer, std::uint32_t capacity) {
            return of (p).guarded ("params.value_to_text", false, [&] { return of (p).valueToText (id, value, buffer, capacity); });
        },
        [] (const clap_plugin* p, clap_id id, const char* text, double* value) {
            return value != nullptr && of (p).guarded ("params.text_to_value", false, [&] { return of (p).textToValue (id, text, *value); });
        },
        [] (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out) {
            // Flush applies parameter events outside process and then sends the host the changes
            // queued meanwhile.
            auto& wrapper = of (p);
            if (in != nullptr && in->size != nullptr && in->get != nullptr)
                for (std::uint32_t i = 0, n = in->size (in); i < n; ++i)
                    if (const auto* header = in->get (in, i))
                        wrapper.applyParameterEvent (*header);
            wrapper.sendQueuedToHost (out);
        },
    };

    static constexpr clap_plugin_state state {
        [] (const clap_plugin* p, const clap_ostream* stream) {
            return stream != nullptr && of (p).guarded ("state.save", false, [&] { return of (p).saveState (*stream); });
        },
        [] (const clap_plugin* p, const clap_istream* stream) {
            return stream != nullptr && of (p).guarded ("state.load", false, [&] { return of (p).loadState (*stream); });
        },
    };

    static constexpr clap_plugin_note_name noteName {
        [] (const clap_plugin* p) -> std::uint32_t {
            // Handed out only when capabilities is set. A negative count becomes 0.
            return (std::uint32_t) juce::jmax (0, of (p).capabilities->noteNameCount());
        },
        [] (const clap_plugin* p, std::uint32_t index, clap_note_name* name) {
            // Indexes beyond int's range are refused before the cast.
            return name != nullptr && index <= (std::uint32_t) std::numeric_limits<int>::max()
                   && of (p).capabilities->noteNameGet ((int) index, name);
        },
    };

    static constexpr clap_plugin_latency latency {
        [] (const clap_plugin* p) { return (std::uint32_t) juce::jmax (0, of (p).processor->getLatencySamples()); },
    };

    static constexpr clap_plugin_tail tail {
        [] (const clap_plugin* p) -> std::uint32_t {
            const auto& wrapper = of (p);
            // The tail is given in frames: 0.5 seconds at 48000 Hz gives 24000. A negative or NaN
            // length gives 0, and an infinite one is clamped to int32's maximum.
            const auto frames = wrapper.processor->getTailLengthSeconds() * wrapper.sampleRate;
            if (! (frames > 0.0))
                return 0;
            return (std::uint32_t) std::min (std::round (frames), (double) std::numeric_limits<std::int32_t>::max());
        },
    };

    static constexpr clap_plugin_preset_load presetLoad {
        [] (const clap_plugin* p, std::uint32_t kind, const char* location, const char* loadKey) {
            return of (p).guarded ("preset_load.from_location", false, [&] { return of (p).loadPreset (kind, location, loadKey); });
        },
    };

    // Every call that reaches the editor runs on JUCE's message thread and is waited for: in
    // place where the host's main thread runs JUCE's events, else on the plug-in's own thread.
    static constexpr clap_plugin_gui gui {
        [] (const clap_plugin* p, const char* api, bool isFloating) {
            // Supports only the X11 API, embedded in a host window, and only when the processor
            // has an editor.
            return api != nullptr && ! isFloating && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && of (p).offersEditor();
        },
        [] (const clap_plugin* p, const char** api, bool* isFloating) {
            if (api == nullptr || isFloating == nullptr || ! of (p).offersEditor())
                return false;
            *api = CLAP_WINDOW_API_X11;
            *isFloating = false;
            return true;
        },
        [] (const clap_plugin* p, const char* api, bool isFloating) {
            // Creating the editor checks the same conditions again, since a host may call create
            // without asking first.
            return of (p).guarded ("gui.create", false, [&] { return of (p).createEditor (api, isFloating); });
        },
        [] (const clap_plugin* p) { of (p).guarded ("gui.destroy", false, [&] { return of (p).destroyEditor(), true; }); },
        [] (const clap_plugin*, double) { return false; },
        [] (const clap_plugin* p, std::uint32_t* width, std::uint32_t* height) {
            return width != nullptr && height != nullptr
                   && of (p).withEditor ("gui.get_size", [&] (EmbeddedEditor& editor) { return editor.getSize (*width, *height), true; });
        },
        [] (const clap_plugin* p) { return of (p).withEditor ("gui.can_resize", [] (EmbeddedEditor& editor) { return editor.canResize(); }); },
        [] (const clap_plugin* p, clap_gui_resize_hints* hints) {
            return hints != nullptr && of (p).withEditor ("gui.get_resize_hints", [&] (EmbeddedEditor& editor) { return editor.getResizeHints (*hints); });
        },
        [] (const clap_plugin* p, std::uint32_t* width, std::uint32_t* height) {
            return width != nullptr && height != nullptr
                   && of (p).withEditor ("gui.adjust_size", [&] (EmbeddedEditor& editor) { return editor.adjustSize (*width, *height); });
        },
        [] (const clap_plugin* p, std::uint32_t width, std::uint32_t height) {
            return of (p).withEditor ("gui.set_size", [&] (EmbeddedEditor& editor) { return editor.setSize (width, height); });
        },
        [] (const clap_plugin* p, const clap_window* window) {
            // A parent window of another API is refused before the editor is reached.
            if (window == nullptr || window->api == nullptr || std::strcmp (window->api, CLAP_WINDOW_API_X11) != 0)
                return false;
            return of (p).withEditor ("gui.set_parent", [&] (EmbeddedEditor& editor) { return editor.setParent (window->x11); });
        },
        [] (const clap_plugin*, const clap_window*) { return false; },
        [] (const clap_plugin*, const char*) {},
        [] (const clap_plugin* p) {
            return of (p).withEditor ("gui.show", [] (EmbeddedEditor& editor) { return editor.setVisible (true), true; });
        },
        [] (const clap_plugin* p) {
            return of (p).withEditor ("gui.hide", [] (EmbeddedEditor& editor) { return editor.setVisible (false), true; });
        },
    };

    static constexpr clap_plugin_posix_fd_support posixFdSupport {
        [] (const clap_plugin* p, int fd, clap_posix_fd_flags) {
            // The host reports a ready descriptor and the registered JUCE handler runs for it. A
            // failure is logged and does not reach the host.
            of (p).guarded ("posix_fd_support.on_fd", false, [&] { return HostEventLoop::dispatch (fd), true; });
        },
    };

    const std::string_view name { id };
    // The GUI is offered only when the processor has an editor, and descriptor support only while
    // a host event loop is attached.
    if (name == CLAP_EXT_GUI && offersEditor())
        return &gui;
    if (name == CLAP_EXT_POSIX_FD_SUPPORT && hostEventLoop != nullptr)
        return &posixFdSupport;
    if (name == CLAP_EXT_AUDIO_PORTS)
        return &audioPorts;
    if (name == CLAP_EXT_NOTE_PORTS)
        return &notePorts;
    if (name == CLAP_EXT_PARAMS)
        return &params;
    if (name == CLAP_EXT_STATE)
        return &state;
    if (name == CLAP_EXT_LATENCY)
        return &latency;
    if (name == CLAP_EXT_TAIL)
        return &tail;
    if (name == CLAP_EXT_NOTE_NAME && capabilities != nullptr && capabilities->supportsNoteName())
        return &noteName;
    // Both preset-load ids map to the same table, so hosts using either one reach loadPreset.
    if ((name == CLAP_EXT_PRESET_LOAD || name == CLAP_EXT_PRESET_LOAD_COMPAT) && capabilities != nullptr && capabilities->supportsPresetLoad())
        return &presetLoad;
    return nullptr;
}
} // namespace qlib::clap
