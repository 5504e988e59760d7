#pragma once

#include <dsp/FirstOrderFilter.h>
#include <dsp/SmoothedValue.h>

namespace quenz::dsp
{
/**
 * The kicks' output "click" filter: a first-order low-pass (bilinear, pre-warped at its cutoff,
 * transposed direct form II) whose cutoff glides to a new target multiplicatively over 0.05 s,
 * so a sweep moves evenly in octaves.
 *
 * The voice stores the target it read (setTarget); the glide starts only when a block is
 * processed, or when an idle voice advances the cutoff. While the cutoff glides, cutoff,
 * coefficients and filter step are computed per sample (one tangent each); otherwise the
 * coefficients are made once, when the cutoff has changed.
 *
 * Until prepared: 48000 Hz, cutoff 1000 Hz.
 */
class ClickFilter
{
public:
    static constexpr double rampSeconds = 0.05;

    /** Takes the sample rate and the target (Hz): the cutoff stands at the target with no
        glide, the coefficients are made for it and the state is cleared. */
    void prepare (float newSampleRate, float targetHz) noexcept
    {
        sampleRate = newSampleRate;
        target = targetHz;
        cutoff.setCurrentAndTargetValue (target);
        cutoff.reset ((double) sampleRate, rampSeconds);
        coefficientCutoff = -1.0f; // made anew for the new rate
        updateCoefficients (target);
        filter.reset();
    }

    /** Clears the filter state and aims the cutoff at the stored target; a glide under way to
        that target runs on. */
    void reset() noexcept
    {
        filter.reset();
        cutoff.setTargetValue (target);
    }

    /** The cutoff the next processed block (or advance) glides to, in Hz. */
    void setTarget (float targetHz) noexcept { target = targetHz; }
    [[nodiscard]] float getTarget() const noexcept { return target; }

    /** Filters n samples in place, gliding towards the stored target. */
    void process (float* samples, int numSamples) noexcept
    {
        cutoff.setTargetValue (target);
        if (cutoff.isSmoothing())
        {
            filter.processVarying (samples, numSamples, 0, [this] (int) {
                return Coefficients::lowpass (cutoff.getNextValue(), sampleRate);
            });
            coefficientCutoff = cutoff.getCurrentValue();
            return;
        }

        updateCoefficients (cutoff.getCurrentValue());
        filter.process (samples, numSamples);
    }

    /** Aims the cutoff at the stored target, as process does first; true when it glides, and
        process then makes coefficients for every sample. */
    bool aim() noexcept
    {
        cutoff.setTargetValue (target);
        return cutoff.isSmoothing();
    }

    /** For a block in which the cutoff stands (aim returned false): the filter at the cutoff, its
        state in locals, to run beside other recursions; endRun hands the state back. The samples
        are process's. */
    using Run = qlib::dsp::FirstOrderFilter<float>::Run;

    [[nodiscard]] Run beginRun() noexcept
    {
        updateCoefficients (cutoff.getCurrentValue());
        return filter.beginRun();
    }

    void endRun (const Run& run) noexcept { filter.endRun (run); }

    /** What an idle voice does instead of filtering: the cutoff glides on towards the stored
        target for n samples, with the state left alone. */
    void advance (int numSamples) noexcept
    {
        cutoff.setTargetValue (target);
        cutoff.skip (numSamples);
    }

    /** The cutoff in Hz now (between the last target and the current one while gliding). */
    [[nodiscard]] float getCutoff() const noexcept { return cutoff.getCurrentValue(); }

private:
    using Coefficients = qlib::dsp::FirstOrderCoefficients<float>;

    void updateCoefficients (float hz) noexcept
    {
        if (hz == coefficientCutoff)
            return;
        coefficientCutoff = hz;
        filter.setCoefficients (Coefficients::lowpass (hz, sampleRate));
    }

    qlib::dsp::SmoothedValue<float, qlib::dsp::ValueSmoothingTypes::Multiplicative> cutoff { 1000.0f };
    qlib::dsp::FirstOrderFilter<float> filter;
    float target = 1000.0f; // Hz: where the cutoff glides
    float coefficientCutoff = -1.0f; // the cutoff the filter's coefficients were made for (Hz)
    float sampleRate = 48000.0f;
};
} // namespace quenz::dsp
