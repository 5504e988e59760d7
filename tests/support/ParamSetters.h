#pragma once

// The two ways the tests put a plain value into a parameter: as a host or the editor does
// (through its normalised value, telling its listeners), and as a preset or the saved state does
// (exactly, within its range).

#include <core/OptionalPointer.h>

#include <juce_audio_processors/juce_audio_processors.h>

namespace quenz::test
{
/** Sets a parameter to a plain value (a switch to 0 or 1, a choice to its index), telling its listeners. */
inline void setParam (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

/** Stores a plain value in a parameter as a preset or the state does (exactly, within its range). */
template <typename Parameter>
void setPlain (const qlib::core::OptionalPointer<Parameter>& parameter, float plainValue)
{
    parameter->setPlainValueExact (plainValue);
}
} // namespace quenz::test
