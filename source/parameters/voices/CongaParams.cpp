#include "CongaParams.h"

#include "parameters/CircuitValueText.h"
#include "parameters/ParameterRanges.h"

#include <memory>

namespace quenz::dsp
{
namespace
{
    using naming::makeID;
    using naming::makeName;
    using naming::makePlainParameter;

    /** What tells the two congas apart: their prefixes and the tone default. */
    template <int Index>
    struct CongaVoice;

    template <>
    struct CongaVoice<0>
    {
        static constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Conga_Low>;
        static constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Conga_Low>;
        static constexpr float tone = 0.3f;
    };

    template <>
    struct CongaVoice<2>
    {
        static constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Conga_High>;
        static constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Conga_High>;
        static constexpr float tone = 0.55f;
    };

    // Stored skews; the comment gives the value each puts at mid-travel.
    constexpr float decayRangeSkew = 8.21836662f; // 3.05e-5
    constexpr float pulseCutoffRangeSkew = 0.508054972f; // 3.3e-9
    constexpr float toneRangeSkew = 0.492023915f; // 1.6e-8
    constexpr float pitchLowSkew = 0.676568329f; // 500 Hz
    constexpr float pitchHighSkew = 0.630929768f; // 2000 Hz
    constexpr float resRfbSkew = 0.756470799f; // 400 kΩ
    constexpr float attackSkew = 0.43067655f; // 1 ms

    constexpr int pulseRpDecimals = 1; // "2.0 kΩ"
} // namespace

template <int Index>
CongaParams<Index>::CongaParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      decayRange (createSkewedRange (1.8e-5f, 3.16e-5f, decayRangeSkew)),
      pulseCutoffRange (createSkewedRange (1.0e-9f, 1.0e-8f, pulseCutoffRangeSkew)),
      toneRange (createSkewedRange (5.0e-9f, 5.0e-8f, toneRangeSkew)),
      pitch (std::make_unique<PercentParameter> (makeID (CongaVoice<Index>::idPrefix, "pitch"),
                                                 makeName (CongaVoice<Index>::displayPrefix, " pitch"),
                                                 0.15f)),
      decay (std::make_unique<PercentParameter> (makeID (CongaVoice<Index>::idPrefix, "decay"),
                                                 makeName (CongaVoice<Index>::displayPrefix, " decay"),
                                                 0.7f)),
      bite (std::make_unique<PercentParameter> (makeID (CongaVoice<Index>::idPrefix, "bite"),
                                                makeName (CongaVoice<Index>::displayPrefix, " slap"),
                                                0.0f)),
      tone (std::make_unique<PercentParameter> (makeID (CongaVoice<Index>::idPrefix, "tone"),
                                                makeName (CongaVoice<Index>::displayPrefix, " tone"),
                                                CongaVoice<Index>::tone)),
      pulseCutoff (std::make_unique<PercentParameter> (makeID (CongaVoice<Index>::idPrefix, "pulse_cutoff"),
                                                       makeName (CongaVoice<Index>::displayPrefix, " pulse cutoff"),
                                                       0.0f)),
      pulseRp (std::make_unique<qlib::params::MetricParameter> (makeID (CongaVoice<Index>::idPrefix, "pulse_rp"),
                                                                makeName (CongaVoice<Index>::displayPrefix, " pulse res"),
                                                                createLinearRange (1000.0f, 3000.0f),
                                                                2000.0f,
                                                                ohmSymbol(),
                                                                pulseRpDecimals)),
      attack (std::make_unique<TweakTimeMsParameter> (makeID (CongaVoice<Index>::idPrefix, "attack"),
                                                      makeName (CongaVoice<Index>::displayPrefix, " pulse attack"),
                                                      createSkewedRange (0.0f, 5.0f, attackSkew),
                                                      0.0f)),
      pitchLow (std::make_unique<TweakFreqParameter> (makeID (CongaVoice<Index>::idPrefix, "pitch_low"),
                                                      makeName (CongaVoice<Index>::displayPrefix, " pitch low"),
                                                      createSkewedRange (220.0f, 1000.0f, pitchLowSkew),
                                                      250.01f)),
      pitchHigh (std::make_unique<TweakFreqParameter> (makeID (CongaVoice<Index>::idPrefix, "pitch_high"),
                                                       makeName (CongaVoice<Index>::displayPrefix, " pitch high"),
                                                       createSkewedRange (1000.0f, 4000.0f, pitchHighSkew),
                                                       2000.0f)),
      resRfb (makePlainParameter (makeID (CongaVoice<Index>::idPrefix, "res_rfb"),
                                  CongaVoice<Index>::displayPrefix + " resonator res fb",
                                  createSkewedRange (100000.0f, 850000.0f, resRfbSkew),
                                  850000.0f,
                                  &resistorToText,
                                  &parseMetric)),
      chainParams {
          // exciter: tone, drive, depth, mix
          { CongaVoice<Index>::idPrefix + "exciter_", CongaVoice<Index>::displayPrefix, 1100.0f, 0.5f, 0.3f, 0.3f },
          // transistor drive: amount ("<voice>sat_amount")
          { CongaVoice<Index>::idPrefix, CongaVoice<Index>::displayPrefix, 0.05f },
          // saturation: bass boost, bias, saturation
          { CongaVoice<Index>::idPrefix + "sat_", CongaVoice<Index>::displayPrefix, 0.0f, 0.01f, 0.0f },
          // transient shaper: trans, pump, speed
          { CongaVoice<Index>::idPrefix + "transients_", CongaVoice<Index>::displayPrefix, 0.0f, 0.0f, 0.0f },
          // compressor: speed, amount
          { CongaVoice<Index>::idPrefix + "compressor_", CongaVoice<Index>::displayPrefix, 18.0f, 0.4f },
          { CongaVoice<Index>::idPrefix + "filter_", CongaVoice<Index>::displayPrefix },
      },
      mixerParams (*this, CongaVoice<Index>::idPrefix + "mixer_", CongaVoice<Index>::displayPrefix)
{
    add (pitch, decay, bite, tone, pulseCutoff, pulseRp, pitchLow, pitchHigh, resRfb, attack);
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
