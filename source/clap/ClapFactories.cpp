#include "ClapFactories.h"

namespace quenz
{
const void* getCustomClapFactory (const char*)
{
    // The preset-discovery factory joins here; until then the module offers no other factory.
    return nullptr;
}
} // namespace quenz
