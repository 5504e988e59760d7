// The module's CLAP entry and the plug-in's identity. The instance is our CLAP wrapper
// (libs/clap) around the processor the plug-in factory makes.
#include "ClapFactories.h"

#include "gui/Web_Links.h"
#include <state/PluginVersion.h>

#include <clap/wrapper/PluginEntry.h>

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <string>

namespace quenz
{
namespace
{
    namespace abi = qlib::clap;

    constexpr const char* features[] {
        abi::CLAP_PLUGIN_FEATURE_INSTRUMENT,
        abi::CLAP_PLUGIN_FEATURE_DRUM_MACHINE,
        abi::CLAP_PLUGIN_FEATURE_SYNTHESIZER,
        abi::CLAP_PLUGIN_FEATURE_STEREO,
        nullptr,
    };

    const std::string versionText = get_plugin_version_string().toStdString();

    /** The page's address as a C string: the addresses are literals, so the view ends in a zero. */
    const char* address (gui::Web_Page page) noexcept { return gui::web_page_address (page).data(); }

    const abi::clap_plugin_descriptor descriptor {
        abi::CLAP_VERSION,
        clapPluginId,
        "Quenz",
        "VESK Audio",
        // The editor's links go to the same pages.
        address (gui::Web_Page::home),
        address (gui::Web_Page::manual),
        address (gui::Web_Page::feedback),
        versionText.c_str(),
        "Drum synthesizer",
        features,
    };

    abi::SinglePluginModule module {
        abi::PluginDefinition {
            &descriptor,
            [] { return juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Undefined); },
            true,
        },
        [] (const char* factoryId) { return getCustomClapFactory (factoryId); },
    };
} // namespace
} // namespace quenz

extern "C"
{
    // The module's only exported symbol (see clap_entry.map).
    extern __attribute__ ((visibility ("default"))) const qlib::clap::clap_plugin_entry clap_entry;

    const qlib::clap::clap_plugin_entry clap_entry {
        qlib::clap::CLAP_VERSION,
        [] (const char* path) { return quenz::module.init (path); },
        [] { quenz::module.deinit(); },
        [] (const char* factoryId) { return quenz::module.getFactory (factoryId); },
    };
}
