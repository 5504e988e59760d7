#include "PluginState.h"

#include "JsonParsing.h"
#include "ParameterValues.h"
#include "TextCodec.h"

#include <plugin/Logger.h>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace qlib::state
{
namespace
{
    /** The version hint read back; numbers beyond the int range saturate. */
    core::Version versionFromHint (const nlohmann::json& hint)
    {
        const auto saturate = [] (auto v) {
            using V = decltype (v);
            constexpr auto lo = static_cast<V> (std::numeric_limits<std::int32_t>::min());
            constexpr auto hi = static_cast<V> (std::numeric_limits<std::int32_t>::max());
            if constexpr (std::is_signed_v<V>)
                return static_cast<std::int32_t> (std::clamp (v, lo, hi));
            else
                return static_cast<std::int32_t> (std::min (v, hi));
        };

        if (hint.is_number_unsigned())
        {
            const auto v = hint.get<std::uint64_t>();
            return { saturate (v / 10000), saturate ((v % 10000) / 100), saturate (v % 100) };
        }
        const auto v = hint.get<std::int64_t>();
        return { saturate (v / 10000), saturate ((v % 10000) / 100), saturate (v % 100) };
    }
} // namespace

PluginState::PluginState (juce::AudioProcessor& processorToUse, core::Version currentVersionToWrite, juce::UndoManager* undoManagerToUse)
    : processor (processorToUse),
      undoManager (undoManagerToUse),
      currentVersion (currentVersionToWrite)
{
}

PluginState::~PluginState()
{
    shutDown();
}

void PluginState::shutDown() noexcept
{
    deferredAction.cancel();
    listeners.reset();
}

void PluginState::createParameterListeners()
{
    listeners = std::make_unique<ParameterListeners> (getParameters());
}

signals::scoped_connection PluginState::addParameterListener (const juce::AudioProcessorParameter& parameter,
                                                              ParameterListenerThread thread,
                                                              std::function<void()> listener)
{
    if (listeners == nullptr)
        throw std::logic_error ("PluginState: parameter listeners are created once the parameters are registered");
    return listeners->addParameterListener (parameter, thread, std::move (listener));
}

void PluginState::serialize (juce::MemoryBlock& data) const
{
    try
    {
        nlohmann::json document = nlohmann::json::object();
        document["version"] = currentVersion.getVersionHint();
        document["params"] = serializeParameters (getParameters());
        document["non-params"] = getNonParameters().serialize();

        // Our strings are valid UTF-8; "replace" only guarantees that printing cannot throw.
        const auto text = document.dump (-1, ' ', false, nlohmann::json::error_handler_t::replace);
        const auto bytes = text::utf8ToUtf16LE (text, data.isEmpty());
        data.append (bytes.data(), bytes.size());
    }
    catch (const std::exception& e)
    {
        // Only memory can run out here; the host gets its block back unchanged.
        plugin::log ("Unable to save plugin state: {}", e.what());
    }
}

void PluginState::deserialize (juce::MemoryBlock&& data)
{
    handOverHostLoad (std::move (data), std::chrono::milliseconds::zero());
}

void PluginState::deserializeAndWait (juce::MemoryBlock&& data, std::chrono::milliseconds maxWait)
{
    handOverHostLoad (std::move (data), maxWait);
}

void PluginState::handOverHostLoad (juce::MemoryBlock&& data, std::chrono::milliseconds maxWait)
{
    auto load = std::make_shared<const juce::MemoryBlock> (std::move (data));
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Until it is applied, a save answers with these bytes.
        const std::scoped_lock lock { pendingLoadMutex };
        pendingLoad = load;
    }

    auto apply = [this, load] { applyHostLoad (load); };
    if (maxWait > std::chrono::milliseconds::zero())
        deferredAction.callAndWait (std::move (apply), maxWait);
    else
        deferredAction.call (std::move (apply));
}

void PluginState::applyHostLoad (const std::shared_ptr<const juce::MemoryBlock>& load)
{
    {
        // The host set this state; hearing its values back as edits, it would return them
        // (a step off, through their normalised form, or after a later load) or record them.
        // Our own listeners compare every parameter at the end of the apply instead.
        const ScopedUnreportedParameterChanges unreported;
        applyHostDocument (*load);
    }
    // How a host learns of new values that are not edits: it reads them all again.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails {}.withParameterInfoChanged (true));

    // Cleared only now: a save meanwhile still answers with the bytes being applied.
    const std::scoped_lock lock { pendingLoadMutex };
    if (pendingLoad == load)
        pendingLoad.reset();
}

void PluginState::save (juce::MemoryBlock& data)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        deferredAction.runQueued();
        // Values a host set from another thread that the listeners' timer has not seen yet are
        // handled first: what the listeners derive from them (the preset's edited mark) belongs
        // in the same document, whenever the save comes.
        if (listeners != nullptr)
            listeners->updateBroadcastersFromMessageThread();
    }

    {
        const std::scoped_lock lock { pendingLoadMutex };
        if (pendingLoad != nullptr)
        {
            data.append (pendingLoad->getData(), pendingLoad->getSize());
            return;
        }
    }
    serialize (data);
}

bool PluginState::applyDocument (const void* data, std::size_t numBytes)
{
    bool accepted = true;
    const auto reset = [this, &accepted] (const char* error) {
        accepted = false;
        plugin::log ("Encountered exception while deserializing plugin state: {}", error);
        plugin::log ("Resetting plugin state...");
        resetParameters (getParameters());
        getNonParameters().reset();
    };

    try
    {
        const auto document = parseJson (text::decodeToUtf8 (data, numBytes));
        if (document.is_array())
            applyLegacyJson (document);
        else if (document.is_object())
            applyJson (document);
        else
            throw std::invalid_argument (std::string ("the state document is ") + document.type_name() + ", not an object");

        getParameters().applyVersionStreaming (loadedVersion);
        if (getNonParameters().versionStreamingCallback)
            getNonParameters().versionStreamingCallback (loadedVersion);
    }
    catch (const std::exception& e)
    {
        reset (e.what());
    }
    catch (...)
    {
        reset ("unknown error");
    }

    if (listeners != nullptr)
        listeners->updateBroadcastersFromMessageThread();
    lastDocumentAccepted = accepted;
    return accepted;
}

void PluginState::applyJson (const nlohmann::json& document)
{
    const auto version = document.find ("version");
    loadedVersion = version != document.end() && version->is_number_integer() ? versionFromHint (*version) : core::Version {};

    const auto nonParams = document.find ("non-params");
    if (nonParams == document.end())
        throw std::invalid_argument ("the state document has no \"non-params\"");
    getNonParameters().deserialize (*nonParams);

    const auto params = document.find ("params");
    if (params == document.end())
        throw std::invalid_argument ("the state document has no \"params\"");
    deserializeParameters (getParameters(), *params);
}

void PluginState::applyLegacyJson (const nlohmann::json& document)
{
    // An array of another length, or a parameter list that is not pairs, is damaged: applying
    // nothing and still running the version pass would rescale values nobody loaded.
    if (document.size() != 3)
        throw std::invalid_argument ("the old-form state document has " + std::to_string (document.size()) + " elements, not 3");

    loadedVersion = document[0].is_string() ? core::Version::fromLegacyString (document[0].get_ref<const std::string&>())
                                            : core::Version {};

    const auto& parameters = document[2];
    if (! parameters.is_array() || parameters.size() % 2 != 0)
        throw std::invalid_argument ("the old-form parameter list is not a list of identifier and value pairs");

    const auto& values = document[1];
    if (values.is_array() && values.size() % 2 == 0)
        getNonParameters().deserializeFlat (values);

    deserializeFlatParameters (getParameters(), parameters);
}
} // namespace qlib::state
