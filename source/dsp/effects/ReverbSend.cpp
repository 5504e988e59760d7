#include "ReverbSend.h"

#include <dsp/common/FastMath.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    constexpr int lineMask = ReverbSend::lineLength - 1;
    constexpr float modulationScale = 0.1f;
    constexpr std::array<double, 2> oscillatorHz { 2.0, 0.95 };

    /** ln 0.001: a gain of 0.001^(t / T) is a fall of 60 dB after T. */
    constexpr float lnThousandth = -6.9077552789821368f;

    /** The weights of x[i] ... x[i + 3] for a read t samples past x[i] (0 ≤ t < 1), third-order Lagrange. */
    std::array<float, 4> lagrangeWeights (float t) noexcept
    {
        return { -(t - 1.0f) * (t - 2.0f) * (t - 3.0f) / 6.0f,
                 t * (t - 2.0f) * (t - 3.0f) / 2.0f,
                 -t * (t - 1.0f) * (t - 3.0f) / 2.0f,
                 t * (t - 1.0f) * (t - 2.0f) / 6.0f };
    }

    /** Sets count consecutive positions of a circular line of lineLength, from first on, to zero. */
    void clearCircular (float* line, int first, int count) noexcept
    {
        const auto head = std::min (count, ReverbSend::lineLength - first);
        std::fill_n (line + first, head, 0.0f);
        std::fill_n (line, count - head, 0.0f);
    }
} // namespace

ReverbSend::ReverbSend (const ReverbParams& reverbParams)
    : params (reverbParams)
{
    level.setParameterHandle (params.level.get());
    level.mappingFunction = [] (float decibels) { return decibels > levelFloorDb ? dbGain (decibels) : 0.0f; };
    level.setRampLength (rampSeconds);
}

//==============================================================================
void ReverbSend::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = newSampleRate;
    samplesPerMs = (float) (sampleRate / 1000.0);
    maxBlockSize = std::max (newMaxBlockSize, 1);
    holdSamples = (int) (holdSeconds * sampleRate);

    relativeLengths = qlib::dsp::drawRelativeLengths<float, numLines> (lengthSeeds);
    network.prepare ((float) sampleRate);

    const auto rampSteps = (int) (rampSeconds * sampleRate);
    length.reset (rampSteps);
    lowDecay.reset (rampSteps);
    highDecay.reset (rampSteps);
    modDepth.reset (rampSteps);
    width.reset (rampSteps);
    level.prepare (sampleRate, maxBlockSize, true);

    for (std::size_t i = 0; i < oscillators.size(); ++i)
        oscillators[i].k = (float) (2.0 * std::sin (std::numbers::pi * oscillatorHz[i] / sampleRate));

    reset();
}

void ReverbSend::reset()
{
    for (auto& oscillator : oscillators)
        oscillator.restart();
    network.reset();
    clearLines();
    preDelayMemory.fill (0.0f);
    preDelayWrite = 0;
    networkWrite = 0;

    if (sampleRate > 0.0)
    {
        updateParameters (true);
        network.setCrossover (params.transFreq->getHumanizedValue());
        designedFor = {};
        updateLines (0);
    }
    goIdle();
}

void ReverbSend::goIdle() noexcept
{
    lastPeak = 0.0f;
    processedSamples = (std::int64_t) (100.0 * sampleRate); // past the hold: nothing keeps it going
    silentInputSamples = lineLength; // every line holds silence
    processing = false;
}

void ReverbSend::clearLines() noexcept
{
    lineMemory.fill (0.0f);
}

void ReverbSend::clearPreDelayOlderThan (std::int64_t cleanSamples) noexcept
{
    if (cleanSamples >= lineLength)
        return;

    // The sample written j blocks ago sits at write + j; those up to cleanSamples back are the
    // silence written since the last send, everything older is from before.
    const auto clean = (int) std::max<std::int64_t> (cleanSamples, 0);
    const auto first = (preDelayWrite + clean + 1) & lineMask;
    const auto count = lineLength - clean;
    for (int channel = 0; channel < 2; ++channel)
    {
        clearCircular (preDelayLine (channel), first, count);
        clearCircular (preDelayLine (channel) + lineLength, first, count);
    }
}

//==============================================================================
void ReverbSend::updateParameters (bool snap) noexcept
{
    const auto decay = params.decay->getHumanizedValue();
    const auto size = params.size->getHumanizedValue();
    const auto damp = params.dampAmount->getHumanizedValue();

    const auto g = 0.065f * std::pow (0.96f * size + 0.04f, 1.25f);
    const auto lengthMs = std::clamp (decay, 1500.0f, 4000.0f) * g * 0.1f + 100.0f;
    const auto highDecayMs = decay * (0.1f + 0.9f * (1.0f - damp));
    const auto depth = 1.25f * params.modAmount->getHumanizedValue() + 0.25f;
    const auto stereoWidth = params.dampWidth->getHumanizedValue();

    if (snap)
    {
        length.setCurrentAndTargetValue (lengthMs);
        lowDecay.setCurrentAndTargetValue (decay);
        highDecay.setCurrentAndTargetValue (highDecayMs);
        modDepth.setCurrentAndTargetValue (depth);
        width.setCurrentAndTargetValue (stereoWidth);
        level.reset();
    }
    else
    {
        // A target equal to the last within float precision changes nothing (SmoothedValue).
        length.setTargetValue (lengthMs);
        lowDecay.setTargetValue (decay);
        highDecay.setTargetValue (highDecayMs);
        modDepth.setTargetValue (depth);
        width.setTargetValue (stereoWidth);
    }
}

double ReverbSend::readPreDelaySamples (double tempo) const noexcept
{
    double seconds = 0.0;
    if (params.preDelaySync->get())
    {
        // A NaN length would index the lines with NaN; a host without a sensible tempo gets 120.
        const auto bpm = std::isfinite (tempo) && tempo > 0.0 ? tempo : defaultTempo;
        const auto index = getPreDelayRhythmIndex (params.preDelayRhythm->getHumanizedValue());
        seconds = 60.0 / bpm * preDelayRhythms[(std::size_t) index].beats;
    }
    else
    {
        seconds = (double) params.preDelay->getHumanizedValue() * 0.001;
    }
    return std::clamp (seconds * sampleRate, 1.0, (double) maxPreDelaySamples);
}

//==============================================================================
void ReverbSend::process (const qlib::dsp::BufferView<float>& bus, double tempo)
{
    if (bus.isEmpty())
        return;
    if (sampleRate <= 0.0)
    {
        bus.clear(); // not prepared: no return
        return;
    }

    for (int start = 0; start < bus.getNumSamples(); start += maxBlockSize)
        processPiece (bus.getSubView (start, maxBlockSize), tempo);
}

void ReverbSend::processPiece (const qlib::dsp::BufferView<float>& bus, double tempo) noexcept
{
    const auto n = bus.getNumSamples();

    // What was sent last needs the pre-delay to reach the network and the longest line to come
    // out of it; only then does the return's peak tell whether anything is left. (Once idle,
    // nothing is in flight: memory from before is cleared when processing starts again.)
    auto run = lastPeak >= silentPeak || processedSamples <= holdSamples || active;
    auto preDelay = 0.0;
    if (run || processing)
    {
        preDelay = readPreDelaySamples (tempo);
        const auto longestLine = *std::max_element (delays.begin(), delays.end());
        run = run || silentInputSamples < (std::int64_t) preDelay + 4 + longestLine;
    }
    if (! run)
    {
        processing = false;
        return;
    }

    if (! processing)
    {
        // Idle blocks leave the glides alone; they start from the settings of now.
        updateParameters (true);
        processedSamples = 0;
        clearPreDelayOlderThan (silentInputSamples);
    }
    updateParameters (false);

    // A mono bus is both sides at once.
    auto* left = bus.getWritePointer (0);
    auto* right = bus.getNumChannels() > 1 ? bus.getWritePointer (1) : left;

    runPreDelay (left, right, n, preDelay);

    const auto crossover = params.transFreq->getHumanizedValue();
    if (crossover != network.getCrossover())
        network.setCrossover (crossover);
    lastPeak = runNetwork (left, right, n);

    level.process (n);
    const auto* gains = level.getSmoothedBuffer();
    for (int ch = 0; ch < std::min (bus.getNumChannels(), 2); ++ch)
    {
        auto* samples = bus.getWritePointer (ch);
        if (level.isSmoothing() && gains != nullptr)
            for (int i = 0; i < n; ++i)
                samples[i] *= gains[i];
        else if (level.getCurrentValue() != 1.0f) // x × 1 is x, every x
            for (int i = 0; i < n; ++i)
                samples[i] *= level.getCurrentValue();
    }

    processedSamples += n;
    silentInputSamples = active ? 0 : silentInputSamples + n;
    processing = true;
}

void ReverbSend::runPreDelay (float* left, float* right, int numSamples, double delaySamples) noexcept
{
    const auto whole = (int) delaySamples;
    const auto c = lagrangeWeights ((float) (delaySamples - whole));
    auto* lineL = preDelayLine (0);
    auto* lineR = preDelayLine (1);
    auto w = preDelayWrite;

    for (int n = 0; n < numSamples; ++n)
    {
        const auto l = left[n];
        const auto r = right[n];
        lineL[w] = lineL[w + lineLength] = l;
        lineR[w] = lineR[w + lineLength] = r;

        const auto i = (w + whole) & lineMask;
        const auto delayedL = c[0] * lineL[i] + c[1] * lineL[i + 1] + c[2] * lineL[i + 2] + c[3] * lineL[i + 3];
        const auto delayedR = c[0] * lineR[i] + c[1] * lineR[i + 1] + c[2] * lineR[i + 2] + c[3] * lineR[i + 3];
        left[n] = delayedL;
        right[n] = delayedR;
        w = (w - 1) & lineMask;
    }
    preDelayWrite = w;
}

void ReverbSend::updateLines (int chunkSamples) noexcept
{
    // 1. Modulation: the factors come from the oscillators' latest outputs (they run on with
    //    the samples of the chunk).
    const auto depth = modDepth.skip (chunkSamples);
    const std::array<float, 2> swing { 1.0f + modulationScale * depth * oscillators[0].output,
                                       1.0f + modulationScale * depth * oscillators[1].output };

    // 2. Lengths, limited to the lines as the pre-delay is.
    const auto s = length.skip (chunkSamples);
    std::array<float, numLines> lengths;
    for (std::size_t i = 0; i < (std::size_t) numLines; ++i)
    {
        auto samples = relativeLengths[i] * s * samplesPerMs;
        if (i < swing.size())
            samples *= swing[i];
        lengths[i] = std::clamp (samples, 1.0f, (float) maxNetworkDelay);
        delays[i] = (int) lengths[i];
    }

    // 3. Decay filters: each line loses 60 dB over Tl below the crossover and over Th above it,
    //    for its share of the way. The unmodulated lines only need a new design when something
    //    they depend on moved.
    const auto th = highDecay.skip (chunkSamples);
    const auto tl = lowDecay.skip (chunkSamples);
    const std::array<float, 4> settings { s, tl, th, network.getCrossover() };
    const auto numToDesign = settings != designedFor ? numLines : (int) swing.size();
    designedFor = settings;
    for (int i = 0; i < numToDesign; ++i)
    {
        const auto ms = lengths[(std::size_t) i] / samplesPerMs;
        network.setDecayGains (i, std::exp (lnThousandth * ms / tl), std::exp (lnThousandth * ms / th));
    }
}

float ReverbSend::runNetwork (float* left, float* right, int numSamples) noexcept
{
    using Config = qlib::dsp::DefaultFDNConfig<float, numLines>;
    auto* memory = lineMemory.data();
    auto w = networkWrite;
    auto largest = 0.0f;

    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const auto m = std::min (chunkLength, numSamples - start);
        updateLines (m);

        // Read positions as offsets into the one block of lines, and a copy of the filters the
        // compiler can keep out of memory (the line writes could otherwise alias them).
        std::array<int, numLines> reads;
        for (std::size_t i = 0; i < (std::size_t) numLines; ++i)
            reads[i] = (int) i * lineStride;
        auto config = network;

        // Width: a = √(0.5 − 0.5 w) and b = √(0.5 + 0.5 w) weigh each side's own lines (b)
        // against the other side's (a); per sample only while the width glides.
        const auto gliding = width.isSmoothing();
        auto a = std::sqrt (0.5f - 0.5f * width.getCurrentValue());
        auto b = std::sqrt (0.5f + 0.5f * width.getCurrentValue());

        // The oscillators step along in here: their chains of dependent steps overlap with the
        // network's work instead of adding to it.
        auto [x0, y0, k0, out0] = oscillators[0];
        auto [x1, y1, k1, out1] = oscillators[1];

        for (int n = start; n < start + m; ++n)
        {
            out0 = y0;
            x0 = x0 + k0 * y0;
            y0 = y0 - k0 * x0;
            out1 = y1;
            x1 = x1 + k1 * y1;
            y1 = y1 - k1 * x1;

            typename Config::Frame o;
            for (std::size_t i = 0; i < (std::size_t) numLines; ++i)
                o[i] = memory[reads[i] + ((w + delays[i]) & lineMask)];

            Config::applyFeedback (o);

            // Pairwise, so the sums do not wait on one long chain of additions.
            const auto even = ((o[0] + o[2]) + (o[4] + o[6])) + (o[8] + o[10]);
            const auto odd = ((o[1] + o[3]) + (o[5] + o[7])) + (o[9] + o[11]);

            config.applyDecay (o);

            const auto inL = left[n];
            const auto inR = right[n];
            for (std::size_t i = 0; i < (std::size_t) numLines; i += 2)
            {
                memory[reads[i] + w] = o[i] + inL;
                memory[reads[i + 1] + w] = o[i + 1] + inR;
            }
            w = (w - 1) & lineMask;

            if (gliding)
            {
                const auto wn = width.getNextValue();
                a = std::sqrt (0.5f - 0.5f * wn);
                b = std::sqrt (0.5f + 0.5f * wn);
            }
            const auto l = even * a + odd * b;
            const auto r = even * b + odd * a;
            left[n] = l;
            right[n] = r;
            largest = std::max (largest, std::max (std::abs (l), std::abs (r)));
        }
        network = config;
        oscillators[0] = { x0, y0, k0, out0 };
        oscillators[1] = { x1, y1, k1, out1 };
    }
    networkWrite = w;
    return largest;
}
} // namespace quenz::dsp
