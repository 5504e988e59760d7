/*
 * Opens named files from the editor resource set's filesystem and turns their bytes into
 * drawables, typefaces or images. load_svg reads the file and passes its text to parse_svg; the
 * typeface and image loaders pass the raw bytes straight to JUCE.
 */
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
    return parse_svg ({ file.begin(), file.size() });
}

std::unique_ptr<juce::Drawable> parse_svg (std::string_view text)
{
    // The bytes are read as UTF-8. Text that fails to parse as XML returns null before any SVG
    // conversion is tried.
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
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
