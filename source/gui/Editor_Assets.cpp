#include "Editor_Assets.h"

#include <resources/EditorAssets.h>

namespace quenz::gui
{
namespace
{
    qlib::resources::file open_asset (std::string_view name)
    {
        return quenz::resources::editor_rc::get_filesystem().open (name);
    }
} // namespace

std::unique_ptr<juce::Drawable> load_svg (std::string_view name)
{
    const auto file = open_asset (name);
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (file.begin(), (int) file.size()));
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

juce::Typeface::Ptr load_typeface (std::string_view name)
{
    const auto file = open_asset (name);
    return juce::Typeface::createSystemTypefaceFor (file.begin(), file.size());
}

juce::Image decode_image (std::string_view name)
{
    const auto file = open_asset (name);
    return juce::ImageFileFormat::loadFrom (file.begin(), file.size());
}
} // namespace quenz::gui
