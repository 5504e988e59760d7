#pragma once

#include <parameters/blocks/VoiceIndex.h>

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace quenz::gui
{
/** One opaque colour per voice, by voice index: the pads, strips, knobs and visualizer draw a voice in it. */
inline const std::array<juce::Colour, numVoices> voice_colours {
    juce::Colour (0xffffc180),
    juce::Colour (0xffffab51),
    juce::Colour (0xffffe080),
    juce::Colour (0xffffd452),
    juce::Colour (0xffa3e865),
    juce::Colour (0xff80ffc2),
    juce::Colour (0xff52ffab),
    juce::Colour (0xff80ffe0),
    juce::Colour (0xff52ffd4),
    juce::Colour (0xff78f2ff),
    juce::Colour (0xffa9c7ff),
    juce::Colour (0xff8ab3ff),
    juce::Colour (0xffc0bbff),
    juce::Colour (0xffa59eff),
    juce::Colour (0xffcda5ff),
    juce::Colour (0xfff3a5ff),
    juce::Colour (0xffffa5e7),
    juce::Colour (0xffffa5a5),
};
} // namespace quenz::gui
