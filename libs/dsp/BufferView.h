#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <span>
#include <type_traits>

namespace qlib::dsp
{
/**
 * A non-owning view of a block of audio: a channel count, a sample count and one sample pointer
 * per channel. Copying a view copies the pointers, never the samples; a const view still lets
 * its samples be written (as a const pointer-to-non-const would). Views are what voices and
 * effects pass around; the memory behind them comes from arenas or from the host's buffers.
 */
template <typename SampleType>
class BufferView
{
public:
    using Sample = std::remove_const_t<SampleType>;

    /** Voices are mono and buses stereo; a few more channels leave room for oversampled pairs. */
    static constexpr int maxNumChannels = 8;

    BufferView() noexcept = default;

    /** numChannels pointers from channels, each advanced by sampleOffset. */
    BufferView (SampleType* const* channels, int channelCount, int sampleCount, int sampleOffset = 0) noexcept
        : numChannels (std::clamp (channelCount, 0, maxNumChannels)),
          numSamples (std::max (sampleCount, 0))
    {
        assert (channelCount >= 0 && channelCount <= maxNumChannels);
        for (int ch = 0; ch < numChannels; ++ch)
            channelPointers[(size_t) ch] = channels[ch] + sampleOffset;
    }

    /** A mono view of sampleCount samples at data. */
    BufferView (SampleType* data, int sampleCount) noexcept
        : numChannels (data != nullptr ? 1 : 0),
          numSamples (data != nullptr ? std::max (sampleCount, 0) : 0)
    {
        channelPointers[0] = data;
    }

    /** A read-only view of a writable one. */
    template <typename Other>
        requires (std::is_const_v<SampleType> && std::is_same_v<Other, Sample>)
    BufferView (const BufferView<Other>& other) noexcept // NOLINT(google-explicit-constructor)
        : numChannels (other.getNumChannels()),
          numSamples (other.getNumSamples())
    {
        for (int ch = 0; ch < numChannels; ++ch)
            channelPointers[(size_t) ch] = other.getWritePointer (ch);
    }

    [[nodiscard]] int getNumChannels() const noexcept { return numChannels; }
    [[nodiscard]] int getNumSamples() const noexcept { return numSamples; }
    [[nodiscard]] bool isEmpty() const noexcept { return numChannels == 0 || numSamples == 0; }

    [[nodiscard]] SampleType* getWritePointer (int channel) const noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        return channelPointers[(size_t) channel];
    }

    [[nodiscard]] const Sample* getReadPointer (int channel) const noexcept { return getWritePointer (channel); }

    [[nodiscard]] std::span<SampleType> getWriteSpan (int channel) const noexcept
    {
        return { getWritePointer (channel), (size_t) numSamples };
    }

    [[nodiscard]] std::span<const Sample> getReadSpan (int channel) const noexcept
    {
        return { getReadPointer (channel), (size_t) numSamples };
    }

    [[nodiscard]] SampleType* const* getArrayOfWritePointers() const noexcept { return channelPointers.data(); }

    /** The samples [startSample, startSample + count) of every channel, limited to this view. */
    [[nodiscard]] BufferView getSubView (int startSample, int count) const noexcept
    {
        const auto start = std::clamp (startSample, 0, numSamples);
        const auto length = std::clamp (count, 0, numSamples - start);
        return BufferView { channelPointers.data(), numChannels, length, start };
    }

    /** Sets every sample of every channel to zero. */
    void clear() const noexcept
        requires (! std::is_const_v<SampleType>)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            std::fill_n (channelPointers[(size_t) ch], numSamples, Sample {});
    }

private:
    int numChannels = 0;
    int numSamples = 0;
    std::array<SampleType*, maxNumChannels> channelPointers {};
};

/** The largest absolute sample of one channel; NaNs are passed over (see containsNonFinite). */
template <typename SampleType>
[[nodiscard]] auto getMagnitude (const BufferView<SampleType>& view, int channel) noexcept
{
    using Sample = typename BufferView<SampleType>::Sample;
    Sample magnitude {};
    for (const auto x : view.getReadSpan (channel))
        magnitude = std::abs (x) > magnitude ? std::abs (x) : magnitude;
    return magnitude;
}

/** The largest absolute sample over all channels; NaNs are passed over. */
template <typename SampleType>
[[nodiscard]] auto getMagnitude (const BufferView<SampleType>& view) noexcept
{
    typename BufferView<SampleType>::Sample magnitude {};
    for (int ch = 0; ch < view.getNumChannels(); ++ch)
        magnitude = std::max (magnitude, getMagnitude (view, ch));
    return magnitude;
}

/** Whether any sample of the channel is infinite or NaN. */
template <typename SampleType>
[[nodiscard]] bool containsNonFinite (const BufferView<SampleType>& view, int channel) noexcept
{
    for (const auto x : view.getReadSpan (channel))
        if (! std::isfinite (x))
            return true;
    return false;
}

/** Copies the overlapping channels and samples of source into destination. */
template <typename Destination, typename Source>
void copyBuffer (const BufferView<Destination>& destination, const BufferView<Source>& source) noexcept
{
    const auto channels = std::min (destination.getNumChannels(), source.getNumChannels());
    const auto samples = std::min (destination.getNumSamples(), source.getNumSamples());
    for (int ch = 0; ch < channels; ++ch)
        std::copy_n (source.getReadPointer (ch), samples, destination.getWritePointer (ch));
}
} // namespace qlib::dsp
