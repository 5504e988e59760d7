/*
 * Passes every extra CLAP factory id on to preset discovery.
 */
#include "ClapFactories.h"

#include "PresetDiscovery.h"

namespace quenz
{
const void* getCustomClapFactory (const char* factoryId)
{
    return presets::discovery::getFactory (factoryId);
}
} // namespace quenz
