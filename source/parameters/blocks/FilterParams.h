#pragma once

#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamFactory.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

#include <string_view>

namespace quenz::dsp
{
/**
 * A low-pass/high-pass filter's settings: every voice's filter block, and the master filter.
 * Identifiers: the factory's prefix + "filter_lpf_freq_hz", "filter_hpf_freq_hz",
 * "filter_resonance", in that order (member and host order).
 *
 * A voice's block, FilterParams (voice): cutoffs centred on 4 kHz, shown with tweakFreqToText;
 * hi-cut 20000, lo-cut 20, resonance 0.5; names "<voice> filter hi-cut", "<voice> filter
 * lo-cut", "<voice> filter resonance".
 * The general form (the master filter) gives the cutoffs' centre, the three texts and the
 * cutoffs' text function:
 *   FilterParams { make.prefixed ("master_"), 1000.0f, { "- master filter lpf cutoff",
 *                  "- master filter hpf cutoff", "- master filter resonance" }, &freqToText }.
 *
 * The cutoffs are plain FloatParameterBase objects whose 20 Hz to 20 kHz range puts
 * cutoffCentreHz at the middle of the control; the skew is computed from it when the block is
 * built. They read typed text with the frequency parse, so the "4.00k" they show reads back as
 * 4000 Hz and not 4 Hz. qRange maps the resonance (0..1) to the filter's Q: 0 gives 0.5, 0.5
 * gives 1/√2, 1 gives 2.5. cutoffCentreHz and qRange never change after construction, so the
 * audio thread reads them freely.
 *
 * Built from an unregistered factory the block's owner registers it (registerParameters); built
 * from a registering one, its parameters are registered as they are made.
 */
struct FilterParams
{
    static constexpr float voiceCutoffCentreHz = 4000.0f;
    static constexpr float cutoffStartHz = 20.0f;
    static constexpr float cutoffEndHz = 20000.0f;
    /** 0.5 to 2.5 with 1/√2 at the middle. */
    static constexpr float qSkew = 0.3056652f;

    /** What the three parameters are called, after the factory's display prefix. */
    struct Texts
    {
        std::string_view hiCut;
        std::string_view loCut;
        std::string_view resonance;
    };

    FilterParams (const ParamFactory& voice)
        : FilterParams (voice, voiceCutoffCentreHz, { " filter hi-cut", " filter lo-cut", " filter resonance" }, &tweakFreqToText)
    {
    }

    FilterParams (const ParamFactory& make, float cutoffCentre, const Texts& texts, ValueToTextFunction cutoffToText)
        : cutoffCentreHz (cutoffCentre),
          lpfFreqHz (make.plain ("filter_lpf_freq_hz", texts.hiCut, createCutoffRange(), cutoffEndHz, cutoffToText, &parseFrequency)),
          hpfFreqHz (make.plain ("filter_hpf_freq_hz", texts.loCut, createCutoffRange(), cutoffStartHz, cutoffToText, &parseFrequency)),
          resonance (make.percent ("filter_resonance", texts.resonance, 0.5f)),
          qRange (0.5f, 2.5f, 0.0f, qSkew, false)
    {
    }

    /** Adds the parameters to the owner's group in the host's order: lpfFreqHz, hpfFreqHz, resonance. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (lpfFreqHz, hpfFreqHz, resonance); }

    /** The cutoff at the middle of both cutoff controls. */
    float cutoffCentreHz;
    Param<FloatParameterBase> lpfFreqHz;
    Param<FloatParameterBase> hpfFreqHz;
    Param<PercentParameter> resonance;
    /** Resonance (normalised) to Q. Not a parameter. */
    juce::NormalisableRange<float> qRange;

private:
    [[nodiscard]] juce::NormalisableRange<float> createCutoffRange() const
    {
        return createCentredRange (cutoffStartHz, cutoffEndHz, cutoffCentreHz);
    }
};
} // namespace quenz::dsp
