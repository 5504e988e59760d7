#pragma once

#include <params/FloatParameter.h>
#include <params/ParameterChanges.h>

#include <juce_dsp/juce_dsp.h>

namespace quenz
{
/**
 * The program's continuous parameter. On top of the plain value, the range and the
 * host's modulation offset it carries:
 * - humanizeOffset: an offset in the normalised domain that the voices' humanizer writes
 *   on each hit (a random value in [-1, 1) times the humanize amount). It is written and
 *   read on different threads (prepare() clears it on the message thread, hits rewrite it
 *   on the audio thread), so it is a relaxed atomic: as cheap as a float on x86. A new
 *   offset counts as a parameter change (ParameterChanges).
 * - toFrequency: an optional mapping of the plain value to a frequency in Hz, used by the
 *   editor to show pitches as note names. Fixed-size, so installing one never allocates;
 *   calling it while empty throws std::bad_function_call.
 *
 * The audio code reads every parameter through getHumanizedValue.
 */
struct FloatParameterBase : qlib::params::FloatParameter
{
    /** Maps a plain value to Hz; holds at most one pointer-sized capture. */
    using FrequencyMapping = juce::dsp::FixedSizeFunction<8, float (float)>;

    FloatParameterBase (const juce::ParameterID& parameterID,
                        const juce::String& parameterName,
                        const juce::NormalisableRange<float>& valueRange,
                        float defaultValue,
                        ValueToText valueToText,
                        TextToValue textToValue);

    ~FloatParameterBase() override;

    /**
     * The plain value the DSP uses:
     * 1. v = the plain value;
     * 2. n = v snapped to the range and normalised (with the range's skew);
     * 3. n = n + modulation amount + humanizeOffset;
     * 4. n clamped to [0, 1];
     * 5. n de-normalised and snapped.
     * Allocation-free and lock-free; an unchanged parameter reads without converting.
     */
    [[nodiscard]] float getHumanizedValue() const noexcept
    {
        return plainValueWithOffsets (getModulationAmount(), humanizeOffset.load());
    }

    FrequencyMapping toFrequency;
    qlib::params::CountedOffset humanizeOffset { 0.0f };
};
} // namespace quenz
