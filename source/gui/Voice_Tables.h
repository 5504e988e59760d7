#pragma once

#include <parameters/blocks/VoiceTable.h>

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string_view>

namespace quenz::gui
{
/** Each voice's colour, by voice index: pads, strips, knobs and icons draw the voice in it. */
inline constexpr std::array<juce::uint32, numVoices> voice_colours {
    0xffffc180, 0xffffab51, 0xffffe080, 0xffffd452, 0xffa3e865, 0xff80ffc2,
    0xff52ffab, 0xff80ffe0, 0xff52ffd4, 0xff78f2ff, 0xffa9c7ff, 0xff8ab3ff,
    0xffc0bbff, 0xffa59eff, 0xffcda5ff, 0xfff3a5ff, 0xffffa5e7, 0xffffa5a5,
};

/**
 * The colour the editor's SVG icons are drawn in where they take a voice's colour: a widget
 * replaces it by the voice colour (juce::Drawable::replaceColour). No other part of an icon
 * uses it.
 */
inline constexpr juce::uint32 icon_voice_colour = 0xff78f2ff;

/** The editor's short voice names ("tom l", "rimshot"), by voice index: the voice table's note names. */
inline constexpr std::array<std::string_view, numVoices> voice_names = [] {
    std::array<std::string_view, numVoices> names {};
    for (std::size_t i = 0; i < numVoices; ++i)
        names[i] = voiceTable[i].noteName;
    return names;
}();

inline juce::Colour voice_colour (Voice voice)
{
    return juce::Colour { voice_colours[toIndex (voice)] };
}
} // namespace quenz::gui
