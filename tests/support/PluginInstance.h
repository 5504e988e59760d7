#pragma once

// The plug-in as a host makes it, held as its own class so a test can reach its state and presets.

#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include <memory>

namespace quenz::test
{
/** A Quenz made through the factory every plug-in wrapper calls. */
inline std::unique_ptr<Quenz> createQuenz()
{
    return std::unique_ptr<Quenz> (dynamic_cast<Quenz*> (createQuenzForHost()));
}
} // namespace quenz::test
