#pragma once

#include "VoiceModel.h"
#include "circuits/BridgedTResonator.h"
#include "envelopes/EnvelopeFollower.h"
#include "noise/WhiteNoise.h"

#include <dsp/effects/VoiceChains.h>
#include <parameters/voices/ClapParams.h>

#include <array>
#include <cstdint>

namespace quenz::dsp
{
/**
 * The clap: several hands striking one after another. The trigger pulse is spread in time
 * through a delay line into H hands (`clap hands`, to the nearest whole number); each hand's
 * pulse drives an envelope follower. The first H - 1 hands share the early attack and decay, the
 * last one, a full spread after the first, has the late settings and rings longer. The sum of the
 * squared envelopes shapes white noise that has rung through the bridged-T resonator tuned to
 * `clap pitch`; the result is soft-clipped.
 *
 * The hands fall d = spread / (H - 1) apart, each gap after the second scaled by one of the four
 * hand offsets, in order (the gap before the last hand by a constant 1). Delays are whole samples
 * from 1 to 8191: the line holds 8192 samples, a 50 ms spread up to 163 kHz.
 *
 * The line runs only while the voice renders; a later hit does not clear an earlier one from it,
 * so hits closer together than the spread overlap.
 *
 * Scratch: two blocks, the summed hand envelopes and the late hand's envelope.
 */
class ClapVoice final : public VoiceModel<Voice::Clap, ClapVoice, ClapParams, VoiceChainOfSlot<Voice::Clap>>
{
public:
    using VoiceModel::VoiceModel;

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void restartVoice() override;
    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override;
    void idleRefresh (int, qlib::core::ArenaAllocatorView) override {}
    [[nodiscard]] bool idleRefreshIsTimeless() const noexcept override { return true; }
    [[nodiscard]] Array<TweakParams, 6> getParameterSections() const override;

    static constexpr int lineLength = 8192;
    static constexpr int maxHands = 8;

private:
    /** processVoice's work: run in the build of the hot loops chosen for this processor. */
    void renderVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena);

    /** Every control of one block, read once. */
    struct Controls
    {
        int numHands; // 2 to 8
        float spreadMs; // from the first hand to the last
        float earlyDecayMs, lateDecayMs;
        float earlyAttackMs, lateAttackMs;
        std::array<float, 4> handOffsets; // the spacing factors of the gaps after the second
        float frequency; // Hz, of the resonator
        float feedbackResistance; // Rfb, ohms
        float groundResistance; // Rg, ohms
    };

    [[nodiscard]] Controls readControls() const noexcept;

    /** Writes the squared envelopes of all hands, summed, into hands; late is scratch. */
    void strikeHands (const float* pulses, float* hands, float* late, int numSamples, const Controls& c) noexcept;

    /** Replaces the block with white noise rung through the resonator. */
    void ringNoise (float* samples, int numSamples, const Controls& c) noexcept;

    WhiteNoise noise { 305210182u }; // runs on from hit to hit; back to its seed only on a host's reset
    std::array<float, lineLength> line {}; // the trigger pulses, newest at writeIndex
    int writeIndex = 0; // moves down by one per sample, wrapping from 0 to 8191
    std::array<float, maxHands - 1> handEnvelopes {}; // the first hand and up to six delayed early hands
    float lateEnvelope = 0.0f; // the last hand's
    float sampleRate = 48000.0f;
    ClapResonatorWDF resonator;
};
} // namespace quenz::dsp
