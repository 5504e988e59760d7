#pragma once

#include "DeferredAction.h"
#include "NonParamState.h"
#include "ParameterListeners.h"

#include <core/Version.h>
#include <params/ParamHolder.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

namespace qlib::state
{
/**
 * A plug-in's whole persistent state: a tree of parameters registered with the processor, a
 * list of named non-parameter values, the listeners to parameter changes and a queue of
 * actions for the message thread. It saves itself as one document and loads it back.
 *
 * The document: UTF-16LE text (after the byte-order mark FF FE when the block is empty) holding
 * one compact JSON object with keys in byte order:
 *   "non-params": one member per listed value, "params": one member per parameter, keyed by
 *   identifier, "version": the plug-in's version hint (major * 10000 + minor * 100 + patch).
 * Loading also reads UTF-8 (with or without its mark), UTF-16 in either byte order, and the
 * old form [version text, [key, value, ...], [identifier, value, ...]].
 *
 * A load that fails anywhere logs the error and resets every parameter and value to its
 * default; it never throws to the host.
 */
class PluginState
{
public:
    PluginState (juce::AudioProcessor& processor, core::Version currentVersion, juce::UndoManager* undoManager = nullptr);
    virtual ~PluginState();

    PluginState (const PluginState&) = delete;
    PluginState& operator= (const PluginState&) = delete;

    /** Appends the document of the current values to the block. Any thread. */
    virtual void serialize (juce::MemoryBlock& data) const;

    /**
     * The host's load: takes the bytes and applies them on the message thread, at once when
     * called there (after any load still queued), otherwise at the next tick of the deferred
     * action. Each load is applied through applyHostDocument, without reporting the changed
     * parameters to the host's wrapper as edits (ScopedUnreportedParameterChanges); the host is
     * then asked to read every value again (updateHostDisplay).
     */
    virtual void deserialize (juce::MemoryBlock&& data);

    /**
     * The host's load from a thread of the host's that may wait (its UI thread, where VST3 hosts
     * load; not the audio thread): as deserialize, but off the message thread the call waits
     * until the message thread has applied the load, so that whatever the host reads when it
     * returns (a value, a controller taking every value) is the loaded state. The wait is the
     * message thread's time to get to it, bounded by maxWait, after which the load stays queued
     * for the next tick as with deserialize.
     */
    void deserializeAndWait (juce::MemoryBlock&& data, std::chrono::milliseconds maxWait);

    /**
     * The host's save: appends the document of the state as the host last set it. A load
     * handed over from another thread and not applied yet counts: on the message thread it is
     * applied first; on any other thread its bytes are saved as they came, so that a host
     * saving right after a load never stores the state from before it. On the message thread,
     * parameter changes the listeners have not handled yet are handled before the save.
     */
    void save (juce::MemoryBlock& data);

    [[nodiscard]] virtual params::ParamHolder& getParameters() = 0;
    [[nodiscard]] virtual const params::ParamHolder& getParameters() const = 0;
    [[nodiscard]] virtual NonParamState& getNonParameters() = 0;
    [[nodiscard]] virtual const NonParamState& getNonParameters() const = 0;

    /** Connects a listener to one parameter of this state (see ParameterListeners). */
    [[nodiscard]] signals::scoped_connection addParameterListener (const juce::AudioProcessorParameter& parameter,
                                                                   ParameterListenerThread thread,
                                                                   std::function<void()> listener);

    /** Runs an action on the message thread: at once when called there, else at the next tick. */
    void callOnMainThread (std::function<void()> action) { deferredAction.call (std::move (action)); }

    /** The version of the last document loaded (0.0.0 before any load). */
    [[nodiscard]] const core::Version& getLoadedVersion() const noexcept { return loadedVersion; }

    /** The version written into saved documents. */
    [[nodiscard]] const core::Version& getCurrentVersion() const noexcept { return currentVersion; }

    /** Null until the derived state has registered its parameters. */
    [[nodiscard]] ParameterListeners* getParameterListeners() noexcept { return listeners.get(); }

    /**
     * Applies a document now, on the calling thread (the message thread). False when the
     * document was refused and everything was reset to its default instead.
     */
    bool applyDocument (const void* data, std::size_t numBytes);

    /** Whether the last document applied was taken (true before any). */
    [[nodiscard]] bool wasLastDocumentAccepted() const noexcept { return lastDocumentAccepted.load(); }

    /**
     * Ends the state's message-thread work for good: waits for a deferred action (a load) and
     * a parameter-listener call that are running, drops queued actions, and starts no more.
     * Any thread. An owner that is torn down on a host's thread calls it before anything the
     * listeners or a load reach goes away; the derived state calls it in its destructor.
     */
    void shutDown() noexcept;

    juce::AudioProcessor& processor;
    juce::UndoManager* const undoManager;

protected:
    /** Called by the derived state once its parameters belong to the processor. */
    void createParameterListeners();

    /** Applies one of the host's loads (message thread); a derived state may bracket it. */
    virtual void applyHostDocument (const juce::MemoryBlock& data) { applyDocument (data.getData(), data.getSize()); }

private:
    void applyJson (const nlohmann::json& document);
    void applyLegacyJson (const nlohmann::json& document);
    void applyHostLoad (const std::shared_ptr<const juce::MemoryBlock>& load);
    /** Hands a load to the message thread; a wait of zero only queues it off that thread. */
    void handOverHostLoad (juce::MemoryBlock&& data, std::chrono::milliseconds maxWait);

    const core::Version currentVersion;
    core::Version loadedVersion {};
    std::atomic<bool> lastDocumentAccepted { true };
    std::unique_ptr<ParameterListeners> listeners;

    /** The last load handed over off the message thread, until it has been applied. */
    std::shared_ptr<const juce::MemoryBlock> pendingLoad;
    std::mutex pendingLoadMutex;

    DeferredAction deferredAction;
};

/**
 * A PluginState over a parameter tree of type ParamsType (a params::ParamHolder) and a value
 * list of type NonParamsType (a NonParamState), both members. Construction builds both, then
 * registers every parameter with the processor (depth first, in the tree's order) and starts
 * the parameter listeners.
 */
template <typename ParamsType, typename NonParamsType>
class PluginStateImpl : public PluginState
{
public:
    explicit PluginStateImpl (juce::AudioProcessor& processorToUse,
                              core::Version currentVersionToWrite,
                              juce::UndoManager* undoManagerToUse = nullptr)
        : PluginState (processorToUse, currentVersionToWrite, undoManagerToUse)
    {
        params.connectParametersToProcessor (processor);
        createParameterListeners();
    }

    ~PluginStateImpl() override { shutDown(); }

    [[nodiscard]] params::ParamHolder& getParameters() override { return params; }
    [[nodiscard]] const params::ParamHolder& getParameters() const override { return params; }
    [[nodiscard]] NonParamState& getNonParameters() override { return nonParams; }
    [[nodiscard]] const NonParamState& getNonParameters() const override { return nonParams; }

    ParamsType params;
    NonParamsType nonParams;
};
} // namespace qlib::state
