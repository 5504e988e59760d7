#include "HatParams.h"

#include "parameters/CircuitValueText.h"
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

    // Stored skews shared by the hats; the comment gives the value at mid-travel.
    constexpr float brightnessSkew = 0.3980179f; // 5000 Hz over 750 to 25000 Hz
    constexpr float resonatorFeedbackSkew = 0.4608454f; // 30 kΩ over 10 to 100 kΩ
    constexpr float metalOscSkew = 0.3538607f; // 650 Hz over 100 to 4000 Hz

    /** The resonator feedback resistor of every hat: 10 to 100 kΩ, shown with a metric prefix. */
    template <std::size_t N>
    qlib::core::OptionalPointer<FloatParameterBase> makeResonatorFeedback (const qlib::core::StringLiteral<N>& idPrefix,
                                                                           const juce::String& name,
                                                                           float defaultValue)
    {
        return qlib::core::OptionalPointer<FloatParameterBase> {
            std::make_unique<FloatParameterBase> (makeID (idPrefix, "res_rfb"),
                                                  name,
                                                  createSkewedRange (10000.0f, 100000.0f, resonatorFeedbackSkew),
                                                  defaultValue,
                                                  &resistorToText,
                                                  &parseMetric)
        };
    }

    namespace hatA
    {
        constexpr auto idPrefix = naming::voiceIdPrefix<Voice::High_Hat_Closed_A>;
        constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::High_Hat_Closed_A>;

        constexpr float loCutSkew = 0.3305201f; // 2500 Hz over 750 to 15000 Hz
        constexpr float decaySkew = 0.4499655f; // 40 ms
        constexpr float pulseWidthSkew = 0.3154649f; // 1 ms
        constexpr float pulseAttackSkew = 0.2890648f; // 1 ms
        constexpr float resonatorScaleSkew = 0.1820879f; // 0.32
    } // namespace hatA

    /** What sets the closed hat b and the open hat apart. */
    template <int Variant>
    struct HatBVariant;

    template <>
    struct HatBVariant<0>
    {
        static constexpr auto idPrefix = naming::voiceIdPrefix<Voice::High_Hat_Closed_B>;
        static constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::High_Hat_Closed_B>;
        static constexpr char fmDepthText[] = " depth";

        static constexpr float brightnessDefault = 6000.0f;
        static constexpr float loCutDefault = 2000.0f;
        static constexpr float fmDepthDefault = 0.5f;
        static constexpr float decayStart = 10.0f;
        static constexpr float decayEnd = 150.0f;
        static constexpr float decaySkew = 0.3562072f; // 30 ms
        static constexpr float decayDefault = 38.01f;
        static constexpr float pulseAttackDefault = 1.0f;

        static constexpr float ringModRate = 35.0f;
        static constexpr float ringModDelay = 0.5f;
        static constexpr float tilt = 0.0f;
        static constexpr float transients = 0.5f;

        /** Hat b's sound has no use for attack, bal_extra_noise and bal_cutoff. */
        static void registerTrailing (HatBParams<0>& group) { group.add (group.fm_depth); }
    };

    template <>
    struct HatBVariant<1>
    {
        static constexpr auto idPrefix = naming::voiceIdPrefix<Voice::High_Hat_Open>;
        static constexpr auto displayPrefix = naming::voiceDisplayPrefix<Voice::High_Hat_Open>;
        static constexpr char fmDepthText[] = " balance metal";

        static constexpr float brightnessDefault = 7500.0f;
        static constexpr float loCutDefault = 5000.0f;
        static constexpr float fmDepthDefault = 0.4f;
        static constexpr float decayStart = 200.0f;
        static constexpr float decayEnd = 1400.0f;
        static constexpr float decaySkew = 0.791744f; // 700 ms
        static constexpr float decayDefault = 850.0f;
        static constexpr float pulseAttackDefault = 0.700001f;

        static constexpr float ringModRate = 25.0f;
        static constexpr float ringModDelay = 0.90001f;
        static constexpr float tilt = 0.25f;
        static constexpr float transients = 0.0f;

        static void registerTrailing (HatBParams<1>& group)
        {
            group.add (group.attack, group.fm_depth, group.bal_extra_noise, group.bal_cutoff);
        }
    };

    constexpr float hatBLoCutSkew = 0.3103284f; // 2500 Hz over 1000 to 15000 Hz
    constexpr float hatBResonatorScaleSkew = 0.2890648f; // 1
    constexpr float balanceCutoffSkew = 2.409421f; // 16000 Hz: the control favours the top
    constexpr float attackRangeSkew = 0.4891425f; // 25 ms

    template <std::size_t N, std::size_t M, std::size_t K, std::size_t L>
    qlib::core::OptionalPointer<TweakFreqParameter> makeMetalOsc (const qlib::core::StringLiteral<N>& idPrefix,
                                                                  const qlib::core::StringLiteral<M>& displayPrefix,
                                                                  const char (&word)[K],
                                                                  const char (&text)[L],
                                                                  float defaultValue)
    {
        return qlib::core::OptionalPointer<TweakFreqParameter> {
            std::make_unique<TweakFreqParameter> (makeID (idPrefix, word),
                                                  makeName (displayPrefix, text),
                                                  createSkewedRange (100.0f, 4000.0f, metalOscSkew),
                                                  defaultValue)
        };
    }
} // namespace

HatAParams<0>::HatAParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      brightness (std::make_unique<FreqParameter> (makeID (hatA::idPrefix, "brightness"),
                                                   makeName (hatA::displayPrefix, " brightness"),
                                                   createSkewedRange (750.0f, 25000.0f, brightnessSkew),
                                                   10000.0f)),
      lo_cut (std::make_unique<FreqParameter> (makeID (hatA::idPrefix, "lo_cut"),
                                               makeName (hatA::displayPrefix, " cutoff"),
                                               createSkewedRange (750.0f, 15000.0f, hatA::loCutSkew),
                                               7000.0f)),
      tone (std::make_unique<PercentParameter> (makeID (hatA::idPrefix, "tone"), makeName (hatA::displayPrefix, " tone"), 0.0f)),
      pitch (std::make_unique<PercentParameter> (makeID (hatA::idPrefix, "pitch"), makeName (hatA::displayPrefix, " repitch"), 0.0f, true)),
      decay (std::make_unique<TimeMsParameter> (makeID (hatA::idPrefix, "decay"),
                                                makeName (hatA::displayPrefix, " decay"),
                                                createSkewedRange (10.0f, 150.0f, hatA::decaySkew),
                                                33.0f)),
      pulse_width (std::make_unique<TweakTimeMsParameter> (makeID (hatA::idPrefix, "pulse_width"),
                                                           makeName (hatA::displayPrefix, " pulse width"),
                                                           createSkewedRange (0.5f, 5.0f, hatA::pulseWidthSkew),
                                                           2.0f)),
      pulse_attack (std::make_unique<TweakTimeMsParameter> (makeID (hatA::idPrefix, "pulse_attack"),
                                                            makeName (hatA::displayPrefix, " pulse attack"),
                                                            createSkewedRange (0.1f, 10.0f, hatA::pulseAttackSkew),
                                                            2.0f)),
      res_rfb (makeResonatorFeedback (hatA::idPrefix, makeName (hatA::displayPrefix, " resonator feedback"), 82000.0f)),
      res_rmult (makePlainParameter (makeID (hatA::idPrefix, "res_rmult"),
                                     hatA::displayPrefix + " resonator scale",
                                     createSkewedRange (0.1f, 10.0f, hatA::resonatorScaleSkew),
                                     0.6f,
                                     &formatTwoDecimals,
                                     &parseNumber)),
      chainParams {
          // ring mod: rate, delay, low cut
          { hatA::idPrefix + "ring_mod_", hatA::displayPrefix, 25.0f, 0.5f, 250.01f },
          // exciter: tone, drive, depth, mix
          { hatA::idPrefix + "exciter_", hatA::displayPrefix, 2500.0f, 0.65f, 0.3f, 0.15f },
          // tilt: tone, tilt
          { hatA::idPrefix + "tilt_", hatA::displayPrefix, 4000.0f, 0.0f },
          // saturation: bass boost, bias, saturation
          { hatA::idPrefix + "sat_", hatA::displayPrefix, 0.0f, 0.5f, 0.0f },
          // transient shaper: trans, pump, speed
          { hatA::idPrefix + "transients_", hatA::displayPrefix, 0.5f, 0.5f, 0.0f },
          { hatA::idPrefix + "filter_", hatA::displayPrefix },
      },
      mixerParams (*this, hatA::idPrefix + "mixer_", hatA::displayPrefix)
{
    add (brightness, pitch, decay, tone, lo_cut, pulse_width, pulse_attack, res_rmult, res_rfb);
    chainParams.exciter.registerParameters (*this);
    chainParams.ringMod.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
}

template <int Variant>
HatBParams<Variant>::HatBParams (qlib::params::ParamHolder& parent)
    : qlib::params::ParamHolder (&parent),
      attackRange (createSkewedRange (1.0f, 100.0f, attackRangeSkew)),
      brightness (std::make_unique<FreqParameter> (makeID (HatBVariant<Variant>::idPrefix, "brightness"),
                                                   makeName (HatBVariant<Variant>::displayPrefix, " brightness"),
                                                   createSkewedRange (750.0f, 25000.0f, brightnessSkew),
                                                   HatBVariant<Variant>::brightnessDefault)),
      lo_cut (std::make_unique<FreqParameter> (makeID (HatBVariant<Variant>::idPrefix, "lo_cut"),
                                               makeName (HatBVariant<Variant>::displayPrefix, " cutoff"),
                                               createSkewedRange (1000.0f, 15000.0f, hatBLoCutSkew),
                                               HatBVariant<Variant>::loCutDefault)),
      attack (std::make_unique<PercentParameter> (makeID (HatBVariant<Variant>::idPrefix, "attack"),
                                                  makeName (HatBVariant<Variant>::displayPrefix, " attack"),
                                                  0.1f)),
      fm_depth (std::make_unique<PercentParameter> (makeID (HatBVariant<Variant>::idPrefix, "fm_depth"),
                                                    makeName (HatBVariant<Variant>::displayPrefix, HatBVariant<Variant>::fmDepthText),
                                                    HatBVariant<Variant>::fmDepthDefault)),
      pitch (std::make_unique<PercentParameter> (makeID (HatBVariant<Variant>::idPrefix, "pitch"),
                                                 makeName (HatBVariant<Variant>::displayPrefix, " repitch"),
                                                 0.5f)),
      decay (std::make_unique<TimeMsParameter> (makeID (HatBVariant<Variant>::idPrefix, "decay"),
                                                makeName (HatBVariant<Variant>::displayPrefix, " decay"),
                                                createSkewedRange (HatBVariant<Variant>::decayStart,
                                                                   HatBVariant<Variant>::decayEnd,
                                                                   HatBVariant<Variant>::decaySkew),
                                                HatBVariant<Variant>::decayDefault)),
      metal_osc {
          makeMetalOsc (HatBVariant<Variant>::idPrefix, HatBVariant<Variant>::displayPrefix, "metal_osc0", " metal osc 1", 1150.0f),
          makeMetalOsc (HatBVariant<Variant>::idPrefix, HatBVariant<Variant>::displayPrefix, "metal_osc1", " metal osc 2", 820.0f),
          makeMetalOsc (HatBVariant<Variant>::idPrefix, HatBVariant<Variant>::displayPrefix, "metal_osc2", " metal osc 3", 317.0f),
          makeMetalOsc (HatBVariant<Variant>::idPrefix, HatBVariant<Variant>::displayPrefix, "metal_osc3", " metal osc 4", 465.0f),
      },
      pulse_width (std::make_unique<TweakTimeMsParameter> (makeID (HatBVariant<Variant>::idPrefix, "pulse_width"),
                                                           makeName (HatBVariant<Variant>::displayPrefix, " pulse width"),
                                                           createLinearRange (0.5f, 3.0f),
                                                           0.8f)),
      pulse_attack (std::make_unique<TweakTimeMsParameter> (makeID (HatBVariant<Variant>::idPrefix, "pulse_attack"),
                                                            makeName (HatBVariant<Variant>::displayPrefix, " pulse attack"),
                                                            createLinearRange (0.1f, 1.5f),
                                                            HatBVariant<Variant>::pulseAttackDefault)),
      res_rfb (makeResonatorFeedback (HatBVariant<Variant>::idPrefix,
                                      makeName (HatBVariant<Variant>::displayPrefix, " resonator feedback"),
                                      75000.0f)),
      res_rmult (makePlainParameter (makeID (HatBVariant<Variant>::idPrefix, "res_rmult"),
                                     HatBVariant<Variant>::displayPrefix + " resonator scale",
                                     createSkewedRange (0.1f, 10.0f, hatBResonatorScaleSkew),
                                     0.6f,
                                     &formatTwoDecimals,
                                     &parseNumber)),
      bal_extra_noise (std::make_unique<PercentParameter> (makeID (HatBVariant<Variant>::idPrefix, "bal_extra_noise"),
                                                           makeName (HatBVariant<Variant>::displayPrefix, " balance noise"),
                                                           0.5f)),
      bal_cutoff (std::make_unique<TweakFreqParameter> (makeID (HatBVariant<Variant>::idPrefix, "bal_cutoff"),
                                                        makeName (HatBVariant<Variant>::displayPrefix, " balance cutoff"),
                                                        createSkewedRange (4000.0f, 20000.0f, balanceCutoffSkew),
                                                        12000.0f)),
      chainParams {
          // ring mod: rate, delay, low cut
          { HatBVariant<Variant>::idPrefix + "ring_mod_",
            HatBVariant<Variant>::displayPrefix,
            HatBVariant<Variant>::ringModRate,
            HatBVariant<Variant>::ringModDelay,
            1000.01f },
          // exciter: tone, drive, depth, mix
          { HatBVariant<Variant>::idPrefix + "exciter_", HatBVariant<Variant>::displayPrefix, 5000.0f, 0.5f, 0.2700001f, 0.10001f },
          // tilt: tone, tilt
          { HatBVariant<Variant>::idPrefix + "tilt_", HatBVariant<Variant>::displayPrefix, 4000.01f, HatBVariant<Variant>::tilt },
          // saturation: bass boost, bias, saturation
          { HatBVariant<Variant>::idPrefix + "sat_", HatBVariant<Variant>::displayPrefix, 0.0f, 0.5f, 0.0f },
          // transient shaper: trans, pump, speed
          { HatBVariant<Variant>::idPrefix + "transients_", HatBVariant<Variant>::displayPrefix, HatBVariant<Variant>::transients, 0.5f, 0.5f },
          { HatBVariant<Variant>::idPrefix + "filter_", HatBVariant<Variant>::displayPrefix },
      },
      mixerParams (*this, HatBVariant<Variant>::idPrefix + "mixer_", HatBVariant<Variant>::displayPrefix)
{
    add (brightness, lo_cut, decay, pitch, metal_osc, pulse_width, pulse_attack, res_rfb, res_rmult);
    chainParams.ringMod.registerParameters (*this);
    chainParams.exciter.registerParameters (*this);
    chainParams.tilt.registerParameters (*this);
    chainParams.saturation.registerParameters (*this);
    chainParams.transientShaper.registerParameters (*this);
    chainParams.filter.registerParameters (*this);
    add (mixerParams);
    HatBVariant<Variant>::registerTrailing (*this);
}

template struct HatBParams<0>;
template struct HatBParams<1>;
} // namespace quenz::dsp
