#pragma once

#include "support/gui/EditorSupport.h"
#include "support/gui/GuiDriver.h"

#include <gtest/gtest.h>

#include <optional>
#include <variant>

namespace quenz::test
{
/**
 * An open editor on the (virtual) desktop and a driver for its window's events: the base of the
 * tests that press, drag and hover for real. Without an X display they report as skipped.
 * `First` is made before the editor's processor and outlives it (test folders, for one).
 */
template <typename First = std::monostate>
class EditorOnDesktopAfter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! GuiDriver::display_available())
            GTEST_SKIP() << "no X display (scripts/test.sh runs these under Xvfb)";
        rig.open();
        driver.emplace (*rig.window, rig.inner());
    }

    void TearDown() override { driver.reset(); }

    First first;
    EditorRig rig;
    std::optional<GuiDriver> driver;
};

using EditorOnDesktop = EditorOnDesktopAfter<>;
} // namespace quenz::test
