#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string_view>

namespace quenz::gui
{
/** The web pages the editor links to. */
enum class Web_Page
{
    home,
    latest_version,
    manual,
    feedback,
    packs,
};

/** A page's address, as the build configured it (QUENZ_*_URL cache variables). */
std::string_view web_page_address (Web_Page page) noexcept;
juce::URL web_page (Web_Page page);

/**
 * Where the editor's links go: the system's default browser, or, while `replacement` is set,
 * that function instead (tests set it, so that no test starts a browser). Message thread.
 */
struct Link_Launcher
{
    static inline std::function<void (const juce::URL&)> replacement;

    static void open (const juce::URL& url)
    {
        if (replacement)
            replacement (url);
        else
            url.launchInDefaultBrowser();
    }
};
} // namespace quenz::gui
