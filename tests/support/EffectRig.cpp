/*
 * Drives a voice effect block by block with a scratch arena sized from the effect's own prepare
 * report, and builds impulse and sine measurements on top of that. Construction prepares at the
 * settings' rate and block size. processChannels cuts every channel into blocks, clears the arena
 * before each block, and, when allocation is forbidden, runs the effect's process under an
 * AllocationGuard. It also keeps the peak arena use. impulseResponse and responseDb reset the
 * effect first, so each measurement starts from rest.
 */
#include "EffectRig.h"

#include "AllocationGuard.h"
#include "AudioAnalysis.h"
#include "TestSignals.h"

#include <algorithm>
#include <cassert>
#include <optional>

namespace quenz::test
{
EffectRig::EffectRig (dsp::VoiceEffect& effectToDrive, const EffectRigSettings& rigSettings)
    : effect (effectToDrive),
      settings (rigSettings)
{
    prepare (settings.sampleRate, settings.maxBlockSize);
}

void EffectRig::prepare (double sampleRate, int maxBlockSize)
{
    settings.sampleRate = sampleRate;
    settings.maxBlockSize = maxBlockSize;
    reportedBytes = (std::size_t) effect.prepare (sampleRate, maxBlockSize);
    // The slack the processor gives its voice arena, and no more: an effect that takes more
    // than it reports should fail here as it would in the plug-in.
    arena.reset (reportedBytes + 64);
    // The peak starts again at zero, so it covers only the blocks processed since this
    // preparation.
    mostBytesUsed = 0;
}

std::vector<std::vector<float>> EffectRig::processChannels (std::vector<std::vector<float>> channels, int blockSize)
{
    assert (! channels.empty());
    // Zero or a negative size means the prepared size, and a larger request is clamped to it, so
    // no block exceeds what prepare was told: with 512 prepared, 1000 becomes 512 and 0 becomes
    // 512.
    blockSize = blockSize > 0 ? std::min (blockSize, settings.maxBlockSize) : settings.maxBlockSize;
    // The length comes from channel 0, and the other channels are taken to be as long.
    const auto total = (int) channels[0].size();

    std::vector<float*> pointers (channels.size());
    for (int start = 0; start < total; start += blockSize)
    {
        // The last block is shorter: 1100 samples in blocks of 512 give 512, 512 and 76.
        const auto n = std::min (blockSize, total - start);
        for (std::size_t ch = 0; ch < channels.size(); ++ch)
            pointers[ch] = channels[ch].data() + start;
        const qlib::dsp::BufferView<float> block { pointers.data(), (int) channels.size(), n };

        // Clearing before every block makes mostBytesUsed the largest single block's scratch, not
        // a running total.
        arena.clear();
        {
            // The guard lives only around the effect's process call, so the rig's own vector and
            // arena bookkeeping falls outside it.
            std::optional<AllocationGuard> guard;
            if (settings.forbidAllocation)
                guard.emplace();
            effect.process (block, arena);
        }
        mostBytesUsed = std::max (mostBytesUsed, arena.getBytesUsed());
    }
    return channels;
}

std::vector<float> EffectRig::process (const std::vector<float>& signal, int blockSize)
{
    // Copies the signal onto each of settings.numChannels channels.
    return processChannels (std::vector<std::vector<float>> ((std::size_t) settings.numChannels, signal), blockSize)[0];
}

std::vector<float> EffectRig::impulseResponse (int numSamples, float height)
{
    effect.reset();
    return process (impulse ((std::size_t) numSamples, 0, height));
}

std::vector<double> EffectRig::responseDb (std::span<const double> frequencies, double amplitude, double seconds)
{
    std::vector<double> gains;
    const auto length = (std::size_t) samples (seconds);
    for (const auto frequency : frequencies)
    {
        effect.reset();
        const auto input = sine (frequency, settings.sampleRate, length, amplitude);
        const auto output = process (input);
        // Only the second half is measured, to skip the start-up transient: 0.2 s at 48 kHz gives
        // 9600 samples, measured from sample 4800.
        const auto settled = std::span<const float> { output }.subspan (length / 2);
        // Output level at the tested frequency over the input amplitude, in dB: an output of half
        // the amplitude gives about -6 dB.
        gains.push_back (gainToDb (amplitudeAt (settled, settings.sampleRate, frequency) / amplitude));
    }
    return gains;
}
} // namespace quenz::test
