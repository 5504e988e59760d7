#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string_view>

namespace quenz::gui
{
/**
 * The editor set's files turned into what the editor draws with. A name the set does not hold
 * throws std::system_error (no_such_file_or_directory) naming it. Any thread.
 */
std::unique_ptr<juce::Drawable> load_svg (std::string_view name);
/** The drawable of an SVG document's text; null when the text is not an SVG document. */
std::unique_ptr<juce::Drawable> parse_svg (std::string_view text);
juce::Typeface::Ptr load_typeface (std::string_view name);
/** An invalid image when the bytes do not decode. */
juce::Image decode_image (std::string_view name);
} // namespace quenz::gui
