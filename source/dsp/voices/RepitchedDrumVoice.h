#pragma once

#include "VoiceModel.h"

#include <dsp/LinearResampler.h>
#include <dsp/RepitchedSource.h>
#include <dsp/effects/VoiceChains.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace quenz::dsp
{
/**
 * A voice model rendered at a changed speed and resampled back: its whole sound (pitch and
 * decay together) moves by the speed factor f = (N / 100)^v, v the voice's repitch parameter
 * (-1 to 1), read each block without smoothing.
 *
 * The model (derived class) writes prepareRepitched (storing its scratch need in
 * repitchedArenaBytes), resetRepitched and processVoiceRepitched, and may add postProcessVoice;
 * it renders at the host sample rate into blocks of up to ceil (n · 1.1 N / 100) samples, its
 * trigger pulses stretched to that time base. Its idleRefresh calls refreshRepitch.
 *
 * The resampled output arrives a sample or two early or late from block to block; a FIFO primed
 * with 16 zeros evens it out, so the voice sounds 16 samples (plus the converter's own sample)
 * after its hit whatever the block size. Should a block still come up short, its missing samples
 * repeat the last output sample.
 */
template <Voice Slot, typename Model, typename Params, int N, typename Chain = VoiceChainOfSlot<Slot>>
class RepitchedDrumVoice : public VoiceModel<Slot, Model, Params, Chain>,
                           public qlib::dsp::RepitchedSource<qlib::dsp::LinearResampler>
{
public:
    using Frame = RepitchedDrumVoice;
    using Source = qlib::dsp::RepitchedSource<qlib::dsp::LinearResampler>;
    static constexpr float maxFactor = 1.1f * (float) N / 100.0f;
    static constexpr int carryCapacity = 128;
    static constexpr int primedSamples = 16;

    RepitchedDrumVoice (Params& voiceParams, qlib::core::ArenaAllocator& chainArena)
        : VoiceModel<Slot, Model, Params, Chain> (voiceParams, chainArena),
          Source (maxFactor)
    {
    }

    /** The speed factor the repitch parameter asks for now. */
    [[nodiscard]] float factorFromParameter() const noexcept
    {
        const auto v = this->params.repitchParams.repitch->getHumanizedValue();
        return std::pow ((float) N / 100.0f, v);
    }

    std::size_t prepareVoice (double sampleRate, int maxBlockSize) override
    {
        prepareRepitchedSource (sampleRate, maxBlockSize);
        hostBlockSize = std::max (1, maxBlockSize);
        primeAtCurrentFactor();
        return repitchedArenaBytes;
    }

    void reset() override
    {
        resetRepitchedSource();
        primeAtCurrentFactor();
    }

    bool processTrigger (const qlib::dsp::BufferView<float>& block, int barStep, const juce::MidiBuffer& midi) override
    {
        const auto hit = DrumVoice::processTrigger (block, barStep, midi);
        triggerSamples = block.getNumChannels() > 0 ? block.getReadPointer (0) : nullptr;
        triggerCount = block.getNumChannels() > 0 ? block.getNumSamples() : 0;
        return hit;
    }

    void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override
    {
        repitchArena = &arena.getArena();
        setFactor (factorFromParameter());

        const auto n = block.getNumSamples();
        const auto fresh = processRepitchedSource (n);
        const auto m = fresh.getNumSamples();
        const auto* in = fresh.getReadPointer (0);
        auto* out = block.getWritePointer (0);

        // Queued samples first, then the new ones; what does not fit the block waits in the
        // queue (its newest samples, as many as fit) for the next one.
        const auto k = std::min (n, carryCount);
        std::copy_n (carry.begin(), k, out);
        std::copy (carry.begin() + k, carry.begin() + carryCount, carry.begin());
        carryCount -= k;

        const auto j = std::min (n - k, m);
        std::copy_n (in, j, out + k);

        const auto r = std::min (carryCapacity - carryCount, m - j);
        std::copy_n (in + (m - r), r, carry.begin() + carryCount);
        carryCount += r;

        if (k + j > 0)
            lastOutput = out[k + j - 1];
        std::fill (out + k + j, out + n, lastOutput);

        postProcessVoice (block);
    }

    /** The scratch arena of the current call, for the model's render. */
    [[nodiscard]] qlib::core::ArenaAllocatorView getRepitchArena() const noexcept { return *repitchArena; }

    /** The model's render: block holds the trigger pulses in the model's time base on entry. */
    virtual void processVoiceRepitched (const qlib::dsp::BufferView<float>& block) = 0;

    /** Runs on the resampled block at the host rate. */
    virtual void postProcessVoice (const qlib::dsp::BufferView<float>&) {}

    /**
     * The idle refresh of the frame: a new factor takes hold at once, and the source runs one
     * block at it (its output unused), so the next hit starts from a converter at that factor.
     */
    void refreshRepitch (int numSamples, qlib::core::ArenaAllocatorView arena)
    {
        repitchArena = &arena.getArena();
        const auto f = factorFromParameter();
        if (f == currentFactor)
            return;
        setFactor (f);
        (void) processRepitchedSource (std::min (numSamples, hostBlockSize));
    }

    [[nodiscard]] float getCurrentFactor() const noexcept { return currentFactor; }

    /**
     * Where host sample hostSample of the current block lands in the model's block of
     * numSamples: the first sample the pulses' sample and hold fills from it (numSamples when
     * none does).
     */
    [[nodiscard]] int repitchedIndexOf (int hostSample, int numSamples) const noexcept
    {
        if (hostSample <= 0)
            return 0;
        const auto step = 1.0 / (double) currentFactor;
        const auto held = [step] (int i) { return (int) ((double) i * step); };
        auto i = std::clamp ((int) std::ceil ((double) hostSample * (double) currentFactor), 0, numSamples);
        while (i > 0 && held (i - 1) >= hostSample)
            --i;
        while (i < numSamples && held (i) < hostSample)
            ++i;
        return i;
    }

protected:
    std::size_t repitchedArenaBytes = 0; // set by the model's prepareRepitched

    void processRepitched (const qlib::dsp::BufferView<float>& block) override
    {
        if (silentSource)
            return;

        // Sample and hold over the whole repitched block: repitched sample i takes host sample
        // floor (i / f), so a pulse that crosses the block's end reaches its last sample.
        auto* out = block.getWritePointer (0);
        const auto count = block.getNumSamples();
        if (triggerSamples != nullptr && triggerCount > 0)
        {
            const auto step = 1.0 / (double) currentFactor;
            for (int i = 0; i < count; ++i)
                out[i] = triggerSamples[std::min ((int) ((double) i * step), triggerCount - 1)];
        }
        processVoiceRepitched (block);
    }

private:
    void setFactor (float f) noexcept
    {
        currentFactor = f;
        setRepitchFactor (f);
    }

    /** Two silent blocks through the converter at the current factor, then 16 zeros queued. */
    void primeAtCurrentFactor()
    {
        setFactor (factorFromParameter());
        const auto wasSilent = silentSource;
        silentSource = true;
        for (int i = 0; i < 2; ++i)
            (void) processRepitchedSource (hostBlockSize);
        silentSource = wasSilent;
        carry.fill (0.0f);
        carryCount = primedSamples;
        lastOutput = 0.0f;
    }

    qlib::core::ArenaAllocator* repitchArena = nullptr;
    std::array<float, carryCapacity> carry {}; // resampled samples not yet output
    int carryCount = 0;
    const float* triggerSamples = nullptr; // channel 0 of the current block: the trigger pulses
    int triggerCount = 0;
    float currentFactor = 1.0f; // the speed factor in use
    int hostBlockSize = 0;
    bool silentSource = false; // the source renders silence (while priming)
    float lastOutput = 0.0f; // repeated over a block's samples the converter did not deliver
};
} // namespace quenz::dsp
