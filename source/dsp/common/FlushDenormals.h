#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace quenz::dsp
{
/**
 * Flushes subnormals to zero while it lives, unless the caller does already: the audio thread
 * runs that way, and so does every other caller of the DSP (copies in the editor, offline
 * renders, tests, benchmarks), so the DSP sounds and costs the same there. Reading the control
 * register is cheap, writing it is not, so it is written only when needed.
 */
class FlushDenormals
{
public:
    FlushDenormals()
    {
        if (! juce::FloatVectorOperations::areDenormalsDisabled())
            guard.emplace();
    }

    FlushDenormals (const FlushDenormals&) = delete;
    FlushDenormals& operator= (const FlushDenormals&) = delete;

private:
    std::optional<juce::ScopedNoDenormals> guard;
};
} // namespace quenz::dsp
