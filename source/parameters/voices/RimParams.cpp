#include "RimParams.h"

#include "parameters/CircuitValueText.h"
#include "parameters/ParameterFactories.h"
#include "parameters/ParameterRanges.h"

#include <memory>

namespace quenz::dsp
{
namespace
{
    using naming::makeID;
    using naming::makeName;
    using naming::makePlainParameter;

    constexpr auto idPrefix = naming::voiceIdPrefix<Voice::Rimshot>;
    constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::Rimshot>;

    // Stored skews; the comment gives the value each puts at mid-travel.
    constexpr float cutoffSkew = 0.460845411f; // 1500 Hz
    constexpr float feedbackResistanceSkew = 0.508054972f; // 330 kΩ
    constexpr float gainResistanceSkew = 0.402837127f; // 2.2 kΩ
    constexpr float capacitanceSkew = 0.70669508f; // 4 nF
    constexpr float feedbackCutoffSkew = 0.289064825f; // 1000 Hz

    constexpr int capacitanceDecimals = 2; // "4.70 nF"

    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<FloatParameterBase> makeFeedbackResistance (const char (&word)[N], const char (&text)[M], float defaultValue)
    {
        return makePlainParameter (makeID (idPrefix, word),
                                   displayPrefix + text,
                                   createSkewedRange (100000.0f, 1000000.0f, feedbackResistanceSkew),
                                   defaultValue,
                                   &resistorToText,
                                   &parseMetric);
    }

    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<FloatParameterBase> makeGainResistance (const char (&word)[N], const char (&text)[M], float defaultValue)
    {
        return makePlainParameter (makeID (idPrefix, word),
                                   displayPrefix + text,
                                   createSkewedRange (500.0f, 10000.0f, gainResistanceSkew),
                                   defaultValue,
                                   &resistorToTextSingleKilo,
                                   &parseMetric);
    }

    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<qlib::params::MetricParameter> makeCapacitance (const char (&word)[N], const char (&text)[M], float defaultValue)
    {
        return createMetricParameter<32> (makeID (idPrefix, word),
                                          displayPrefix + text,
                                          createSkewedRange (1.0e-9f, 9.0e-9f, capacitanceSkew),
                                          defaultValue,
                                          capacitanceDecimals);
    }

    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<TweakFreqParameter> makeFeedbackCutoff (const char (&word)[N], const char (&text)[M])
    {
        return qlib::core::OptionalPointer<TweakFreqParameter> {
            std::make_unique<TweakFreqParameter> (makeID (idPrefix, word),
                                                  makeName (displayPrefix, text),
                                                  createSkewedRange (100.0f, 10000.0f, feedbackCutoffSkew),
                                                  4000.1f)
        };
    }

    template <std::size_t N, std::size_t M>
    qlib::core::OptionalPointer<TweakGainParameter> makeBalance (const char (&word)[N], const char (&text)[M])
    {
        return qlib::core::OptionalPointer<TweakGainParameter> {
            std::make_unique<TweakGainParameter> (makeID (idPrefix, word), makeName (displayPrefix, text), createLinearRange (-12.0f, 12.0f), 3.0f)
        };
    }
} // namespace

RimParams::RimParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      snappy (std::make_unique<PercentParameter> (makeID (idPrefix, "snappy"), makeName (displayPrefix, " snappy"), 0.5f)),
      pitch1 (std::make_unique<PercentParameter> (makeID (idPrefix, "pitch1"), makeName (displayPrefix, " pitch 1"), 0.4f)),
      pitch2 (std::make_unique<PercentParameter> (makeID (idPrefix, "pitch2"), makeName (displayPrefix, " pitch 2"), 0.7f)),
      decay (std::make_unique<PercentParameter> (makeID (idPrefix, "decay"), makeName (displayPrefix, " decay"), 0.4f)),
      cutoff (std::make_unique<FreqParameter> (makeID (idPrefix, "low_cut"),
                                               makeName (displayPrefix, " cutoff"),
                                               createSkewedRange (500.0f, 5000.0f, cutoffSkew),
                                               2000.0f)),
      resonatorRfb { makeFeedbackResistance ("res_fb0", " resonator 1 res fb", 500010.0f),
                     makeFeedbackResistance ("res_fb1", " resonator 2 res fb", 300000.0f) },
      resonatorRg { makeGainResistance ("res_rg0", " resonator 1 res gain", 5000.0f),
                    makeGainResistance ("res_rg1", " resonator 2 res gain", 880.0f) },
      resonatorC58 { makeCapacitance ("res_c580", " resonator 1 cap 58", 4.7e-9f),
                     makeCapacitance ("res_c581", " resonator 2 cap 58", 2.2e-9f) },
      resonatorC59 { makeCapacitance ("res_c590", " resonator 1 cap 59", 4.7e-9f),
                     makeCapacitance ("res_c591", " resonator 2 cap 59", 4.0e-9f) },
      feedbackCutoff { makeFeedbackCutoff ("fb_cut0", " feedback cutoff 1"),
                       makeFeedbackCutoff ("fb_cut1", " feedback cutoff 2") },
      oscGain { makeBalance ("osc_gain0", " balance res 1"),
                makeBalance ("osc_gain1", " balance res 2") },
      chainParams {
          // disperser: freq, q
          { idPrefix + "disperser_", displayPrefix, 400.01f, 0.2f },
          // exciter: tone, drive, depth, mix
          { idPrefix + "exciter_", displayPrefix, 1000.0f, 0.5f, 0.33f, 0.5f },
          // saturation: bass boost, bias, saturation
          { idPrefix + "sat_", displayPrefix, 0.0f, 0.75f, 0.0f },
          // transient shaper: trans, pump, speed
          { idPrefix + "transients_", displayPrefix, 0.0f, 0.5f, 0.5f },
          // compressor: speed, amount
          { idPrefix + "compressor_", displayPrefix, 20.0f, 0.5f },
          { idPrefix + "filter_", displayPrefix },
      },
      mixerParams (*this, idPrefix + "mixer_", displayPrefix)
{
    add (pitch1, pitch2, decay, snappy, cutoff);
    add (resonatorRfb, resonatorRg, resonatorC58, resonatorC59, feedbackCutoff, oscGain);
    chainParams.disperser.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.compressor.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}
} // namespace quenz::dsp
