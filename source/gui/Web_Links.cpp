#include "Web_Links.h"

#include "Web_Link_Addresses.h"

#include <array>

namespace quenz::gui
{
namespace
{
    // In the order of Web_Page; set at configure time from CMake's cache variables.
    constexpr std::array<std::string_view, 5> addresses {
        QUENZ_HOME_URL,
        QUENZ_LATEST_VERSION_URL,
        QUENZ_MANUAL_URL,
        QUENZ_FEEDBACK_URL,
        QUENZ_PACKS_URL,
    };
} // namespace

std::string_view web_page_address (Web_Page page) noexcept
{
    return addresses[(std::size_t) page];
}

juce::URL web_page (Web_Page page)
{
    const auto address = web_page_address (page);
    return juce::URL (juce::String::fromUTF8 (address.data(), (int) address.size()));
}
} // namespace quenz::gui
