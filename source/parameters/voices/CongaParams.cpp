#include "CongaParams.h"

namespace quenz::dsp
{
namespace
{
    template <int Index>
    struct CongaPrefixes
    {
        static constexpr Voice voice = Index == 0 ? Voice::Conga_Low : Voice::Conga_High;
        static constexpr auto idPrefix = naming::voiceIdPrefix<voice>;
        static constexpr auto displayPrefix = naming::voiceDisplayPrefix<voice>;
    };
} // namespace

template <int Index>
CongaParams<Index>::CongaParams (qlib::params::ParamHolder& parent)
    : ParamGroup (parent, CongaPrefixes<Index>::voice),
      chainParams {
          // exciter: tone, drive, depth, mix
          { CongaPrefixes<Index>::idPrefix + "exciter_", CongaPrefixes<Index>::displayPrefix, 1100.0f, 0.5f, 0.3f, 0.3f },
          // transistor drive: amount ("<voice>sat_amount")
          { CongaPrefixes<Index>::idPrefix, CongaPrefixes<Index>::displayPrefix, 0.05f },
          // saturation: bass boost, bias, saturation
          { CongaPrefixes<Index>::idPrefix + "sat_", CongaPrefixes<Index>::displayPrefix, 0.0f, 0.01f, 0.0f },
          // transient shaper: trans, pump, speed
          { CongaPrefixes<Index>::idPrefix + "transients_", CongaPrefixes<Index>::displayPrefix, 0.0f, 0.0f, 0.0f },
          // compressor: speed, amount
          { CongaPrefixes<Index>::idPrefix + "compressor_", CongaPrefixes<Index>::displayPrefix, 18.0f, 0.4f },
          { CongaPrefixes<Index>::idPrefix + "filter_", CongaPrefixes<Index>::displayPrefix },
      },
      mixerParams (*this, CongaPrefixes<Index>::idPrefix + "mixer_", CongaPrefixes<Index>::displayPrefix)
{
    chainParams.exciter.registerParameters (*this);
    chainParams.transistorDrive.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}

template struct CongaParams<0>;
template struct CongaParams<2>;
} // namespace quenz::dsp
