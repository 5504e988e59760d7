#include "TomParams.h"

#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <memory>

namespace quenz::dsp
{
namespace
{
    using naming::makeID;
    using naming::makeName;
    using naming::makePlainParameter;

    /** What tells the two toms apart: their prefixes and the defaults that differ. */
    template <int Index>
    struct TomVoice;

    template <>
    struct TomVoice<0>
    {
        static constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Tom_Low>;
        static constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Tom_Low>;
        static constexpr float rumbleLowCut = 154.0f;
        static constexpr float rumbleHighCut = 402.0f;
        static constexpr float rumbleGain = 12.0f;
        static constexpr float pitchLow = 65.0f;
        static constexpr float pitchHigh = 130.0f;
        static constexpr float makeupGain = 0.0f;
    };

    template <>
    struct TomVoice<2>
    {
        static constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Tom_High>;
        static constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Tom_High>;
        static constexpr float rumbleLowCut = 268.0f;
        static constexpr float rumbleHighCut = 723.0f;
        static constexpr float rumbleGain = 3.0f;
        static constexpr float pitchLow = 100.0f;
        static constexpr float pitchHigh = 200.0f;
        static constexpr float makeupGain = 4.0f;
    };

    // Stored skews; the comment gives the value each puts at mid-travel.
    constexpr float qSkew = 0.6075418f; // 1/√2
    constexpr float pulseCutoffSkew = 0.289064825f; // 1000 Hz
    constexpr float pulseWidthSkew = 0.289064825f; // 1 ms
    constexpr float rumbleLowCutSkew = 0.289064825f; // 500 Hz
    constexpr float rumbleHighCutSkew = 0.289064825f; // 1000 Hz
    constexpr float pitchLowSkew = 0.43067655f; // 200 Hz
    constexpr float pitchHighSkew = 0.555647731f; // 330 Hz
    constexpr float makeupCutoffSkew = 0.402837127f; // 2200 Hz
} // namespace

template <int Index>
TomParams<Index>::TomParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      rumble (std::make_unique<PercentParameter> (makeID (TomVoice<Index>::idPrefix, "rumble"),
                                                  makeName (TomVoice<Index>::displayPrefix, " rumble"),
                                                  0.65f)),
      pitch (std::make_unique<PercentParameter> (makeID (TomVoice<Index>::idPrefix, "pitch"),
                                                 makeName (TomVoice<Index>::displayPrefix, " frequency"),
                                                 0.65f)),
      q (makePlainParameter (makeID (TomVoice<Index>::idPrefix, "q"),
                             TomVoice<Index>::displayPrefix + " length",
                             createSkewedRange (0.1f, 2.0f, qSkew),
                             0.3f,
                             &formatTwoDecimals,
                             &parseNumber)),
      sustain (std::make_unique<PercentParameter> (makeID (TomVoice<Index>::idPrefix, "sustain"),
                                                   makeName (TomVoice<Index>::displayPrefix, " sustain"),
                                                   0.5f)),
      pulseCutoff (std::make_unique<FreqParameter> (makeID (TomVoice<Index>::idPrefix, "pulse_cutoff"),
                                                    makeName (TomVoice<Index>::displayPrefix, " pulse cutoff"),
                                                    createSkewedRange (100.0f, 10000.0f, pulseCutoffSkew),
                                                    3800.0f)),
      pulseWidth (std::make_unique<TweakTimeMsParameter> (makeID (TomVoice<Index>::idPrefix, "pulse_width"),
                                                          makeName (TomVoice<Index>::displayPrefix, " pulse width"),
                                                          createSkewedRange (0.1f, 10.0f, pulseWidthSkew),
                                                          1.8f)),
      pulseGain (std::make_unique<TweakGainParameter> (makeID (TomVoice<Index>::idPrefix, "pulse_gain"),
                                                       makeName (TomVoice<Index>::displayPrefix, " pulse gain"),
                                                       createLinearRange (-12.0f, 12.0f),
                                                       -4.0f)),
      makeupCutoff (std::make_unique<TweakFreqParameter> (makeID (TomVoice<Index>::idPrefix, "makeup_cutoff"),
                                                          makeName (TomVoice<Index>::displayPrefix, " makeup cutoff"),
                                                          createSkewedRange (500.0f, 10000.0f, makeupCutoffSkew),
                                                          1000.0f)),
      makeupGain (std::make_unique<TweakGainParameter> (makeID (TomVoice<Index>::idPrefix, "makeup_gain"),
                                                        makeName (TomVoice<Index>::displayPrefix, " makeup gain"),
                                                        createLinearRange (-12.0f, 12.0f),
                                                        TomVoice<Index>::makeupGain)),
      rumbleLowCut (std::make_unique<TweakFreqParameter> (makeID (TomVoice<Index>::idPrefix, "rumble_low_cut"),
                                                          makeName (TomVoice<Index>::displayPrefix, " rumble cutoff 1"),
                                                          createSkewedRange (50.0f, 5000.0f, rumbleLowCutSkew),
                                                          TomVoice<Index>::rumbleLowCut)),
      rumbleHighCut (std::make_unique<TweakFreqParameter> (makeID (TomVoice<Index>::idPrefix, "rumble_high_cut"),
                                                           makeName (TomVoice<Index>::displayPrefix, " rumble cutoff 2"),
                                                           createSkewedRange (100.0f, 10000.0f, rumbleHighCutSkew),
                                                           TomVoice<Index>::rumbleHighCut)),
      rumbleGain (std::make_unique<TweakGainParameter> (makeID (TomVoice<Index>::idPrefix, "rumble_gain"),
                                                        makeName (TomVoice<Index>::displayPrefix, " rumble gain"),
                                                        createLinearRange (-24.0f, 24.0f),
                                                        TomVoice<Index>::rumbleGain)),
      pitchLow (std::make_unique<TweakFreqParameter> (makeID (TomVoice<Index>::idPrefix, "pitch_low"),
                                                      makeName (TomVoice<Index>::displayPrefix, " pitch low"),
                                                      createSkewedRange (50.0f, 800.0f, pitchLowSkew),
                                                      TomVoice<Index>::pitchLow)),
      pitchHigh (std::make_unique<TweakFreqParameter> (makeID (TomVoice<Index>::idPrefix, "pitch_high"),
                                                       makeName (TomVoice<Index>::displayPrefix, " pitch high"),
                                                       createSkewedRange (60.0f, 1000.0f, pitchHighSkew),
                                                       TomVoice<Index>::pitchHigh)),
      chainParams {
          // exciter: tone, drive, depth, mix
          { TomVoice<Index>::idPrefix + "exciter_", TomVoice<Index>::displayPrefix, 1100.0f, 0.5f, 0.35f, 0.25f },
          // transistor drive: amount ("<voice>sat_amount")
          { TomVoice<Index>::idPrefix, TomVoice<Index>::displayPrefix, 0.1f },
          // saturation: bass boost, bias, saturation
          { TomVoice<Index>::idPrefix + "sat_", TomVoice<Index>::displayPrefix, 0.0f, 0.01f, 0.4f },
          // transient shaper: trans, pump, speed
          { TomVoice<Index>::idPrefix + "transients_", TomVoice<Index>::displayPrefix, 1.0f, 0.0f, 0.3f },
          // compressor: speed, amount
          { TomVoice<Index>::idPrefix + "compressor_", TomVoice<Index>::displayPrefix, 14.0f, 0.35f },
          { TomVoice<Index>::idPrefix + "filter_", TomVoice<Index>::displayPrefix },
      },
      mixerParams (*this, TomVoice<Index>::idPrefix + "mixer_", TomVoice<Index>::displayPrefix)
{
    add (rumble, pitch, q, sustain, pulseCutoff, pulseWidth, pulseGain);
    add (rumbleLowCut, rumbleHighCut, rumbleGain, pitchLow, pitchHigh);
    add (makeupCutoff, makeupGain);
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
