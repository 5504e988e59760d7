#include "SaturationLoop.h"

#include <juce_dsp/juce_dsp.h>

namespace quenz::dsp::saturationloop
{
HalfBandFilters::HalfBandFilters()
{
    // The first stage of JUCE's maximum-quality 2x oversampler: transition widths 0.10 and 0.12
    // halved for the first stage, stopbands at −90 and −75 dB.
    using Design = juce::dsp::FilterDesign<float>;
    const auto copyCoefficients = [] (const Design::IIRPolyphaseAllpassStructure& structure, auto& coefficients, [[maybe_unused]] int direct) {
        // The delayed path starts with a plain delay: the interleaving is that delay upwards, downDelay downwards.
        jassert (structure.directPath.size() == direct && structure.delayedPath.size() == (int) coefficients.size() - direct + 1);
        std::size_t k = 0;
        for (int i = 0; i < structure.directPath.size(); ++i)
            coefficients[k++] = structure.directPath.getObjectPointer (i)->coefficients[0];
        for (int i = 1; i < structure.delayedPath.size(); ++i)
            coefficients[k++] = structure.delayedPath.getObjectPointer (i)->coefficients[0];
    };
    copyCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.10f * 0.5f, -90.0f), upCoefficients, upDirect);
    copyCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (0.12f * 0.5f, -75.0f), downCoefficients, downDirect);
}

void HalfBandFilters::clear() noexcept
{
    upStates.fill (0.0f);
    downStates.fill (0.0f);
    downDelay = 0.0f;
}

void runLoopAlone (const LoopPiece& piece) noexcept
{
    runLoop<1> (&piece);
}

void HalfBandFilters::snapToZero() noexcept
{
    for (auto& state : upStates)
        juce::dsp::util::snapToZero (state);
    for (auto& state : downStates)
        juce::dsp::util::snapToZero (state);
}
} // namespace quenz::dsp::saturationloop
