#pragma once

#include "SendEffectsRack.h"

#include <core/ArenaAllocator.h>
#include <dsp/BufferView.h>
#include <dsp/SmoothedBufferValue.h>
#include <dsp/StateVariableFilter.h>
#include <parameters/MixerParams.h>
#include <parameters/blocks/VoiceMixerParams.h>

#include <array>
#include <cstdint>

namespace quenz::dsp
{
/**
 * One voice's send to the reverb: a copy of the voice's panned stereo block through the send's
 * low cut and high cut (second-order Butterworth high- and low-pass, shared by every voice's
 * send), scaled by the voice's send level, added into the reverb's input bus. The voice's block
 * is left as it is.
 *
 * The level glides over 0.05 s; at the bottom of its range (-45 dB) it is silence. A send adds
 * something, and raises the reverb's active flag, only while its level is above 0 or gliding.
 * At -45 dB, held still, it does no work: the filtered copy would be thrown away, so it is not
 * made, and the filters are cleared instead. A rise from the bottom thus starts with the filters
 * at rest, as after a reset, under a glide that starts from gain 0. A voice without a send group
 * sends nothing.
 *
 * The owner runs the send only for a sounding voice and snaps its level (snapLevel) while the
 * voice is idle, so that the next hit starts at the current level rather than gliding to it.
 *
 * Copy, cuts, level and sum run as one pass over the block, so the send takes no scratch memory;
 * both cuts of both channels step side by side on four vector lanes, the high cut a sample
 * behind the low cut, with the arithmetic of one section after the other.
 * A block longer than prepared runs in pieces. No allocation, lock or log in process().
 */
class VoiceSend
{
public:
    static constexpr double levelRampSeconds = 0.05;
    /** The filters' Q: Butterworth, k = 1 / Q = 1.4142135. */
    static constexpr float filterQ = 0.7071068f;

    /** sendParams may be nullptr (a voice without a send group); everything referred to must outlive the send. */
    VoiceSend (const VoiceSendParams* sendParams, const SendEffectsParams& sendEffects, SendEffectsRack& rack);

    /**
     * Prepares the level smoother with its own buffer and puts it on the current level, clears
     * the filters and designs them for the current cutoffs. Returns the scratch bytes one block
     * needs (none). Message thread.
     */
    std::uint64_t prepare (double sampleRate, int maxBlockSize);

    /** Where prepare leaves the send, at the prepared settings: filters cleared, level snapped.
        Allocates nothing. */
    void reset() noexcept;

    /** Adds the filtered, scaled copy of block into the reverb's input bus (the block's length of it). */
    void process (qlib::core::ArenaAllocatorView arena, const qlib::dsp::BufferView<float>& block) noexcept;

    /** Puts the level on its parameter's level at once (while the voice is idle); a repeat with no parameter
        changed and no block processed since has nothing to do. */
    void snapLevel() noexcept;

private:
    [[nodiscard]] float readLevelDb() const noexcept;
    /** One section of the send's filters: its design and the integrator states of both channels. */
    struct Section
    {
        qlib::dsp::StateVariableCoefficients<float> coefficients;
        float cutoff = 0.0f; // Hz, what the coefficients were designed for
        std::array<float, 2> s1 {}; // first integrator state per channel
        std::array<float, 2> s2 {}; // second integrator state per channel

        void design (float newCutoff, float sampleRate) noexcept;
        void reset() noexcept;
    };

    void processPiece (const qlib::dsp::BufferView<float>& block, const qlib::dsp::BufferView<float>& bus) noexcept;
    template <int numOutputs, bool gliding>
    void run (const float* const* inputs, float* const* outputs, int numSamples) noexcept;

    const VoiceSendParams* params;
    const SendEffectsParams& sendEffects;
    qlib::dsp::SmoothedBufferValue<float> level; // the send's gain
    SendEffectsRack& rack;
    Section lowCut; // high-pass
    Section highCut; // low-pass
    float sampleRate = 44100.0f;
    int maxBlockSize = 0; // longer blocks run in pieces of this size; 0 until prepared
    static constexpr std::uint64_t notSnapped = ~std::uint64_t { 0 };
    std::uint64_t snappedAt = notSnapped; // ParameterChanges::count() at the last snap, unless a block ran since
};
} // namespace quenz::dsp
