#include "ClapVoice.h"

#include <dsp/ReciprocalSqrt.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    constexpr float minGroundResistance = 5000.0f; // Rg at "resonator scale" 0; two octaves up at 1
    constexpr float clapOutputDrive = 3.0f; // the soft clip's input gain
} // namespace

ClapVoice::Controls ClapVoice::readControls() const noexcept
{
    Controls c {};
    // Halves go to the even neighbour, as the control shows the count.
    c.numHands = std::clamp ((int) std::lrint (params.numHands->getHumanizedValue()), 2, maxHands);
    c.spreadMs = params.spread->getHumanizedValue();
    c.earlyDecayMs = params.early_decay->getHumanizedValue();
    c.lateDecayMs = params.late_decay->getHumanizedValue();
    c.earlyAttackMs = params.env_early_att->getHumanizedValue();
    c.lateAttackMs = params.env_late_att->getHumanizedValue();
    for (std::size_t k = 0; k < c.handOffsets.size(); ++k)
        c.handOffsets[k] = params.hands_off[k]->getHumanizedValue();
    c.frequency = params.resfreq->getHumanizedValue();
    c.feedbackResistance = params.resonatorRfb->getHumanizedValue();
    c.groundResistance = minGroundResistance * std::exp2 (2.0f * params.res_rmult->getHumanizedValue());
    return c;
}

std::size_t ClapVoice::prepareVoice (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    line.fill (0.0f);
    writeIndex = 0;
    handEnvelopes.fill (0.0f);
    lateEnvelope = 0.0f;
    resonator.prepare (sampleRate);
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) std::max (maxBlockSize, 0));
}

void ClapVoice::reset()
{
    resonator.reset();
    line.fill (0.0f);
    writeIndex = 0;
    handEnvelopes.fill (0.0f);
    lateEnvelope = 0.0f;
}

void ClapVoice::restartVoice()
{
    // reset lets the noise run on from hit to hit; a fresh voice starts it at its seed.
    reset();
    resonator.prepare (sampleRate);
    noise.restart();
}

void ClapVoice::processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { renderVoice (block, arena); });
}

void ClapVoice::renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    auto* samples = block.getWritePointer (0);
    const auto n = (int) block.getNumSamples();

    // The pulse's height follows the velocity; asinh compresses the loudest hits a little.
    for (int i = 0; i < n; ++i)
        if (samples[i] != 0.0f)
            samples[i] = std::asinh (samples[i]);

    const auto c = readControls();
    auto* hands = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    {
        auto* late = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
        if (hands == nullptr || late == nullptr)
        {
            block.clear();
            return;
        }
        strikeHands (samples, hands, late, n, c);
    }

    ringNoise (samples, n, c);
    for (int i = 0; i < n; ++i)
        samples[i] *= hands[i];
    qlib::dsp::softClip (samples, n, clapOutputDrive);
}

void ClapVoice::strikeHands (const float* pulses, float* hands, float* late, int n, const Controls& c) noexcept
{
    const auto early = EnvelopeFollower::of (c.earlyAttackMs, c.earlyDecayMs, sampleRate);

    // The envelopes in locals through the block.
    auto envelopes = handEnvelopes;

    // The first hand follows the pulse itself.
    for (int i = 0; i < n; ++i)
    {
        const auto e = early.step (envelopes[0], pulses[i]);
        hands[i] = e * e;
    }

    // Read positions of the delayed hands: early hands 2 to H - 1, then the last one.
    const std::array<float, 6> spacing { 1.0f, c.handOffsets[0], c.handOffsets[1], c.handOffsets[2], c.handOffsets[3], 1.0f };
    const float gap = c.spreadMs * 0.001f * sampleRate / (float) (c.numHands - 1);
    const auto readPosition = [this] (float delay) {
        return std::fmod ((float) writeIndex + std::clamp (delay, 1.0f, (float) (lineLength - 1)), (float) lineLength);
    };
    const auto numDelayedEarly = c.numHands - 2;
    std::array<float, maxHands - 2> positions {};
    float delay = gap;
    for (int k = 0; k < numDelayedEarly; ++k)
    {
        positions[(std::size_t) k] = readPosition (delay);
        delay += spacing[(std::size_t) k] * gap;
    }
    float lastPosition = readPosition (delay);

    const auto stepBack = [] (float& p) {
        p += (float) (lineLength - 1);
        if (p >= (float) lineLength)
            p -= (float) lineLength;
    };

    for (int i = 0; i < n; ++i)
    {
        float sum = hands[i];
        // Over every possible hand, so that the loop unrolls and each envelope stays in a register.
        for (std::size_t k = 0; k < positions.size(); ++k)
        {
            if ((int) k >= numDelayedEarly)
                continue;
            auto& p = positions[k];
            const auto e = early.step (envelopes[k + 1], line[(std::size_t) p]);
            sum += e * e;
            stepBack (p);
        }
        hands[i] = sum;

        late[i] = line[(std::size_t) lastPosition];
        stepBack (lastPosition);

        line[(std::size_t) writeIndex] = pulses[i];
        writeIndex = writeIndex == 0 ? lineLength - 1 : writeIndex - 1;
    }

    handEnvelopes = envelopes;

    const auto lateFollower = EnvelopeFollower::of (c.lateAttackMs, c.lateDecayMs, sampleRate);
    auto lateLevel = lateEnvelope;
    for (int i = 0; i < n; ++i)
    {
        const auto e = lateFollower.step (lateLevel, late[i]);
        hands[i] += e * e;
    }
    lateEnvelope = lateLevel;
}

void ClapVoice::ringNoise (float* samples, int n, const Controls& c) noexcept
{
    noise.process (samples, n);

    // C1 = C2 = C puts the bridged-T's centre, 1 / (2 pi C sqrt (Rfb Rg)), on the pitch.
    const auto capacitance = 1.0f / (2.0f * std::numbers::pi_v<float> * c.frequency * std::sqrt (c.feedbackResistance * c.groundResistance));
    resonator.setComponentValues (c.feedbackResistance, c.groundResistance, capacitance);

    resonator.process (samples, n);
}

Array<TweakParams, 6> ClapVoice::getParameterSections() const
{
    return { TweakParams { "resonator", { params.res_rmult.get(), params.resonatorRfb.get() } },
             TweakParams { "hands", { params.hands_off[0].get(), params.hands_off[1].get(), params.hands_off[2].get(), params.hands_off[3].get() } },
             TweakParams { "envelope", { params.env_early_att.get(), params.env_late_att.get() } } };
}
} // namespace quenz::dsp
