#pragma once

#include "MetalBanks.h"

#include <array>

namespace quenz::dsp
{
/**
 * Two frequency-modulated metal banks side by side (hat b's and hat op's, rendered as a pair):
 * the eight carriers in one vector of eight floats (the first bank's in lanes 0-3, the second's
 * in 4-7) and the two modulators' four sawtooths in one of four (the first bank's in lanes 0 and
 * 1). Every lane does the IEEE operations its bank's own step does, in the same order, so each
 * bank renders exactly the samples it renders alone.
 *
 * A bank alone takes the short wrap while all its increments lie in [0, 2) and the full wrap
 * otherwise; both give the same phases there. So the pair takes the short wrap only while both
 * banks may, which keeps every lane's phase what its bank alone gives.
 */
struct FmMetalBankPair
{
    using Eight = float __attribute__ ((vector_size (32)));
    using EightMask = int __attribute__ ((vector_size (32)));
    using Four = float __attribute__ ((vector_size (16)));
    using FourMask = int __attribute__ ((vector_size (16)));

    Eight firstPhase, firstSquare, secondPhase, secondSquare; // the carriers' two sawtooths
    Eight centre, deviation, twoOverRate, quarterRate;
    Eight frequency; // the carriers' frequencies at the last sample, Hz
    Four modulatorPhase, modulatorSquare, modulatorIncrement, modulatorScale; // first, second sawtooth of each bank
    bool modulatorsWrapOnce;

    [[nodiscard]] static FmMetalBankPair of (const FmMetalBank& a, const FmMetalBank& b) noexcept
    {
        const auto eight = [] (const auto& x, const auto& y) { return Eight { x[0], x[1], x[2], x[3], y[0], y[1], y[2], y[3] }; };
        const auto four = [] (float a0, float a1, float b0, float b1) { return Four { a0, a1, b0, b1 }; };
        const auto& ca = a.carriers.firstSawtooth();
        const auto& cb = b.carriers.firstSawtooth();
        const auto& ma = a.modulator;
        const auto& mb = b.modulator;
        const auto rates = [&] (auto rateOf) {
            const float x = rateOf (ca.getSampleRate()), y = rateOf (cb.getSampleRate());
            return Eight { x, x, x, x, y, y, y, y };
        };
        // The modulator's two sawtooths share its one frequency: its increment and scale serve both.
        const float ia = ma.firstSawtooth().getIncrements()[0], ib = mb.firstSawtooth().getIncrements()[0];
        const float sa = ma.firstSawtooth().getScales()[0], sb = mb.firstSawtooth().getScales()[0];
        return { .firstPhase = eight (ca.getPhases(), cb.getPhases()),
                 .firstSquare = eight (ca.getSquares(), cb.getSquares()),
                 .secondPhase = eight (a.carriers.secondSawtooth().getPhases(), b.carriers.secondSawtooth().getPhases()),
                 .secondSquare = eight (a.carriers.secondSawtooth().getSquares(), b.carriers.secondSawtooth().getSquares()),
                 .centre = eight (a.centre, b.centre),
                 .deviation = eight (a.deviation, b.deviation),
                 .twoOverRate = rates ([] (float rate) { return 2.0f / rate; }),
                 .quarterRate = rates ([] (float rate) { return 0.25f * rate; }),
                 .frequency = eight (ca.getFrequencies(), cb.getFrequencies()),
                 .modulatorPhase = four (ma.firstSawtooth().getPhases()[0], ma.secondSawtooth().getPhases()[0], mb.firstSawtooth().getPhases()[0], mb.secondSawtooth().getPhases()[0]),
                 .modulatorSquare = four (ma.firstSawtooth().getSquares()[0], ma.secondSawtooth().getSquares()[0], mb.firstSawtooth().getSquares()[0], mb.secondSawtooth().getSquares()[0]),
                 .modulatorIncrement = four (ia, ia, ib, ib),
                 .modulatorScale = four (sa, sa, sb, sb),
                 .modulatorsWrapOnce = ma.firstSawtooth().wrapsOnce() && mb.firstSawtooth().wrapsOnce() };
    }

    /** Hands the phases back to the banks, with the carriers' frequencies as the last sample left them. */
    void storeInto (FmMetalBank& a, FmMetalBank& b) const noexcept
    {
        const auto half = [] (Eight x, int from) { return SquareLanes<4>::Values { x[from], x[from + 1], x[from + 2], x[from + 3] }; };
        for (const int k : { 0, 1 })
        {
            auto& bank = k == 0 ? a : b;
            bank.carriers.firstSawtooth().setState (half (firstPhase, 4 * k), half (firstSquare, 4 * k));
            bank.carriers.secondSawtooth().setState (half (secondPhase, 4 * k), half (secondSquare, 4 * k));
            bank.carriers.setFrequencies (half (frequency, 4 * k));
            bank.modulator.firstSawtooth().setState ({ modulatorPhase[2 * k] }, { modulatorSquare[2 * k] });
            bank.modulator.secondSawtooth().setState ({ modulatorPhase[2 * k + 1] }, { modulatorSquare[2 * k + 1] });
        }
    }

    /** One sample of each bank: the sums of its four carriers. */
    void nextSamples (float& a, float& b) noexcept
    {
        const Four m = stepModulators();
        const float ma = m[1] - m[0];
        const float mb = m[3] - m[2];
        frequency = centre + deviation * Eight { ma, ma, ma, ma, mb, mb, mb, mb };
        // The carriers' setFrequencies, once for both sawtooths.
        const Eight increment = frequency * twoOverRate;
        const EightMask nonZero = ~(frequency == 0.0f);
        const Eight scale = (Eight) (nonZero & (EightMask) (quarterRate / frequency));
        const EightMask inRange = (increment >= 0.0f) & (increment < 2.0f);
        const bool wrapOnce = allSet (inRange);
        const Eight first = stepCarriers (firstPhase, firstSquare, increment, scale, wrapOnce);
        const Eight v = stepCarriers (secondPhase, secondSquare, increment, scale, wrapOnce) - first;
        a = 0.0f;
        for (int k = 0; k < 4; ++k)
            a += v[k];
        b = 0.0f;
        for (int k = 4; k < 8; ++k)
            b += v[k];
    }

private:
    static bool allSet (EightMask mask) noexcept
    {
        const auto four = __builtin_shufflevector (mask, mask, 0, 1, 2, 3) & __builtin_shufflevector (mask, mask, 4, 5, 6, 7);
        const auto two = __builtin_shufflevector (four, four, 0, 1) & __builtin_shufflevector (four, four, 2, 3);
        return (two[0] & two[1]) != 0;
    }

    static Eight masked (EightMask mask, float value) noexcept { return (Eight) (mask & (EightMask) (Eight {} + value)); }

    /** SawtoothRun's step on eight lanes: the short wrap, or the full one, in its masked form. */
    static Eight stepCarriers (Eight& phase, Eight& square, Eight increment, Eight scale, bool wrapOnce) noexcept
    {
        const Eight p2 = phase * phase;
        const Eight out = (p2 - square) * scale;
        square = p2;
        Eight p = phase + increment;
        if (wrapOnce)
        {
            phase = p - masked ((p + 1.0f) >= 2.0f, 2.0f);
            return out;
        }
        const Eight half = (p + 1.0f) * 0.5f;
        Eight whole = __builtin_convertvector (__builtin_convertvector (half, EightMask), Eight);
        whole = whole - masked (whole > half, 1.0f);
        p = p - 2.0f * whole;
        p = p + masked (p < -1.0f, 2.0f);
        phase = p - masked (p >= 1.0f, 2.0f);
        return out;
    }

    /** The modulators' sawtooths, each as SawtoothLanes<1> steps it: their four samples. */
    Four stepModulators() noexcept
    {
        const Four p = modulatorPhase;
        const Four p2 = p * p;
        const Four out = (p2 - modulatorSquare) * modulatorScale;
        modulatorSquare = p2;
        Four q = p + modulatorIncrement;
        if (modulatorsWrapOnce)
        {
            modulatorPhase = q + 1.0f >= 2.0f ? q - 2.0f : q;
            return out;
        }
        const Four half = (q + 1.0f) * 0.5f;
        Four whole = __builtin_convertvector (__builtin_convertvector (half, FourMask), Four);
        whole = whole > half ? whole - 1.0f : whole;
        q = q - 2.0f * whole;
        q = q < -1.0f ? q + 2.0f : q;
        modulatorPhase = q >= 1.0f ? q - 2.0f : q;
        return out;
    }
};
} // namespace quenz::dsp
