#pragma once

#include <juce_graphics/juce_graphics.h>

// Shared colours and brushes of the editor's raster artwork. Everything is drawn with
// juce::Graphics in software, so the result is the same on every build machine.
namespace quenz::artwork
{
namespace palette
{
    inline const juce::Colour backdrop { 0xff0c0d0f };
    inline const juce::Colour panelTop { 0xff24262a };
    inline const juce::Colour panelBottom { 0xff18191c };
    inline const juce::Colour well { 0xff0a0b0c };
    inline const juce::Colour rim { 0xff2e3035 };
    inline const juce::Colour text { 0xffe5e5e5 };
    inline const juce::Colour mutedText { 0xff909399 };
    inline const juce::Colour frame { 0xff66696d };
    inline const juce::Colour accent { 0xff78f2ff };
} // namespace palette

/** Fills r with a soft vertical gradient, a dark outer border and a lit top edge. */
void drawPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner);

/** A recessed area: darker than the panel, shaded at the top, lit along the bottom edge. */
void drawWell (juce::Graphics& g, juce::Rectangle<float> r, float corner);

/** A soft shadow under a rounded rectangle, spread by radius pixels. */
void drawSoftShadow (juce::Graphics& g, juce::Rectangle<float> r, float corner, float radius, float opacity, juce::Point<float> offset = {});

/** A horizontal highlight that fades out towards both ends (a lit edge). */
void drawLitLine (juce::Graphics& g, float x0, float x1, float y, juce::Colour colour, float thickness = 1.0f);

/** Fine deterministic grain over r (strength is the largest alpha of one speck). */
void addGrain (juce::Image& image, juce::Rectangle<int> r, float strength, juce::uint32 seed);
} // namespace quenz::artwork
