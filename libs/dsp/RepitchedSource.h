#pragma once

#include "BufferView.h"
#include "LoneFrames.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace qlib::dsp
{
/**
 * One channel of libsamplerate behind a small interface: a converter of the given type (4 is
 * the linear one), its ratio (output rate over input rate) set at once, without the library's
 * ramp inside a call, limited to 0.01 ... 100.
 *
 * prepare and the constructor allocate; process and reset do not.
 */
template <int ConverterType>
class SRCResampler
{
public:
    static constexpr double minRatio = 0.01;
    static constexpr double maxRatio = 100.0;

    SRCResampler();
    ~SRCResampler();
    SRCResampler (const SRCResampler&) = delete;
    SRCResampler& operator= (const SRCResampler&) = delete;

    /** Clears the converter's history (and keeps the ratio). */
    void reset() noexcept;

    /** The ratio for the next call, limited to 0.01 ... 100. */
    void setRatio (double newRatio) noexcept;
    [[nodiscard]] double getRatio() const noexcept { return ratio; }

    /**
     * Converts numIn input samples into at most maxOut output samples; returns how many were
     * written. A single input frame may be held back until the next call. Input the converter
     * could not take (only when maxOut runs short) is dropped.
     */
    int process (const float* input, int numIn, float* output, int maxOut) noexcept;

private:
    int convert (const float* input, int numIn, float* output, int maxOut) noexcept;

    void* state = nullptr; // the library's SRC_STATE
    double ratio = 1.0;
    LoneFrames loneFrames;
};

/**
 * A source rendered at a changed speed and resampled back to the host rate: a factor f > 1
 * plays it faster (and higher), f < 1 slower. Each call of process asks processRepitched for the
 * source samples that cover n host samples at the current factor, and resamples them by 1 / f.
 *
 * The number of source samples per call carries its fractional part over to the next call, so
 * that over many calls exactly n · f source samples are rendered per n output samples: the
 * output then averages n samples per call instead of drifting ahead. The count delivered by one
 * call still varies by a sample or two around n; the owner evens it out.
 *
 * The derived class renders the source (processRepitched) at the host sample rate: the source's
 * own idea of time is what the factor changes.
 */
template <typename Resampler>
class RepitchedSource
{
public:
    /** maxFactor: the largest speed factor process will be asked for (sizes the buffers). */
    explicit RepitchedSource (float maxFactor)
        : maxRepitchFactor (std::max (1.0f, maxFactor))
    {
    }
    virtual ~RepitchedSource() = default;

    RepitchedSource (const RepitchedSource&) = delete;
    RepitchedSource& operator= (const RepitchedSource&) = delete;

    /**
     * Sizes the buffers for blocks of up to maxBlockSize host samples and prepares the derived
     * source with the largest source block, ceil (maxBlockSize · maxFactor). Allocates.
     */
    void prepareRepitchedSource (double sampleRate, int maxBlockSize)
    {
        maxHostBlock = std::max (1, maxBlockSize);
        maxSourceBlock = (int) std::ceil ((double) maxHostBlock * (double) maxRepitchFactor);
        sourceBuffer.assign ((size_t) maxSourceBlock + 1, 0.0f);
        // The output of one call stays within a few samples of n; the room beyond is slack for
        // a converter that holds back and then catches up.
        outputBuffer.assign ((size_t) (2 * maxHostBlock + 64), 0.0f);
        prepareRepitched (sampleRate, maxSourceBlock, 1);
        resetRepitchedSource();
    }

    /** Clears the converter and the fractional carry, then resets the derived source. */
    void resetRepitchedSource()
    {
        resampler.reset();
        position = 0.0;
        resetRepitched();
    }

    /** The speed factor for the next calls (the converter's ratio becomes 1 / factor). */
    void setRepitchFactor (float factor) noexcept
    {
        repitchFactor = std::clamp (factor, 1.0f / maxRepitchFactor, maxRepitchFactor);
        resampler.setRatio (1.0 / (double) repitchFactor);
    }

    [[nodiscard]] float getRepitchFactor() const noexcept { return repitchFactor; }

    /** The source samples the next call of process would render for numSamples host samples. */
    [[nodiscard]] int sourceSamplesFor (int numSamples) const noexcept
    {
        const auto end = position + (double) numSamples * (double) repitchFactor;
        return std::min ((int) (std::floor (end) - std::floor (position)), maxSourceBlock);
    }

    /**
     * Renders the source for numSamples host samples (at most the prepared block size) and
     * resamples it; returns a view of the new output, about numSamples samples, valid until the
     * next call.
     */
    BufferView<float> processRepitchedSource (int numSamples) noexcept
    {
        numSamples = std::clamp (numSamples, 0, maxHostBlock);
        const auto numSource = sourceSamplesFor (numSamples);
        position += (double) numSamples * (double) repitchFactor;
        position -= std::floor (position);

        BufferView<float> source { sourceBuffer.data(), numSource };
        source.clear();
        if (numSource > 0)
            processRepitched (source);

        const auto produced = resampler.process (sourceBuffer.data(), numSource, outputBuffer.data(), (int) outputBuffer.size());
        return BufferView<float> { outputBuffer.data(), produced };
    }

    [[nodiscard]] int getMaxSourceBlockSize() const noexcept { return maxSourceBlock; }
    [[nodiscard]] float getMaxRepitchFactor() const noexcept { return maxRepitchFactor; }

protected:
    /** The source prepares for blocks of up to maxSourceBlock samples at sampleRate. */
    virtual void prepareRepitched (double sampleRate, int maxSourceBlock, int numChannels) = 0;
    virtual void resetRepitched() = 0;
    /** Renders the source into the (cleared) block. */
    virtual void processRepitched (const BufferView<float>& block) = 0;

private:
    const float maxRepitchFactor;
    float repitchFactor = 1.0f;
    double position = 0.0; // fractional source position carried between calls, in [0, 1)
    int maxHostBlock = 0;
    int maxSourceBlock = 0;
    Resampler resampler;
    std::vector<float> sourceBuffer;
    std::vector<float> outputBuffer;
};

extern template class SRCResampler<4>;
} // namespace qlib::dsp
