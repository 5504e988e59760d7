#pragma once

namespace quenz
{
/**
 * The CLAP factories the module offers besides its plug-in factory (which the entry answers
 * itself): the factory of an id, compared exactly, or null.
 */
const void* getCustomClapFactory (const char* factoryId);
} // namespace quenz
