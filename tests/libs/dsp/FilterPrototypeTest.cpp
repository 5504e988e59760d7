// Every filter design against its analogue prototype. The bilinear transform pre-warped at the
// design frequency maps the prototype's response at Ω onto the digital response at f, with
// Ω / ωc = tan (π f / fs) / tan (π fc / fs), so the two must agree in magnitude and phase.

#include "FilterResponse.h"

#include <dsp/FirstOrderFilter.h>
#include <dsp/SecondOrderSection.h>
#include <dsp/StateVariableFilter.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

namespace
{
using namespace qlib::dsp;
using namespace qlib::dsp::test;

// One design point: cutoff or centre frequency in Hz, Q, and sample rate in Hz.
struct Corner
{
    float cutoff, q, sampleRate;
};

// Low and high corners, damped and resonant, at the rates the plug-in runs at. Each keeps 2 fc
// below fs / 2; the high ones tell a pre-warped design from one that is not.
constexpr Corner corners[] = {
    { 1000.0f, 0.70710677f, 48000.0f },
    { 100.0f, 2.0f, 44100.0f },
    { 10000.0f, 0.5f, 48000.0f },
    { 5000.0f, 4.0f, 22050.0f },
    { 15000.0f, 1.3065630f, 96000.0f },
};

// A named filter design paired with its textbook transfer function, so the test can compare the
// digital response with the prototype at the matching warped frequency.
struct Design
{
    std::string name;
    std::function<std::vector<double> (const Corner&)> render; // the digital filter's impulse response
    std::function<Complex (Complex s, const Corner&)> prototype; // the analogue prototype at s = q
};

// Renders a state-variable filter of the given type, prepared at the corner's rate, as an impulse
// response for responseAt to evaluate.
template <StateVariableFilterType type>
std::vector<double> renderStateVariable (const Corner& c)
{
    StateVariableFilter<float, type> filter;
    filter.prepare (c.sampleRate);
    filter.setParameters (c.cutoff, c.q);
    return impulseResponse (filter);
}

std::vector<double> renderSection (const SecondOrderCoefficients<float>& coefficients)
{
    SecondOrderSection<float> section;
    section.setCoefficients (coefficients);
    return impulseResponse (section);
}

std::vector<double> renderFirstOrder (const FirstOrderCoefficients<float>& coefficients)
{
    FirstOrderFilter<float> filter;
    filter.setCoefficients (coefficients);
    return impulseResponse (filter);
}

using SOC = SecondOrderCoefficients<float>;
using FOC = FirstOrderCoefficients<float>;

// The shared second-order denominator s² + s/Q + 1 in normalised s, where the corner sits at s =
// j.
Complex poles (Complex s, double q) { return s * s + s / q + 1.0; }

// The textbook prototypes, written out independently of the designs.
std::vector<Design> designs()
{
    std::vector<Design> d;
    // At s = j the denominator is j/Q, so the lowpass gives -jQ there: magnitude Q, phase -90°.
    d.push_back ({ "svf lowpass", renderStateVariable<StateVariableFilterType::lowpass>, [] (Complex s, const Corner& c) { return 1.0 / poles (s, c.q); } });
    // This numerator has no 1/Q, so the peak at s = j is Q; the biquad bandpass below divides by Q
    // and peaks at 1.
    d.push_back ({ "svf bandpass", renderStateVariable<StateVariableFilterType::bandpass>, [] (Complex s, const Corner& c) { return s / poles (s, c.q); } });
    d.push_back ({ "svf highpass", renderStateVariable<StateVariableFilterType::highpass>, [] (Complex s, const Corner& c) { return s * s / poles (s, c.q); } });
    // The numerator is the denominator with the s term's sign flipped, so the magnitude is 1
    // everywhere and only the phase turns.
    d.push_back ({ "svf allpass", renderStateVariable<StateVariableFilterType::allpass>,
                   [] (Complex s, const Corner& c) { return (s * s - s / (double) c.q + 1.0) / poles (s, c.q); } });

    d.push_back ({ "biquad lowpass", [] (const Corner& c) { return renderSection (SOC::lowpass (c.cutoff, c.q, c.sampleRate)); },
                   [] (Complex s, const Corner& c) { return 1.0 / poles (s, c.q); } });
    d.push_back ({ "biquad highpass", [] (const Corner& c) { return renderSection (SOC::highpass (c.cutoff, c.q, c.sampleRate)); },
                   [] (Complex s, const Corner& c) { return s * s / poles (s, c.q); } });
    d.push_back ({ "biquad bandpass", [] (const Corner& c) { return renderSection (SOC::bandpass (c.cutoff, c.q, c.sampleRate)); },
                   [] (Complex s, const Corner& c) { return s / (double) c.q / poles (s, c.q); } });
    // Zeros at s = ±j put an exact null at the corner, which the test below checks separately.
    d.push_back ({ "biquad notch", [] (const Corner& c) { return renderSection (SOC::notch (c.cutoff, c.q, c.sampleRate)); },
                   [] (Complex s, const Corner& c) { return (s * s + 1.0) / poles (s, c.q); } });
    d.push_back ({ "biquad allpass", [] (const Corner& c) { return renderSection (SOC::allpass (c.cutoff, c.q, c.sampleRate)); },
                   [] (Complex s, const Corner& c) { return (s * s - s / (double) c.q + 1.0) / poles (s, c.q); } });

    // Each gain runs once as a boost (4) and once as a cut (0.25), and the design's name carries
    // the gain.
    for (const double gain : { 4.0, 0.25 })
    {
        const auto g = std::to_string (gain);
        // The bell: for a boost the numerator's damping grows by G, for a cut the denominator's
        // by 1 / G.
        d.push_back ({ "peaking " + g, [gain] (const Corner& c) { return renderSection (SOC::peaking (c.cutoff, c.q, (float) gain, c.sampleRate)); },
                       [gain] (Complex s, const Corner& c) {
                           // At s = j the boost gives (jG/Q)/(j/Q) = G and the cut gives
                           // (j/Q)/(j/(GQ)) = G, so the centre gain is G either way, and 1 far
                           // from it.
                           return gain >= 1.0 ? (s * s + gain * s / (double) c.q + 1.0) / poles (s, c.q)
                                              : poles (s, c.q) / (s * s + s / (gain * c.q) + 1.0);
                       } });
        // With A = sqrt(G) the low shelf gives A·A = G at s = 0, 1 as s grows, and exactly A at s
        // = j, where numerator and denominator differ only in the sign of their real part. The
        // high shelf mirrors this. For G = 4 the corner gain is 2.
        const double a = std::sqrt (gain);
        d.push_back ({ "low shelf " + g, [gain] (const Corner& c) { return renderSection (SOC::lowShelf (c.cutoff, c.q, (float) gain, c.sampleRate)); },
                       [a] (Complex s, const Corner& c) {
                           const double m = std::sqrt (a) / c.q;
                           return a * (s * s + m * s + a) / (a * s * s + m * s + 1.0);
                       } });
        d.push_back ({ "high shelf " + g, [gain] (const Corner& c) { return renderSection (SOC::highShelf (c.cutoff, c.q, (float) gain, c.sampleRate)); },
                       [a] (Complex s, const Corner& c) {
                           const double m = std::sqrt (a) / c.q;
                           return a * (a * s * s + m * s + 1.0) / (s * s + m * s + a);
                       } });
    }

    // One-pole prototypes ignore Q: the lowpass 1/(1 + s) is down to 1/sqrt(2) at s = j.
    d.push_back ({ "one-pole lowpass", [] (const Corner& c) { return renderFirstOrder (FOC::lowpass (c.cutoff, c.sampleRate)); },
                   [] (Complex s, const Corner&) { return 1.0 / (1.0 + s); } });
    d.push_back ({ "one-pole highpass", [] (const Corner& c) { return renderFirstOrder (FOC::highpass (c.cutoff, c.sampleRate)); },
                   [] (Complex s, const Corner&) { return s / (1.0 + s); } });
    // One shelf rising from 0.5 to 3 and one falling from 4 to 0.25.
    for (const auto& [low, high] : { std::pair { 0.5, 3.0 }, std::pair { 4.0, 0.25 } })
    {
        // Gain L at DC, H at high frequencies, pole and zero geometrically symmetric about fc.
        d.push_back ({ "shelf " + std::to_string (low) + " to " + std::to_string (high),
                       [low, high] (const Corner& c) { return renderFirstOrder (FOC::shelf ((float) low, (float) high, c.cutoff, c.sampleRate)); },
                       [low, high] (Complex s, const Corner&) {
                           // With r = sqrt(H/L), s = 0 gives L and s → ∞ gives sqrt(HL)·r = H. At
                           // s = j the magnitude is sqrt(HL), which is 1 for the 0.2-to-5 shelf
                           // tested below.
                           const double r = std::sqrt (high / low);
                           return (std::sqrt (high * low) * s + low) / (s / r + 1.0);
                       } });
    }
    return d;
}

TEST (FilterDesigns, MatchTheirAnaloguePrototypesAtHalfTheCornerTheCornerAndTwiceIt)
{
    for (const auto& design : designs())
    {
        for (const auto& corner : corners)
        {
            // ASSERT leaves the whole test at the first response that settles rejects, since no
            // frequency reading of it would mean anything.
            const auto response = design.render (corner);
            ASSERT_TRUE (settles (response)) << design.name << " at " << corner.cutoff << " Hz";

            // Below, at and above the transition; 2 fc stays under fs/2 for every corner, so all
            // three readings are valid digital frequencies.
            for (const double f : { 0.5 * corner.cutoff, 1.0 * corner.cutoff, 2.0 * corner.cutoff })
            {
                SCOPED_TRACE (design.name + " at " + std::to_string (corner.cutoff) + " Hz, Q " + std::to_string (corner.q) + ", "
                              + std::to_string (corner.sampleRate) + " Hz; measured at " + std::to_string (f) + " Hz");
                const auto digital = responseAt (response, f, corner.sampleRate);
                const auto analogue = design.prototype (prototypeFrequency (f, corner.cutoff, corner.sampleRate), corner);
                // Where the prototype has a true zero, decibels and phase are undefined, so only a
                // small digital magnitude is required.
                if (std::abs (analogue) < 1.0e-6)
                {
                    EXPECT_LT (std::abs (digital), 1.0e-3); // the notch's zero, as deep as single precision places it
                    continue;
                }
                // The magnitude must agree within 0.1 dB and the phase within 0.01 rad. Comparing
                // the angle of the ratio keeps a 2π wrap from failing the phase check.
                EXPECT_NEAR (decibels (digital), decibels (analogue), 0.1);
                EXPECT_NEAR (std::arg (digital / analogue), 0.0, 0.01);
            }
        }
    }
}

/** Magnitude at DC, at a frequency, or at fs / 2 (where the transform puts the prototype's infinity). */
double magnitudeAt (const std::vector<double>& h, double frequency, double sampleRate)
{
    return std::abs (responseAt (h, frequency, sampleRate));
}

TEST (FilterDesigns, ShelvesAndBellsReachTheirGainsWhereTheyShouldInClosedForm)
{
    // q is 1/sqrt(2), so the one-pole and second-order corners here sit at their half-power point.
    constexpr float fs = 48000.0f, fc = 2000.0f, q = 0.70710677f;
    struct Case
    {
        const char* name;
        std::vector<double> response;
        double frequency, expected;
    };
    // Each expected value follows from the prototypes at s = 0, s = j or s → ∞. For example, the
    // low shelf of 4 gives 4, sqrt(4) = 2 and 1, and the one-pole low-pass gives sqrt(0.5) at its
    // cutoff and 0 at fs/2.
    const Case cases[] = {
        { "bell boost at its centre", renderSection (SOC::peaking (fc, 1.6f, 5.0f, fs)), fc, 5.0 },
        { "bell cut at its centre", renderSection (SOC::peaking (fc, 1.6f, 0.2f, fs)), fc, 0.2 },
        { "bell far below", renderSection (SOC::peaking (fc, 1.6f, 5.0f, fs)), 0.0, 1.0 },
        { "low shelf at DC", renderSection (SOC::lowShelf (fc, q, 4.0f, fs)), 0.0, 4.0 },
        { "low shelf at its corner", renderSection (SOC::lowShelf (fc, q, 4.0f, fs)), fc, 2.0 },
        { "low shelf at fs/2", renderSection (SOC::lowShelf (fc, q, 4.0f, fs)), fs / 2, 1.0 },
        { "high shelf at fs/2", renderSection (SOC::highShelf (fc, q, 0.25f, fs)), fs / 2, 0.25 },
        { "high shelf at its corner", renderSection (SOC::highShelf (fc, q, 0.25f, fs)), fc, 0.5 },
        { "band-pass at its centre", renderSection (SOC::bandpass (fc, 3.0f, fs)), fc, 1.0 },
        { "one-pole low-pass at its cutoff", renderFirstOrder (FOC::lowpass (fc, fs)), fc, std::sqrt (0.5) },
        { "one-pole low-pass at fs/2", renderFirstOrder (FOC::lowpass (fc, fs)), fs / 2, 0.0 },
        { "first-order shelf at DC", renderFirstOrder (FOC::shelf (0.2f, 5.0f, fc, fs)), 0.0, 0.2 },
        { "first-order shelf at its pivot", renderFirstOrder (FOC::shelf (0.2f, 5.0f, fc, fs)), fc, 1.0 },
        { "first-order shelf at fs/2", renderFirstOrder (FOC::shelf (0.2f, 5.0f, fc, fs)), fs / 2, 5.0 },
        { "equal shelf gains", renderFirstOrder (FOC::shelf (0.7f, 0.7f, fc, fs)), 5000.0, 0.7 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (magnitudeAt (c.response, c.frequency, fs), c.expected, 1.0e-4 * std::max (1.0, c.expected)) << c.name;
}

TEST (FilterDesigns, FrequenciesAboveTheLimitGiveTheLimitedFiniteFilter)
{
    // 20 kHz at 32 kHz lies beyond fs / 2: every design holds it at 0.49 fs instead.
    constexpr float fs = 32000.0f;
    // 20 kHz is above 16 kHz, half of 32 kHz.
    const Corner asked { 20000.0f, 0.70710677f, fs };
    const Corner limited { 0.49f * fs, 0.70710677f, fs };
    for (const auto& design : designs())
    {
        const auto response = design.render (asked);
        EXPECT_TRUE (settles (response)) << design.name;
        // Exact equality holds only if the asked frequency becomes 0.49 fs before any arithmetic
        // that depends on it.
        EXPECT_EQ (response, design.render (limited)) << design.name;
    }

    // At 44.1 kHz and above the limit lies beyond 20 kHz and changes nothing.
    EXPECT_EQ (limitFrequency (20000.0f, 44100.0f), 20000.0f);
    // 0.49 × 32000 = 15680, while 0.49 × 44100 = 21609 is above 20000.
    EXPECT_EQ (limitFrequency (20000.0f, 32000.0f), 15680.0f);
    // Nonsense stays finite: no frequency below zero, a NaN counts as 0.
    EXPECT_EQ (limitFrequency (-5.0f, 48000.0f), 0.0f);
    EXPECT_EQ (limitFrequency (std::numeric_limits<float>::quiet_NaN(), 48000.0f), 0.0f);
}

TEST (FilterDesigns, EndsOfTheParameterRangesGiveFiniteCoefficients)
{
    constexpr float fs = 44100.0f;
    constexpr float inf = std::numeric_limits<float>::infinity();
    // The grid covers zero, tiny, huge and infinite frequencies, zero, negative, tiny and large Q,
    // and gains from 0 to 1e9. ASSERT stops at the first non-finite coefficient with its
    // parameters in the message.
    for (const float fc : { 0.0f, 1.0e-3f, 1.0e6f, inf })
        for (const float q : { 0.0f, -1.0f, 1.0e-6f, 100.0f })
            for (const float gain : { 0.0f, 1.0e-9f, 1.0f, 1.0e9f })
            {
                for (const auto& c : { SOC::lowpass (fc, q, fs), SOC::highpass (fc, q, fs), SOC::bandpass (fc, q, fs), SOC::notch (fc, q, fs),
                                       SOC::allpass (fc, q, fs), SOC::peaking (fc, q, gain, fs), SOC::lowShelf (fc, q, gain, fs),
                                       SOC::highShelf (fc, q, gain, fs) })
                    for (const float v : { c.b0, c.b1, c.b2, c.a1, c.a2 })
                        ASSERT_TRUE (std::isfinite (v)) << fc << " Hz, Q " << q << ", gain " << gain;
                // Only the first-order shelf's low gain varies; its high gain stays at 1.
                for (const auto& c : { FOC::lowpass (fc, fs), FOC::highpass (fc, fs), FOC::shelf (gain, 1.0f, fc, fs) })
                    for (const float v : { c.b0, c.b1, c.a1 })
                        ASSERT_TRUE (std::isfinite (v)) << fc << " Hz, gain " << gain;
                // The state-variable design takes no gain, so it repeats unchanged for each gain
                // value of the inner loop.
                const auto svf = StateVariableCoefficients<float>::design (fc, q, fs);
                for (const float v : { svf.g, svf.k, svf.a1, svf.a2, svf.a3, svf.ka })
                    ASSERT_TRUE (std::isfinite (v)) << fc << " Hz, Q " << q;
            }
}
} // namespace
