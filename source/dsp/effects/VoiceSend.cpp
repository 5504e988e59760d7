#include "VoiceSend.h"

#include <dsp/common/FastMath.h>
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
    : params (sendParams), sendEffects (sendEffectsParams), rack (sendRack)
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
    snappedAt = notSnapped;
    snapLevel();

    sampleRate = (float) newSampleRate;
    lowCut.reset();
    lowCut.design (sendEffects.lowCut->getHumanizedValue(), sampleRate);
    highCut.reset();
    highCut.design (sendEffects.highCut->getHumanizedValue(), sampleRate);
    return 0;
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

template <int numOutputs, bool gliding>
void VoiceSend::run (const float* const* inputs, float* const* outputs, int numSamples) noexcept
{
    // Both channels through both sections side by side, states in registers: each section is a
    // chain of dependent steps, and four chains at once run in the time of one.
    const auto low = lowCut.coefficients;
    const auto high = highCut.coefficients;
    auto lowL1 = lowCut.s1[0], lowL2 = lowCut.s2[0], lowR1 = lowCut.s1[1], lowR2 = lowCut.s2[1];
    auto highL1 = highCut.s1[0], highL2 = highCut.s2[0], highR1 = highCut.s1[1], highR2 = highCut.s2[1];
    const auto* gains = level.getSmoothedBuffer();
    const auto gain = level.getCurrentValue();
    const auto* inL = inputs[0];
    const auto* inR = inputs[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto l = qlib::dsp::processStateVariableSample<StateVariableFilterType::highpass> (low, inL[i], lowL1, lowL2);
        const auto r = qlib::dsp::processStateVariableSample<StateVariableFilterType::highpass> (low, inR[i], lowR1, lowR2);
        const auto yl = qlib::dsp::processStateVariableSample<StateVariableFilterType::lowpass> (high, l, highL1, highL2);
        const auto yr = qlib::dsp::processStateVariableSample<StateVariableFilterType::lowpass> (high, r, highR1, highR2);
        if constexpr (numOutputs > 0)
        {
            const auto g = gliding ? gains[i] : gain;
            outputs[0][i] += yl * g;
            if constexpr (numOutputs > 1)
                outputs[1][i] += yr * g;
        }
    }

    lowCut.s1 = { lowL1, lowR1 };
    lowCut.s2 = { lowL2, lowR2 };
    highCut.s1 = { highL1, highR1 };
    highCut.s2 = { highL2, highR2 };
}
} // namespace quenz::dsp
