#pragma once

#include "HumanizeContext.h"

#include <dsp/BufferView.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

namespace quenz::dsp
{
class DrumVoice;

/** One queued rectangular pulse. */
struct TriggerEvent
{
    std::int32_t offset = 0; // samples from the start of the current block to the pulse start
    std::int32_t length = 0; // samples of pulse still to output
    float level = 1.0f; // pulse height
    bool started = false; // the pulse has output at least one sample
};

/** How a hit's velocity becomes its level (written by the voice's owner before each block). */
struct VelocitySettings
{
    std::int32_t mode = 0; // 1: level follows velocity; anything else: every hit at level 1
    float floor = 0.0f;
    float ceiling = 0.0f;
};

/**
 * Turns a block's MIDI note-ons and the editor's pad clicks into rectangular pulses, which it adds
 * into channel 0 of the voice's (cleared) block; the voice model shapes them into sound.
 *
 * Up to four pulses are queued in a ring. A pulse that starts late in a block (or is pushed
 * beyond it by the humanizer) carries on into the following blocks; a fifth pulse while four are
 * pending overwrites the slot the ring points at.
 *
 * pendingHit is written by the editor (a velocity; -1 for none) and taken here with an atomic
 * exchange, so each click is played exactly once. Everything else belongs to the thread that
 * processes the voice.
 */
class BaseTrigger
{
public:
    static constexpr int numSlots = 4;

    BaseTrigger() = default;
    virtual ~BaseTrigger() = default;

    BaseTrigger (const BaseTrigger&) = delete;
    BaseTrigger& operator= (const BaseTrigger&) = delete;

    /** Stores the sample rate, recomputes the pulse length and clears the queue. */
    virtual void prepare (double newSampleRate);

    /** Empties every slot; a pending pad hit and the ring position are kept. */
    virtual void reset();

    /**
     * Queues this block's hits (pad click first, then MIDI in buffer order: the two notes of the
     * voice at voiceIndex, none for an index outside 0 to 17) and adds the queued pulses into
     * channel 0 of block. Returns whether any pulse sample was written. The settings come by
     * reference: passed by value, their three fields (just written one by one) would be read back
     * eight bytes at a time, which stalls.
     */
    virtual bool process (const qlib::dsp::BufferView<float>& block,
                          const juce::MidiBuffer& midi,
                          HumanizeContext* humanize,
                          const VelocitySettings& velocity,
                          int voiceIndex,
                          DrumVoice& owner);

    /** The pulse for a hit: its level follows the velocity curve of the voice (mode 1) or is 1. */
    virtual TriggerEvent createEvent (int offset, int velocity, VelocitySettings settings, int voiceIndex);

    /** Queues one hit at offset: createEvent, then the humanizer's delay, accent and parameter jitter. */
    void humanizeEvent (int offset, int velocity, HumanizeContext* humanize, VelocitySettings settings, int voiceIndex, DrumVoice& owner);

    /** The exponent k of the velocity floor (floor^k is the level of the softest hit) for a voice; 0.5 outside 0 to 17. */
    [[nodiscard]] static float getLevelCurveExponent (int voiceIndex) noexcept;

    double pulseMs = 1.0;
    std::atomic<std::int32_t> pendingHit { -1 };
    bool midiEnabled = false;
    float sampleRate = 48000.0f;
    std::int32_t pulseSamples = 0;
    std::int32_t firstPulseOffset = -1;
    /** The earliest start, within the current block, of the pulses that began in it (-1 when
        none began): where a hit in the block is first heard, whichever slot it sits in. */
    std::int32_t earliestPulseOffset = -1;
    /** The starts, within the current block, of all the pulses that began in it, earliest first
        (the first pulseStartCount): where each hit of the block is first heard. */
    std::array<std::int32_t, numSlots> pulseStarts {};
    std::int32_t pulseStartCount = 0;

    /** The starts of the pulses that began in the current block, earliest first. */
    [[nodiscard]] std::span<const std::int32_t> getPulseStarts() const noexcept { return { pulseStarts.data(), (std::size_t) pulseStartCount }; }
    std::array<TriggerEvent, numSlots> events {};
    std::uint64_t writeIndex = 0;

protected:
    void updatePulseSamples() noexcept;
    /** Adds a pulse start of the current block to pulseStarts, in order. */
    void notePulseStart (std::int32_t start) noexcept;
};
} // namespace quenz::dsp
