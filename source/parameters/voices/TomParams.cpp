#include "TomParams.h"

namespace quenz::dsp
{
namespace
{
    template <int Index>
    struct TomPrefixes
    {
        static constexpr auto idPrefix = naming::voiceIdPrefix<detail::TomVariant<Index>::voice>;
        static constexpr auto displayPrefix = naming::voiceDisplayPrefix<detail::TomVariant<Index>::voice>;
    };
} // namespace

template <int Index>
TomParams<Index>::TomParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, Differences::voice),
      chainParams {
          // exciter: tone, drive, depth, mix
          { TomPrefixes<Index>::idPrefix + "exciter_", TomPrefixes<Index>::displayPrefix, 1100.0f, 0.5f, 0.35f, 0.25f },
          // transistor drive: amount ("<voice>sat_amount")
          { TomPrefixes<Index>::idPrefix, TomPrefixes<Index>::displayPrefix, 0.1f },
          // saturation: bass boost, bias, saturation
          { TomPrefixes<Index>::idPrefix + "sat_", TomPrefixes<Index>::displayPrefix, 0.0f, 0.01f, 0.4f },
          // transient shaper: trans, pump, speed
          { TomPrefixes<Index>::idPrefix + "transients_", TomPrefixes<Index>::displayPrefix, 1.0f, 0.0f, 0.3f },
          // compressor: speed, amount
          { TomPrefixes<Index>::idPrefix + "compressor_", TomPrefixes<Index>::displayPrefix, 14.0f, 0.35f },
          { TomPrefixes<Index>::idPrefix + "filter_", TomPrefixes<Index>::displayPrefix },
      },
      mixerParams (*this, TomPrefixes<Index>::idPrefix + "mixer_", TomPrefixes<Index>::displayPrefix)
{
    chainParams.exciter.registerParameters (*this);
    chainParams.transistorDrive.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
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
