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

namespace
{
    /**
     * One allpass section at rest under a constant input: its state, and its output then. In exact
     * arithmetic the state is input (1 - coefficient) and the output the input; in floats the
     * section's own recursion, run on from there, settles the last bits within a few steps. For
     * some inputs it has no resting point and cycles between two states a bit apart: it is left
     * in that cycle.
     */
    float sectionAtRest (float input, float coefficient, float& state) noexcept
    {
        state = input - coefficient * input;
        for (int step = 0; step < 16; ++step)
        {
            const float output = coefficient * input + state;
            const float next = input - coefficient * output;
            if (next == state)
                break;
            state = next;
        }
        return coefficient * input + state;
    }

    /** The sections [first, end) in series at rest under a constant input; returns their output. */
    template <std::size_t N>
    float pathAtRest (float input, const std::array<float, N>& coefficients, std::array<float, N>& states, std::size_t first, std::size_t end) noexcept
    {
        for (auto k = first; k < end; ++k)
            input = sectionAtRest (input, coefficients[k], states[k]);
        return input;
    }
} // namespace

HalfBandFilters::PathOutputs HalfBandFilters::restUp (float input) noexcept
{
    return { pathAtRest (input, upCoefficients, upStates, 0, upDirect), pathAtRest (input, upCoefficients, upStates, upDirect, upSections) };
}

float HalfBandFilters::restDown (PathOutputs loopOutputs) noexcept
{
    const auto direct = pathAtRest (loopOutputs.direct, downCoefficients, downStates, 0, downDirect);
    downDelay = pathAtRest (loopOutputs.delayed, downCoefficients, downStates, downDirect, downSections);
    return (downDelay + direct) * 0.5f;
}

double settleLoop (Hysteresis& loop, double field, float amount) noexcept
{
    // Past this the steps move the magnetisation by less than its float output can show.
    constexpr double standingStill = 0x1p-32;
    constexpr int maxSteps = 512;

    const auto p = parametersFor<double> (amount);
    loop.clear();
    double magnetisation = 0.0;
    for (int step = 0; step < maxSteps; step += 2)
    {
        const auto before = magnetisation;
        (void) loop.processSample (field, p);
        magnetisation = loop.processSample (field, p);
        if (step > 0 && std::abs (magnetisation - before) <= standingStill * std::abs (magnetisation))
            break;
    }
    loop.d1 = 0.0;
    loop.settle();
    return loop.m1;
}
} // namespace quenz::dsp::saturationloop
