#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"
#include "parameters/ParamTextConversions.h"
#include "parameters/ParameterRanges.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * A low-pass/high-pass filter's settings: every voice's filter block, and the master filter.
 *
 * Voice block constructor: FilterParams (idPrefix, displayPrefix)
 * - idPrefix: StringLiteral, the voice prefix joined with "filter_";
 * - displayPrefix: StringLiteral, the voice's name.
 * Cutoffs centred on 4 kHz, shown with tweakFreqToText; hi-cut 20000, lo-cut 20, resonance 0.5;
 * names "<voice> filter hi-cut", "<voice> filter lo-cut", "<voice> filter resonance".
 *
 * General constructor (the master filter uses it):
 *   FilterParams (cutoffCentreHz, idPrefix, lpfName, hpfName, resonanceName, cutoffToText)
 * e.g. FilterParams { 1000.0f, StringLiteral { "master_filter_" },
 *                     StringLiteral { "- master filter lpf cutoff" },
 *                     StringLiteral { "- master filter hpf cutoff" },
 *                     StringLiteral { "- master filter resonance" }, &freqToText }.
 *
 * Members (construction and registration order of the parameters): cutoffCentreHz,
 * lpfFreqHz (shown as hi-cut), hpfFreqHz (lo-cut), resonance, qRange.
 * Identifiers: idPrefix + "lpf_freq_hz", "hpf_freq_hz", "resonance".
 *
 * The cutoffs are plain FloatParameterBase objects whose 20 Hz to 20 kHz range puts
 * cutoffCentreHz at the middle of the control; the skew is computed from it when the block is
 * built. They read typed text with the frequency parse, so the "4.00k" they show reads back as
 * 4000 Hz and not 4 Hz. qRange maps the resonance (0..1) to the filter's Q: 0 gives 0.5, 0.5
 * gives 1/√2, 1 gives 2.5. cutoffCentreHz and qRange never change after construction, so the
 * audio thread reads them freely.
 *
 * The block registers nothing; its owner does (registerParameters).
 */
struct FilterParams
{
    static constexpr float voiceCutoffCentreHz = 4000.0f;
    static constexpr float cutoffStartHz = 20.0f;
    static constexpr float cutoffEndHz = 20000.0f;
    /** 0.5 to 2.5 with 1/√2 at the middle. */
    static constexpr float qSkew = 0.3056652f;

    template <std::size_t N, std::size_t M>
    FilterParams (const qlib::core::StringLiteral<N>& idPrefix, const qlib::core::StringLiteral<M>& displayPrefix)
        : FilterParams (voiceCutoffCentreHz,
                        idPrefix,
                        displayPrefix + " filter hi-cut",
                        displayPrefix + " filter lo-cut",
                        displayPrefix + " filter resonance",
                        &tweakFreqToText)
    {
    }

    template <std::size_t N, std::size_t A, std::size_t B, std::size_t C>
    FilterParams (float cutoffCentre,
                  const qlib::core::StringLiteral<N>& idPrefix,
                  const qlib::core::StringLiteral<A>& lpfName,
                  const qlib::core::StringLiteral<B>& hpfName,
                  const qlib::core::StringLiteral<C>& resonanceName,
                  ValueToTextFunction cutoffToText)
        : cutoffCentreHz (cutoffCentre),
          lpfFreqHz (naming::makePlainParameter (naming::makeID (idPrefix, "lpf_freq_hz"),
                                                 lpfName,
                                                 createCutoffRange(),
                                                 cutoffEndHz,
                                                 cutoffToText,
                                                 &parseFrequency)),
          hpfFreqHz (naming::makePlainParameter (naming::makeID (idPrefix, "hpf_freq_hz"),
                                                 hpfName,
                                                 createCutoffRange(),
                                                 cutoffStartHz,
                                                 cutoffToText,
                                                 &parseFrequency)),
          resonance (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "resonance"),
                                                         toJuceString (resonanceName),
                                                         0.5f,
                                                         false)),
          qRange (0.5f, 2.5f, 0.0f, qSkew, false)
    {
    }

    /** Adds the parameters to the owner's group in the host's order: lpfFreqHz, hpfFreqHz, resonance. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (lpfFreqHz, hpfFreqHz, resonance); }

    /** The cutoff at the middle of both cutoff controls. */
    float cutoffCentreHz;
    qlib::core::OptionalPointer<FloatParameterBase> lpfFreqHz;
    qlib::core::OptionalPointer<FloatParameterBase> hpfFreqHz;
    qlib::core::OptionalPointer<PercentParameter> resonance;
    /** Resonance (normalised) to Q. Not a parameter. */
    juce::NormalisableRange<float> qRange;

private:
    [[nodiscard]] juce::NormalisableRange<float> createCutoffRange() const
    {
        return createCentredRange (cutoffStartHz, cutoffEndHz, cutoffCentreHz);
    }
};
} // namespace quenz::dsp
