#pragma once

#include "SmoothedValue.h"

#include <core/ArenaAllocator.h>

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

namespace qlib::dsp
{
/**
 * A parameter whose reading carries per-hit jitter: getHumanizedValue() is the value the DSP
 * uses (the current value with the humanizer's offset added).
 */
template <typename T>
concept HumanizedParameter = requires (const T& parameter) {
    {
        parameter.getHumanizedValue()
    } -> std::convertible_to<float>;
};

/** Anything a smoother can follow: it has a current (or humanized) value that converts to float. */
template <typename T>
concept SmoothableParameter = HumanizedParameter<T> || requires (const T& parameter) {
    {
        parameter.getCurrentValue()
    } -> std::convertible_to<float>;
};

/** The value a smoother follows: the humanized value where the parameter has one, else its current value. */
template <SmoothableParameter Parameter>
[[nodiscard]] auto readSmoothedParameter (const Parameter& parameter) noexcept
{
    if constexpr (HumanizedParameter<Parameter>)
        return parameter.getHumanizedValue();
    else
        return parameter.getCurrentValue();
}

/**
 * A parameter smoothed into a buffer of per-sample values, one block at a time.
 *
 * Every block the smoother takes a value (the attached parameter's humanized value where it has
 * one, so hits' jitter reaches smoothed parameters too, else its current value; or one the caller
 * passes), maps it through mappingFunction and makes the result its target; a target that
 * differs from the last one (see SmoothedValue) starts a ramp of the ramp length from wherever
 * the value is. It then fills its buffer: a per-sample ramp while it moves, else the constant
 * value; isSmoothing() tells which.
 *
 * The buffer is either the smoother's own, sized in prepare() (on the message thread), or a
 * slice of a scratch arena taken on every process call (4 bytes per sample, 16-byte aligned),
 * which the caller's frame gives back. When the arena has no room, getSmoothedBuffer() returns
 * nullptr for that block and the value still moves on.
 *
 * Until prepared: 48000 Hz, ramp 0.05 s. reset() snaps the value to the mapped parameter value
 * (or, without a parameter, to the target), with no ramp.
 */
template <typename FloatType, typename SmoothingType = ValueSmoothingTypes::Linear>
class SmoothedBufferValue
{
public:
    using MappingFunction = std::function<FloatType (FloatType)>;

    SmoothedBufferValue() { smoother.reset (sampleRate, rampLengthSeconds); }

    /** Follows parameter (which must outlive the smoother) from now on; nullptr detaches. */
    template <SmoothableParameter Parameter>
    void setParameterHandle (const Parameter* parameter) noexcept
    {
        handle = parameter;
        readHandle = nullptr;
        if (parameter != nullptr)
            readHandle = [] (const void* p) { return (FloatType) readSmoothedParameter (*static_cast<const Parameter*> (p)); };
    }

    void setParameterHandle (std::nullptr_t) noexcept
    {
        handle = nullptr;
        readHandle = nullptr;
    }

    [[nodiscard]] bool hasParameterHandle() const noexcept { return readHandle != nullptr; }

    /**
     * Sets the sample rate, sizes the own buffer for maxBlockSize samples (or drops it, when the
     * buffer will come from an arena) and snaps the value (reset()). Message thread only.
     */
    void prepare (double newSampleRate, int maxBlockSize, bool useInternalBuffer = true)
    {
        sampleRate = newSampleRate;
        if (useInternalBuffer)
        {
            internalBuffer.assign ((size_t) std::max (maxBlockSize, 0), FloatType {});
            bufferData = internalBuffer.data();
        }
        else
        {
            internalBuffer = {};
            bufferData = nullptr;
        }
        hasInternalBuffer = useInternalBuffer;
        heldCount = 0;
        smoother.reset (sampleRate, rampLengthSeconds);
        reset();
    }

    /** Snaps to the mapped value of the parameter, or without one to the current target. */
    void reset() noexcept
    {
        if (hasParameterHandle())
            reset (map (readHandle (handle)));
        else
            reset (smoother.getTargetValue());
    }

    /** Snaps to value as given (no mapping). */
    void reset (FloatType value) noexcept
    {
        smoother.setCurrentAndTargetValue (value);
        isCurrentlySmoothing = false;
    }

    /** Length of the ramps started from now on; a ramp under way keeps its own. */
    void setRampLength (double newRampLengthSeconds) noexcept
    {
        rampLengthSeconds = newRampLengthSeconds;
        smoother.setRampLengthInSteps ((int) std::floor (rampLengthSeconds * sampleRate));
    }

    [[nodiscard]] double getRampLength() const noexcept { return rampLengthSeconds; }
    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }

    /** One block from the attached parameter, into the own buffer. */
    void process (int numSamples) noexcept
    {
        processBlock (readHandle != nullptr ? readHandle (handle) : smoother.getTargetValue(), numSamples, readHandle != nullptr);
    }

    /** One block from value, into the own buffer. */
    void process (FloatType value, int numSamples) noexcept { processBlock (value, numSamples, true); }

    /** One block from the attached parameter, into a buffer taken from arena. */
    void process (int numSamples, core::ArenaAllocatorView arena) noexcept
    {
        takeArenaBuffer (numSamples, arena);
        process (numSamples);
    }

    /** One block from value, into a buffer taken from arena. */
    void process (FloatType value, int numSamples, core::ArenaAllocatorView arena) noexcept
    {
        takeArenaBuffer (numSamples, arena);
        process (value, numSamples);
    }

    /**
     * One block from the attached parameter without a buffer: the value moves on exactly as
     * process would move it, for owners that find they need none of the block's values (an
     * effect held at its off position). getSmoothedBuffer() is nullptr until the next process.
     */
    void advance (int numSamples) noexcept
    {
        if (readHandle != nullptr)
            advance (readHandle (handle), numSamples);
        else
            advanceTo (smoother.getTargetValue(), numSamples);
    }

    /** The same from value (mapped, as process (value, numSamples) maps it). */
    void advance (FloatType value, int numSamples) noexcept { advanceTo (map (value), numSamples); }

    /** The last block's values; nullptr when there was no buffer to fill. */
    [[nodiscard]] const FloatType* getSmoothedBuffer() const noexcept { return bufferData; }

    /** Whether the last block's buffer holds a ramp (else every value is getCurrentValue()). */
    [[nodiscard]] bool isSmoothing() const noexcept { return isCurrentlySmoothing; }

    [[nodiscard]] FloatType getCurrentValue() const noexcept { return smoother.getCurrentValue(); }
    [[nodiscard]] FloatType getTargetValue() const noexcept { return smoother.getTargetValue(); }

    /** Turns the plain value into the quantity the DSP uses; identity unless set. */
    MappingFunction mappingFunction = [] (FloatType x) { return x; };

private:
    FloatType map (FloatType value) const { return mappingFunction ? mappingFunction (value) : value; }

    void advanceTo (FloatType target, int numSamples) noexcept
    {
        smoother.setTargetValue (target);
        bufferData = nullptr;
        usingArenaBuffer = false;
        isCurrentlySmoothing = smoother.isSmoothing();
        for (int n = 0; n < numSamples && smoother.isSmoothing(); ++n)
            (void) smoother.getNextValue();
    }

    void takeArenaBuffer (int numSamples, core::ArenaAllocatorView arena) noexcept
    {
        bufferData = arena.allocate<FloatType> ((size_t) std::max (numSamples, 0), 16);
        bufferSize = bufferData != nullptr ? std::max (numSamples, 0) : 0;
        usingArenaBuffer = true;
    }

    void processBlock (FloatType value, int numSamples, bool mapValue) noexcept
    {
        // process (int) without a parameter re-sends the target, which must not be mapped again.
        smoother.setTargetValue (mapValue ? map (value) : value);

        if (! usingArenaBuffer)
        {
            bufferData = hasInternalBuffer ? internalBuffer.data() : nullptr;
            bufferSize = hasInternalBuffer ? (int) internalBuffer.size() : 0;
        }
        usingArenaBuffer = false;

        isCurrentlySmoothing = smoother.isSmoothing();
        numSamples = std::max (numSamples, 0);
        const auto toWrite = bufferData != nullptr ? std::min (numSamples, bufferSize) : 0;

        if (! isCurrentlySmoothing)
        {
            // A value that holds still is written into the own buffer once, not every block.
            const auto value = smoother.getCurrentValue();
            const bool own = bufferData != nullptr && bufferData == internalBuffer.data();
            const bool alreadyThere = own && heldCount >= toWrite && std::memcmp (&heldValue, &value, sizeof (FloatType)) == 0;
            if (! alreadyThere)
                std::fill_n (bufferData, toWrite, value);
            heldValue = value;
            heldCount = own ? std::max (toWrite, alreadyThere ? heldCount : 0) : 0;
            return;
        }

        heldCount = 0;
        for (int n = 0; n < toWrite; ++n)
            bufferData[n] = smoother.getNextValue();
        if (numSamples > toWrite)
            smoother.skip (numSamples - toWrite);
    }

    SmoothedValue<FloatType, SmoothingType> smoother;
    std::vector<FloatType> internalBuffer;
    FloatType* bufferData = nullptr;
    int bufferSize = 0;
    bool hasInternalBuffer = false;
    bool usingArenaBuffer = false;
    bool isCurrentlySmoothing = false;
    FloatType heldValue {}; // the value the first heldCount samples of the own buffer hold
    int heldCount = 0;

    const void* handle = nullptr;
    FloatType (*readHandle) (const void*) = nullptr;

    double sampleRate = 48000.0;
    double rampLengthSeconds = 0.05;
};
} // namespace qlib::dsp
