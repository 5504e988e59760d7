#pragma once

#include <gui/Context.h>
#include <gui/CreateEditor.h>
#include <gui/Quenz_Editor.h>
#include <gui/Rescaled_Editor.h>
#include <processor/Quenz.h>
#include <state/ParameterValues.h>

#include "libs/state/StateTestSupport.h"

#include <memory>
#include <stdexcept>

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

/** The number of voices, as an int for the editor's loops over them. */
inline constexpr auto num_voices = (int) numVoices;

/** The plug-in's float parameter with this identifier (throws when there is none). */
inline FloatParameterBase& float_parameter (EditorRig& rig, const juce::String& id)
{
    for (auto* parameter : rig.plugin.getParameters())
        if (auto* ranged = dynamic_cast<FloatParameterBase*> (parameter); ranged != nullptr && ranged->paramID == id)
            return *ranged;
    throw std::runtime_error ("no parameter " + id.toStdString());
}

/** Sets a float parameter to a plain value as the saved state does. */
inline void set_plain (qlib::params::FloatParameter& parameter, float value)
{
    qlib::state::setPlainValue (parameter, value);
}

using qlib::state::test::pumpMessagesFor;
using qlib::state::test::pumpMessagesUntil;
} // namespace quenz::test
