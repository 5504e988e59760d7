#pragma once

#include "SendEffect.h"

#include <dsp/BufferView.h>
#include <dsp/DefaultFDNConfig.h>
#include <dsp/SmoothedBufferValue.h>
#include <dsp/SmoothedValue.h>
#include <parameters/MixerParams.h>

#include <array>
#include <cstdint>

namespace quenz::dsp
{
/**
 * The reverb every voice can send to: a pre-delay into a twelve-line feedback delay network.
 *
 * - Pre-delay: free (reverb_send_predelay) or a note length at the host's tempo while synced,
 *   read between samples by third-order Lagrange interpolation, 1 to 65535 samples. A tempo that
 *   is not finite or not above 0 counts as 120 bpm.
 * - Network: twelve lines with lengths rᵢ × S, each rᵢ drawn at random in its own band at every
 *   prepare (drawRelativeLengths), S about 100 to 126 ms from decay and size; lines 0 and 1
 *   swing by up to ±15 % at 2 Hz and 0.95 Hz (the modulation); Householder feedback; per line a
 *   shelf that makes the network fall by 60 dB in the low decay time below the crossover and in
 *   the high decay time (shortened by the damping) above it. Lengths are clamped to the lines,
 *   as the pre-delay is (above about 520 kHz the longest line would reach past its end).
 * - Output: the even lines' sum on one side and the odd lines' on the other, blended towards
 *   mono as the width falls; then the level (silence at -60 dB). The dry signal does not reach
 *   the return.
 *
 * Length, decay times, modulation depth and width glide over 0.05 s; lengths, modulation and
 * decay filters are set once per 32 samples. The network reads its lines without interpolation.
 *
 * Activity: a block is processed when a send fed the bus (active), while the last block's
 * return peaked at 1e-5 or more, during the first 0.35 s of processing, and, after the last
 * block a send fed, until what is in the pre-delay has reached the network and come out of its
 * longest line (otherwise a short hit sent into a long pre-delay would stay in the line when
 * processing stops and come out at the next start). Otherwise the bus, which only fed sends
 * write, stays silent and nothing is computed, not even the glides: processing starts again
 * from the settings of that moment. Pre-delay memory older than the input processed since the
 * last send is cleared then too, so nothing from before an idle stretch comes back either.
 *
 * The delay memory (about 4.19 MB) lives inside the object: owners place it in an arena.
 * No allocation, lock or log in process().
 */
class alignas (16) ReverbSend final : public SendEffect
{
public:
    static constexpr int numLines = 12;
    static constexpr int lineLength = 1 << 16;
    static constexpr int maxPreDelaySamples = lineLength - 1;
    static constexpr int maxNetworkDelay = lineLength - 1;
    static constexpr int chunkLength = 32;
    static constexpr double rampSeconds = 0.05;
    static constexpr double holdSeconds = 0.35;
    static constexpr float silentPeak = 1.0e-5f;
    static constexpr float levelFloorDb = -60.0f;
    static constexpr double defaultTempo = 120.0;

    explicit ReverbSend (const ReverbParams& reverbParams);

    /**
     * Restarts the modulation, clears every line (the pre-delay's too, so recovering from a bad
     * block and every offline render start clean), puts the glides on the current settings and
     * goes idle. The line lengths stay.
     */
    void reset() override;

    /**
     * Draws new line lengths, clears every line, puts every glide on the current settings (a
     * send in the very first block must not sweep the network up from nothing) and goes idle.
     */
    void prepare (double sampleRate, int maxBlockSize) override;

    /** The return of bus, in place; a block longer than prepared runs in pieces. */
    void process (const qlib::dsp::BufferView<float>& bus, double tempo) override;

    /** Whether the last block was processed (false while idle). */
    [[nodiscard]] bool isProcessing() const noexcept { return processing; }

    /** Line lengths drawn from now on follow seed instead of the random device (tests). */
    void fixLengthSeeds (std::uint32_t seed) noexcept { lengthSeeds.fix (seed); }

    /** The sends' mix for this block: pointed at fresh zeroed memory by the owner every block. */
    qlib::dsp::BufferView<float> inputBus;
    /** Cleared by the owner every block, raised by every send that added to the bus. */
    bool active = false;

private:
    /** A sine by the coupled form x ← x + k y, y ← y − k x: stable in amplitude for ever. */
    struct Oscillator
    {
        float x = -1.0f;
        float y = 0.0f;
        float k = 0.0f; // 2 sin (π f / fs)
        float output = 0.0f; // the latest output

        void restart() noexcept
        {
            x = -1.0f;
            y = 0.0f;
            output = 0.0f;
        }
    };

    using Multiplicative = qlib::dsp::ValueSmoothingTypes::Multiplicative;

    void updateParameters (bool snap) noexcept;
    [[nodiscard]] double readPreDelaySamples (double tempo) const noexcept;
    void processPiece (const qlib::dsp::BufferView<float>& bus, double tempo) noexcept;
    void runPreDelay (float* left, float* right, int numSamples, double delaySamples) noexcept;
    /** Returns the largest magnitude of the return. */
    float runNetwork (float* left, float* right, int numSamples) noexcept;
    void updateLines (int chunkSamples) noexcept;
    void clearPreDelayOlderThan (std::int64_t cleanSamples) noexcept;
    void clearLines() noexcept;
    void goIdle() noexcept;

    const ReverbParams& params;

    qlib::dsp::SmoothedValue<float, Multiplicative> length { 1.0f }; // S, ms
    qlib::dsp::SmoothedValue<float, Multiplicative> lowDecay { 1.0f }; // Tl, ms
    qlib::dsp::SmoothedValue<float, Multiplicative> highDecay { 1.0f }; // Th, ms
    qlib::dsp::SmoothedValue<float> modDepth { 0.0f }; // md
    qlib::dsp::SmoothedValue<float> width { 0.0f }; // w
    qlib::dsp::SmoothedBufferValue<float> level; // the return's gain

    std::array<float, numLines> relativeLengths {}; // rᵢ
    std::array<int, numLines> delays {}; // the lines' current lengths in samples
    std::array<float, 4> designedFor {}; // S, Tl, Th and crossover of the unmodulated lines' filters (0: none yet)
    qlib::dsp::DefaultFDNConfig<float, numLines> network;
    std::array<Oscillator, 2> oscillators; // 2 Hz for line 0, 0.95 Hz for line 1
    qlib::dsp::RandomSeeds lengthSeeds;

    double sampleRate = 0.0; // 0 until prepared
    float samplesPerMs = 0.0f;
    int maxBlockSize = 0;
    int holdSamples = 0; // int (0.35 fs)
    float lastPeak = 0.0f; // the largest return sample of the last processed block, before the level
    std::int64_t processedSamples = 0; // since processing last started (32 bits would run out after about 12 hours)
    std::int64_t silentInputSamples = 0; // processed since the last block a send fed
    bool processing = false;
    int preDelayWrite = 0; // counts down
    int networkWrite = 0; // counts down, shared by the twelve lines

    // Lines a whole power of two apart would put every write of a sample into the same cache
    // set; a few floats of padding between them spread the writes over the sets.
    static constexpr int linePadding = 16;
    static constexpr int preDelayStride = 2 * lineLength + linePadding;
    static constexpr int lineStride = lineLength + linePadding;

    [[nodiscard]] float* preDelayLine (int channel) noexcept { return preDelayMemory.data() + channel * preDelayStride; }
    [[nodiscard]] float* line (int index) noexcept { return lineMemory.data() + index * lineStride; }

    // Each pre-delay line is stored twice in a row, so the four samples of a read never wrap.
    std::array<float, 2 * preDelayStride> preDelayMemory {};
    std::array<float, numLines * lineStride> lineMemory {};
};
} // namespace quenz::dsp
