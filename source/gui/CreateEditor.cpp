// The processor's editor factory lives with the editor, so the processor's own files never
// include the GUI (the DSP and state build and test without it).
#include <chrono>

#include <plugin/Logger.h>

#include "Quenz_Editor.h"
#include "Rescaled_Editor.h"

namespace quenz
{
juce::AudioProcessorEditor* Quenz::createEditor()
{
    const auto start = std::chrono::steady_clock::now();
    auto* editor = new gui::Rescaled_Editor<gui::Quenz_Editor> (*this);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    qlib::plugin::log ("Created editor in {:.3f} milliseconds",
                       (double) std::chrono::duration_cast<std::chrono::nanoseconds> (elapsed).count() / 1.0e6);
    return editor;
}
} // namespace quenz
