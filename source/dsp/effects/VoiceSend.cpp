#include "VoiceSend.h"

#include <dsp/common/FastMath.h>
#include <dsp/common/VectorMath.h>
#include <params/ParameterChanges.h>

#include <algorithm>

namespace quenz::dsp
{
using qlib::dsp::StateVariableFilterType;

void VoiceSend::Section::design (float newCutoff, float fs) noexcept
{
    cutoff = newCutoff;
    coefficients = qlib::dsp::StateVariableCoefficients<float>::design (newCutoff, filterQ, fs);
}

void VoiceSend::Section::reset() noexcept
{
    s1.fill (0.0f);
    s2.fill (0.0f);
}

VoiceSend::VoiceSend (const VoiceSendParams* sendParams, const SendEffectsParams& sendEffectsParams, SendEffectsRack& sendRack)
    : params (sendParams),
      sendEffects (sendEffectsParams),
      rack (sendRack)
{
    level.mappingFunction = [] (float decibels) { return decibels > VoiceSendParams::levelMinDb ? dbGain (decibels) : 0.0f; };
    level.setRampLength (levelRampSeconds);
}

float VoiceSend::readLevelDb() const noexcept
{
    return params != nullptr ? params->level->getHumanizedValue() : VoiceSendParams::levelMinDb;
}

std::uint64_t VoiceSend::prepare (double newSampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::max (newMaxBlockSize, 1);
    level.prepare (newSampleRate, maxBlockSize, true);
    sampleRate = (float) newSampleRate;
    reset();
    return 0;
}

void VoiceSend::reset() noexcept
{
    snappedAt = notSnapped;
    snapLevel();
    lowCut.reset();
    lowCut.design (sendEffects.lowCut->getHumanizedValue(), sampleRate);
    highCut.reset();
    highCut.design (sendEffects.highCut->getHumanizedValue(), sampleRate);
}

void VoiceSend::snapLevel() noexcept
{
    // Snapping again, with no parameter changed and no block processed since, changes nothing.
    const auto changes = qlib::params::ParameterChanges::count();
    if (changes == snappedAt)
        return;
    snappedAt = changes;
    level.reset (level.mappingFunction (readLevelDb()));
}

void VoiceSend::process (qlib::core::ArenaAllocatorView, const qlib::dsp::BufferView<float>& block) noexcept
{
    if (block.isEmpty() || maxBlockSize == 0)
        return;

    snappedAt = notSnapped;
    const auto& bus = rack.getReverb().inputBus;
    for (int start = 0; start < block.getNumSamples(); start += maxBlockSize)
        processPiece (block.getSubView (start, maxBlockSize), bus.getSubView (start, maxBlockSize));
}

void VoiceSend::processPiece (const qlib::dsp::BufferView<float>& block, const qlib::dsp::BufferView<float>& bus) noexcept
{
    const auto n = block.getNumSamples();

    level.process (readLevelDb(), n);
    if (level.getCurrentValue() <= 0.0f && ! level.isSmoothing())
    {
        // Silent at the bottom of the range: the filtered copy would be thrown away, so it is not
        // made. The filters are cleared instead, so a later rise starts from silence in them.
        lowCut.reset();
        highCut.reset();
        return;
    }
    rack.getReverb().active = true;

    // Cutoffs change at block edges; the tangent is only worked out again when they do.
    const auto lowCutHz = sendEffects.lowCut->getHumanizedValue();
    if (lowCutHz != lowCut.cutoff)
        lowCut.design (lowCutHz, sampleRate);
    const auto highCutHz = sendEffects.highCut->getHumanizedValue();
    if (highCutHz != highCut.cutoff)
        highCut.design (highCutHz, sampleRate);

    // A mono block sends the same signal on both sides.
    const float* inputs[] { block.getReadPointer (0), block.getReadPointer (std::min (block.getNumChannels() - 1, 1)) };
    float* outputs[] { nullptr, nullptr };
    const auto numOutputs = std::clamp (bus.getNumChannels(), 0, 2);
    for (int ch = 0; ch < numOutputs; ++ch)
        outputs[ch] = bus.getWritePointer (ch);
    const auto length = numOutputs > 0 ? std::min (n, bus.getNumSamples()) : n;
    const auto gliding = level.isSmoothing();

    if (numOutputs == 2)
        gliding ? run<2, true> (inputs, outputs, length) : run<2, false> (inputs, outputs, length);
    else if (numOutputs == 1)
        gliding ? run<1, true> (inputs, outputs, length) : run<1, false> (inputs, outputs, length);
    else
        run<0, false> (inputs, outputs, length); // no bus to feed: the filters still follow the voice
}

namespace
{
    using vectormath::Floats;
    using vectormath::Ints;

    /**
     * Both cuts of both channels on four lanes: 0 and 1 the low cut (a high-pass) of the left and
     * right channel, 2 and 3 the high cut (a low-pass) of the two, one sample behind, each taking
     * what the low cut of its channel made at the step before. Each lane runs the arithmetic of
     * processStateVariableSample, so the output is that of the two sections one after the other.
     */
    struct CutLanes
    {
        Floats a1, a2, a3, ka;
        Floats s1, s2;
        Floats out; // each lane's output at the step before

        /** One step; lanes where active is clear keep their state. */
        template <bool allActive>
        [[gnu::always_inline]] inline void step (float left, float right, Ints active) noexcept
        {
            const Floats in { left, right, out[0], out[1] };
            const auto u = in - s2;
            const auto band = a1 * s1 + a2 * u;
            const auto low = s2 + a2 * s1 + a3 * u;
            const auto high = a1 * u - ka * s1;
            const auto newS1 = 2.0f * band - s1;
            const auto newS2 = 2.0f * low - s2;
            const auto output = __builtin_shufflevector (high, low, 0, 1, 6, 7);
            if constexpr (allActive)
            {
                s1 = newS1;
                s2 = newS2;
                out = output;
            }
            else
            {
                s1 = active ? newS1 : s1;
                s2 = active ? newS2 : s2;
                out = active ? output : out;
            }
        }
    };
} // namespace

template <int numOutputs, bool gliding>
void VoiceSend::run (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    const auto& low = lowCut.coefficients;
    const auto& high = highCut.coefficients;
    CutLanes lanes { { low.a1, low.a1, high.a1, high.a1 },
                     { low.a2, low.a2, high.a2, high.a2 },
                     { low.a3, low.a3, high.a3, high.a3 },
                     { low.ka, low.ka, high.ka, high.ka },
                     { lowCut.s1[0], lowCut.s1[1], highCut.s1[0], highCut.s1[1] },
                     { lowCut.s2[0], lowCut.s2[1], highCut.s2[0], highCut.s2[1] },
                     {} };
    const auto* gains = level.getSmoothedBuffer();
    const auto gain = level.getCurrentValue();
    const auto* inL = inputs[0];
    const auto* inR = inputs[1];

    // Sample i leaves the high cut at step i + 1.
    const auto send = [&] (int i) {
        if constexpr (numOutputs > 0)
        {
            const auto g = gliding ? gains[i] : gain;
            outputs[0][i] += lanes.out[2] * g;
            if constexpr (numOutputs > 1)
                outputs[1][i] += lanes.out[3] * g;
        }
    };

    lanes.step<false> (inL[0], inR[0], Ints { -1, -1, 0, 0 }); // the high cut has nothing yet
    for (int t = 1; t < numSamples; ++t)
    {
        lanes.step<true> (inL[t], inR[t], Ints {});
        send (t - 1);
    }
    lanes.step<false> (0.0f, 0.0f, Ints { 0, 0, -1, -1 }); // the low cut has nothing left
    send (numSamples - 1);

    lowCut.s1 = { lanes.s1[0], lanes.s1[1] };
    lowCut.s2 = { lanes.s2[0], lanes.s2[1] };
    highCut.s1 = { lanes.s1[2], lanes.s1[3] };
    highCut.s2 = { lanes.s2[2], lanes.s2[3] };
}
} // namespace quenz::dsp
