#pragma once

#include "PluginWrapper.h"

#include <mutex>

namespace qlib::clap
{
/**
 * The module side of one plug-in: the entry's counted init and deinit and a plug-in factory
 * with one descriptor. Init and deinit touch no JUCE and no file: JUCE comes up with the first
 * instance. Every other factory id goes to a function the module gives (null: none).
 */
class SinglePluginModule
{
public:
    using OtherFactory = const void* (*) (const char* factoryId);

    SinglePluginModule (PluginDefinition definition, OtherFactory otherFactory) noexcept;

    /** Counted: every init that returned true is matched by one deinit. Any thread. */
    bool init (const char* pluginPath) noexcept;
    void deinit() noexcept;
    /** The factory of an id; null before init, and for ids nobody provides. */
    const void* getFactory (const char* factoryId) const noexcept;

    [[nodiscard]] const PluginDefinition& getDefinition() const noexcept { return definition; }

private:
    struct Factory
    {
        clap_plugin_factory factory;
        const SinglePluginModule* module;
    };

    PluginDefinition definition;
    OtherFactory otherFactory;
    Factory pluginFactory;
    mutable std::mutex mutex;
    int initCount = 0;
};
} // namespace qlib::clap
