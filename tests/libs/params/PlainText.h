#pragma once

#include <juce_core/juce_core.h>

namespace qlib::params::test
{
/** A parameter's text with three decimals, and its reading back (unguarded: "nan" reads as NaN). */
inline juce::String plainText (float x) { return juce::String (x, 3); }
inline float plainNumber (const juce::String& text) { return text.getFloatValue(); }
} // namespace qlib::params::test
