/*
 * Implements the single-plug-in module. The constructor wires the factory's three callbacks to
 * capture-free lambdas, and these get back to the module through the Factory struct that embeds
 * the factory. init and deinit keep a counter under the mutex, and getFactory hands out factories
 * only while that counter is above zero.
 */
#include "PluginEntry.h"

#include <cstring>

namespace qlib::clap
{
SinglePluginModule::SinglePluginModule (PluginDefinition definitionToUse, OtherFactory otherFactoryToUse) noexcept
    : definition (std::move (definitionToUse)),
      otherFactory (otherFactoryToUse)
{
    pluginFactory.module = this;
    pluginFactory.factory.get_plugin_count = [] (const clap_plugin_factory*) { return 1u; };
    pluginFactory.factory.get_plugin_descriptor = [] (const clap_plugin_factory* factory, std::uint32_t index) -> const clap_plugin_descriptor* {
        // The host passes back the address getFactory gave out, which is the first member of
        // Factory, so the cast recovers the struct and its module pointer.
        return index == 0 ? reinterpret_cast<const Factory*> (factory)->module->definition.descriptor : nullptr;
    };
    pluginFactory.factory.create_plugin = [] (const clap_plugin_factory* factory, const clap_host* host, const char* pluginId) -> const clap_plugin* {
        const auto& module = *reinterpret_cast<const Factory*> (factory)->module;
        const auto* descriptor = module.definition.descriptor;
        // An instance is made only for this descriptor's id and a host whose CLAP version is
        // compatible. Any null argument gives null.
        if (pluginId == nullptr || descriptor == nullptr || std::strcmp (pluginId, descriptor->id) != 0)
            return nullptr;
        if (host == nullptr || ! clap_version_is_compatible (host->clap_version))
            return nullptr;
        return PluginWrapper::create (host, module.definition);
    };
}

bool SinglePluginModule::init (const char*) noexcept
{
    const std::scoped_lock lock { mutex };
    // init always succeeds, and each call raises the count that deinit lowers.
    ++initCount;
    return true;
}

void SinglePluginModule::deinit() noexcept
{
    const std::scoped_lock lock { mutex };
    // A deinit with no matching init is ignored, so the count never goes below zero.
    if (initCount > 0)
        --initCount;
}

const void* SinglePluginModule::getFactory (const char* factoryId) const noexcept
{
    {
        // Only the counter needs the lock. The factory and otherFactory are set in the constructor
        // and never change, so the comparison and the forwarded call run unlocked.
        const std::scoped_lock lock { mutex };
        if (initCount == 0 || factoryId == nullptr)
            return nullptr;
    }
    if (std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &pluginFactory.factory;
    return otherFactory != nullptr ? otherFactory (factoryId) : nullptr;
}
} // namespace qlib::clap
