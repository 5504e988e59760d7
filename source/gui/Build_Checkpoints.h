#pragma once

#include <functional>
#include <string_view>

namespace quenz::gui
{
/**
 * Named points along the building of an editor. A hook set here runs at each of them; the tests
 * throw from it to check that a construction failing anywhere leaves nothing behind. Empty in
 * the plug-in. Message thread.
 */
struct Build_Checkpoints
{
    static inline std::function<void (std::string_view stage)> hook;

    static void reach (std::string_view stage)
    {
        if (hook)
            hook (stage);
    }
};
} // namespace quenz::gui
