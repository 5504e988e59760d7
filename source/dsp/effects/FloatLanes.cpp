/*
 * Decides whether the eight-lane float kernels may run: on x86 from the shared CPU record,
 * elsewhere never.
 */
#include "FloatLanes.h"

#include <dsp/common/CPU_Features.h>

namespace quenz::dsp::floatlanes
{
bool eightLanes() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    return CPU_Features::get_shared_instance()->doubleLanes >= 4;
#else
    // Other architectures always take the four-lane kernels.
    return false;
#endif
}
} // namespace quenz::dsp::floatlanes
