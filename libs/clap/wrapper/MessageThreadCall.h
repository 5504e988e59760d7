#pragma once

#include <juce_events/juce_events.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace qlib::clap
{
/**
 * Runs a function on JUCE's message thread and waits for it: at once when called there (or when
 * JUCE has no message manager), otherwise through the message queue. Its result comes back; an
 * exception it throws is thrown again on the calling thread.
 */
template <typename Function>
auto callOnMessageThread (Function&& function) -> std::invoke_result_t<Function&>
{
    using Result = std::invoke_result_t<Function&>;
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->isThisTheMessageThread())
        return function();

    struct Call
    {
        Function* function;
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result {};
        std::exception_ptr error;
    } call { &function, {}, {} };

    const auto ran = messageManager->callFunctionOnMessageThread (
        [] (void* context) -> void* {
            auto& c = *static_cast<Call*> (context);
            try
            {
                if constexpr (std::is_void_v<Result>)
                    (*c.function)();
                else
                    c.result.emplace ((*c.function)());
            }
            catch (...)
            {
                c.error = std::current_exception();
            }
            return context;
        },
        &call);

    if (ran == nullptr)
        throw std::runtime_error ("JUCE's message thread did not take the call");
    if (call.error != nullptr)
        std::rethrow_exception (call.error);
    if constexpr (! std::is_void_v<Result>)
        return std::move (*call.result);
}
} // namespace qlib::clap
