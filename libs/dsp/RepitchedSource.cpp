/*
 * Wraps one libsamplerate channel: the constructor creates the converter state, reset and setRatio
 * act on it, and process sends input through LoneFrames so that convert only sees calls of two or
 * more frames. Only the linear type (4) is built here.
 */
#include "RepitchedSource.h"

#include <samplerate.h>

#include <new>

namespace qlib::dsp
{
template <int ConverterType>
SRCResampler<ConverterType>::SRCResampler()
{
    int error = 0;
    // A null state throws, so every constructed object owns a state that the destructor frees.
    state = src_new (ConverterType, 1, &error);
    if (state == nullptr)
        throw std::bad_alloc();
    reset();
}

template <int ConverterType>
SRCResampler<ConverterType>::~SRCResampler()
{
    src_delete (static_cast<SRC_STATE*> (state));
}

template <int ConverterType>
void SRCResampler<ConverterType>::reset() noexcept
{
    src_reset (static_cast<SRC_STATE*> (state));
    loneFrames.clear();
    // The stored ratio is applied again, so the next call starts at it.
    src_set_ratio (static_cast<SRC_STATE*> (state), ratio);
}

template <int ConverterType>
void SRCResampler<ConverterType>::setRatio (double newRatio) noexcept
{
    ratio = std::clamp (newRatio, minRatio, maxRatio);
    // Setting the ratio outside a call makes the next call use it from its first sample: the
    // library would otherwise glide from the old ratio across the whole call.
    src_set_ratio (static_cast<SRC_STATE*> (state), ratio);
}

template <int ConverterType>
int SRCResampler<ConverterType>::convert (const float* input, int numIn, float* output, int maxOut) noexcept
{
    SRC_DATA data {};
    data.data_in = input;
    data.input_frames = numIn;
    data.data_out = output;
    data.output_frames = maxOut;
    data.src_ratio = ratio;
    // The stream never ends here; each call is one chunk of an ongoing stream.
    data.end_of_input = 0;
    // On a library error the call reports nothing written, and its input is lost.
    if (src_process (static_cast<SRC_STATE*> (state), &data) != 0)
        return 0;
    return (int) data.output_frames_gen;
}

template <int ConverterType>
int SRCResampler<ConverterType>::process (const float* input, int numIn, float* output, int maxOut) noexcept
{
    return loneFrames.process (input, numIn, output, maxOut, [this] (const float* in, int n, float* out, int m) { return convert (in, n, out, m); });
}

// Pairs with the header's extern template declaration.
template class SRCResampler<4>;
} // namespace qlib::dsp
