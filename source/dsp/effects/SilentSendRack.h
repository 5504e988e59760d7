#pragma once

#include <core/ArenaAllocator.h>
#include <dsp/BufferView.h>
#include <dsp/SmoothedBufferValue.h>
#include <parameters/MixerParams.h>
#include <parameters/blocks/VoiceMixerParams.h>

#include <cstddef>

/**
 * Stand-ins for the send rack, its reverb and the per-voice sends, until the reverb is written.
 *
 * The plumbing is the real one: every block the mixer hands the rack's reverb a fresh input bus
 * and clears its activity flag, each sounding voice's send adds its channel at the send level
 * into that bus and raises the flag, and the rack's output returns into the main bus. What is
 * missing is the reverb itself, and the sends' low and high cut: the stand-in reverb returns
 * silence. (Returning its input instead would put every voice's dry send mix on the main bus,
 * also the voices routed to other buses.)
 */
namespace quenz::dsp
{
/** The reverb's place in the send rack: takes the sends' mix and returns silence. */
class SilentReverbSend
{
public:
    explicit SilentReverbSend (const ReverbParams& reverbParams) noexcept : params (reverbParams) {}

    void prepare (double, int) noexcept {}

    /** Leaves the reverb's output, silence, in its input bus. tempo is in beats per minute. */
    void process (const qlib::dsp::BufferView<float>& bus, double /*tempo*/) noexcept { bus.clear(); }

    void reset() noexcept {}

    const ReverbParams& params;
    /** Pointed at fresh scratch memory by the mixer every block; the sends add into it. */
    qlib::dsp::BufferView<float> inputBus;
    /** Cleared by the mixer every block, raised by every send that fed the bus. */
    bool active = false;
};

/** Holds the reverb, built in the mixer's object arena (where it will need its delay memory). */
class SilentSendEffectsRack
{
public:
    static constexpr std::size_t reverbAlignment = 32;
    static constexpr std::size_t placedObjectBytes = sizeof (SilentReverbSend) + reverbAlignment - 1;

    /** Places the reverb in objectArena at 32-byte alignment; throws std::bad_alloc when it is full. */
    SilentSendEffectsRack (qlib::core::ArenaAllocator& objectArena, const ReverbParams& reverbParams);

    /** Destroys the reverb in place; its memory goes with the arena. */
    ~SilentSendEffectsRack();

    SilentSendEffectsRack (const SilentSendEffectsRack&) = delete;
    SilentSendEffectsRack& operator= (const SilentSendEffectsRack&) = delete;

    [[nodiscard]] SilentReverbSend& getReverb() noexcept { return *reverb; }
    [[nodiscard]] const SilentReverbSend& getReverb() const noexcept { return *reverb; }

private:
    SilentReverbSend* reverb = nullptr;
};

/**
 * One voice's send to the reverb, without the send's low and high cut: adds the voice's stereo
 * channel at the smoothed send level into the reverb's input bus. A voice without a send group
 * sends nothing.
 */
class UnfilteredVoiceSend
{
public:
    static constexpr double levelRampSeconds = 0.05;

    UnfilteredVoiceSend (const VoiceSendParams* sendParams, const SendEffectsParams& sendEffects, SilentSendEffectsRack& rack);

    /** Prepares the level smoother with its own buffer and snaps it. Message thread. */
    void prepare (double sampleRate, int maxBlockSize);

    /** Adds block × the send level into the reverb's input bus; block is left unchanged. Takes the level ramp from arena. */
    void process (qlib::core::ArenaAllocatorView arena, const qlib::dsp::BufferView<float>& block) noexcept;

    /** Puts the level smoother on its parameter's level at once (while the voice is idle). */
    void snapLevel() noexcept;

private:
    [[nodiscard]] float readLevelDb() const noexcept;

    const VoiceSendParams* params;
    const SendEffectsParams& sendEffects;
    SilentSendEffectsRack& rack;
    qlib::dsp::SmoothedBufferValue<float> level;
};
} // namespace quenz::dsp
