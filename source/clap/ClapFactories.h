#pragma once

namespace quenz
{
/** The plug-in's CLAP id. Fixed once released: hosts keep it in their projects and preset lists. */
inline constexpr char clapPluginId[] = "com.veskaudio.quenz";

/**
 * The CLAP factories the module offers besides its plug-in factory (which the entry answers
 * itself): the factory of an id, compared exactly, or null.
 */
const void* getCustomClapFactory (const char* factoryId);
} // namespace quenz
