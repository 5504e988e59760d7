/*
 * Runs processor construction for the host wrappers. A throw is written to a separate log file and
 * rethrown unchanged; a success is logged with the time it took. createQuenzForHost supplies a
 * constructor that builds Quenz with the given editor factory.
 */
#include "PluginFactory.h"

#include "Quenz.h"

#include <chrono>
#include <exception>

namespace quenz
{
namespace
{
    void logFailedConstruction (const char* error)
    {
        // This logger is built from the same file parameters and exists only for this message, so
        // the failure has a log to go to.
        const qlib::plugin::Logger failureLog { Quenz::getLogFileParams() };
        qlib::plugin::log ("Unable to load plugin: {}", error);
    }
} // namespace

juce::AudioProcessor* createProcessorForHost (const std::function<juce::AudioProcessor*()>& construct)
{
    const auto start = std::chrono::steady_clock::now();
    juce::AudioProcessor* plugin = nullptr;
    try
    {
        plugin = construct();
    }
    catch (const std::exception& e)
    {
        logFailedConstruction (e.what());
        throw;
    }
    catch (...)
    {
        logFailedConstruction ("unknown error");
        throw;
    }

    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Nanoseconds divided by 1e6 give milliseconds with a fraction: 2,345,678 ns is logged as
    // 2.346.
    qlib::plugin::log ("Loaded plugin in {:.3f} milliseconds",
                       (double) std::chrono::duration_cast<std::chrono::nanoseconds> (elapsed).count() / 1.0e6);
    return plugin;
}

juce::AudioProcessor* createQuenzForHost (Quenz::EditorFactory makeEditor)
{
    return createProcessorForHost ([makeEditor] { return new Quenz (makeEditor); });
}
} // namespace quenz
