#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace qlib::plugin
{
/**
 * A processor's names for MIDI notes, for which JUCE 7's AudioProcessor has no place. Our
 * patched VST3 and VST2 wrappers (cmake/QuenzJuceWrappers.cmake) look for it on the processor
 * and hand the names to hosts: VST3's program pitch names and VST2's effGetMidiKeyName.
 */
class MidiNoteNames
{
public:
    virtual ~MidiNoteNames() = default;

    /** The note's name on the MIDI channel (1 to 16), or none for a note without one. */
    virtual std::optional<juce::String> getNameForMidiNoteNumber (int note, int midiChannel) = 0;
};
} // namespace qlib::plugin
