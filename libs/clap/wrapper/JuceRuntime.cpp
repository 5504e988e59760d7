// JUCE's plug-in message thread needs the X window system's declarations, which only this file
// sees: the X headers define macros that clash with names elsewhere.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "JuceRuntime.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <optional>

namespace qlib::clap
{
struct JuceRuntime::Impl
{
    explicit Impl (bool runMessageThread)
    {
#if JUCE_LINUX || JUCE_BSD
        if (runMessageThread)
            messageThread.emplace();
#else
        juce::ignoreUnused (runMessageThread);
#endif
    }

    // Declared in this order so that the loop stops before JUCE shuts down.
    juce::ScopedJuceInitialiser_GUI initialiser;
#if JUCE_LINUX || JUCE_BSD
    std::optional<juce::SharedResourcePointer<juce::MessageThread>> messageThread;
#endif
};

JuceRuntime::JuceRuntime (bool runMessageThread)
    : impl (std::make_unique<Impl> (runMessageThread))
{
}

JuceRuntime::~JuceRuntime() = default;
} // namespace qlib::clap
