#include "TomParams.h"

namespace quenz::dsp
{
template <int Index>
TomParams<Index>::TomParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, differences.voice)
{
    addBlocks (chainParams.exciter, chainParams.transistorDrive, chainParams.saturation, chainParams.compressor, chainParams.transientShaper, chainParams.filter);
    add (mixerParams);

    // Installed last, once every member it reads exists. Assigning replaces (destroys) whatever
    // mapping the parameter held; a PercentParameter starts with none.
    pitch->toFrequency = [this] (float x) { return static_cast<float> (pitchMapping (static_cast<double> (x))); };
}

template <int Index>
double TomParams<Index>::pitchMapping (double x) const noexcept
{
    const auto high = static_cast<double> (pitchHigh->getHumanizedValue());
    const auto low = static_cast<double> (pitchLow->getHumanizedValue());
    return low + (high - low) * x;
}

template struct TomParams<0>;
template struct TomParams<2>;
} // namespace quenz::dsp
