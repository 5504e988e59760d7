#pragma once

#include <gui/Context.h>
#include <gui/CreateEditor.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <processor/Quenz.h>

#include "libs/state/StateTestSupport.h"

#include <memory>

namespace quenz::test
{
using Window = gui::Rescaled_Editor<gui::Quenz_Editor>;

/** A processor with the plug-in's editor, and its window while open. */
struct EditorRig
{
    Quenz plugin { &gui::createEditor };
    std::unique_ptr<juce::AudioProcessorEditor> window;

    juce::AudioProcessorEditor& open()
    {
        window.reset (plugin.createEditor());
        return *window;
    }
    void close() { window.reset(); }

    Window& outer() const { return dynamic_cast<Window&> (*window); }
    gui::Quenz_Editor& inner() const { return outer().getEditor(); }
    gui::Context& context() const { return inner().context; }
};

using qlib::state::test::pumpMessagesFor;
using qlib::state::test::pumpMessagesUntil;
} // namespace quenz::test
