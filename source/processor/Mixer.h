#pragma once

#include <core/ArenaAllocator.h>
#include <dsp/BufferView.h>
#include <dsp/SmoothedBufferValue.h>
#include <dsp/effects/FilterEffect.h>
#include <dsp/effects/FixedVoiceEffectsChain.h>
#include <dsp/effects/MasterClipper.h>
#include <dsp/effects/MasterLimiterEffect.h>
#include <dsp/effects/PlacedObjectBytes.h>
#include <dsp/effects/SendEffectsRack.h>
#include <dsp/effects/VoiceSend.h>
#include <dsp/voices/DrumVoices.h>
#include <parameters/MixerParams.h>
#include <parameters/blocks/VoiceTable.h>
#include <signals/Signals.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qlib::state
{
class ParameterListeners;
class PluginState;
} // namespace qlib::state

namespace quenz::state
{
class ExtraState;
} // namespace quenz::state

namespace quenz::dsp
{
/**
 * Turns the eighteen mono voice blocks into the seventeen stereo output buses: per voice a trim,
 * a channel strip (gain, mute, solo, ducking by other voices), an equal-power pan, a send to the
 * reverb and the bus the voice's routing selects; then the reverb return, the main bus chain
 * (filter, limiter, clipper), the auxiliary bus chains (limiter, clipper on the master
 * settings), the master level, the output meter and the safety test.
 *
 * Each voice's mixer channel is the group its DrumVoice::mixerParams points to. A voice without
 * one plays as a channel at its defaults: 0 dB, centred, on the main bus, no ducking, no send.
 *
 * A block runs as beginBlock, processVoice for each voice in voice index order (voices earlier
 * in the order duck later ones with this block's peak), then endBlock. All of it runs on the
 * audio thread and takes its scratch memory from dspArena, sized in prepare: nothing allocates,
 * locks or logs. A step whose scratch memory does not fit (a block longer than prepared) is
 * skipped rather than run on missing memory.
 */
class Mixer
{
public:
    using MainChain = FixedVoiceEffectsChain<FilterEffect, MasterLimiterEffect, MasterClipper>;
    using AuxChain = FixedVoiceEffectsChain<MasterLimiterEffect, MasterClipper>;

    static constexpr int maxNumBuses = 17; // "Main", then "Bus 1" to "Bus 16"
    static constexpr int numAuxBuses = maxNumBuses - 1;
    /** The object arena the mixer's effects were laid out for. */
    static constexpr std::size_t defaultObjectArenaBytes = 4220000;
    /** What the chains and the send rack place in the object arena, at most. */
    static constexpr std::size_t placedBytes = MainChain::placedEffectBytes + (std::size_t) numAuxBuses * AuxChain::placedEffectBytes
                                               + placedObjectBytes<SendEffectsRack>;
    /** The object arena's size: the default while what is placed fits it (the reverb's delay
        memory takes all but about 25 kB), else what is placed. */
    static constexpr std::size_t objectArenaBytes = std::max (defaultObjectArenaBytes, placedBytes);
    static constexpr double channelGainRampSeconds = 0.02;
    static constexpr double panRampSeconds = 0.05;
    static constexpr double masterGainRampSeconds = 0.05;
    static constexpr float meterFloorDb = -60.0f;
    static constexpr float unpreparedMeterDb = -100.0f;
    static constexpr float duckFloorDb = -100.0f;
    /** A sample at or above this magnitude (or not finite) anywhere in a block silences it. */
    static constexpr float unsafeMagnitude = 100.0f;

    /**
     * Builds the chains and the send rack in the object arena, the voice sends, the gain, pan and
     * master smoothers, and connects updateDuckReleaseTimes to audio-thread changes of
     * duck_release when listeners is given. Logs the object arena's use.
     * - processor: the bus layout (bus count and bus channels of every block);
     * - voices: the eighteen voices in voice index order, built before the mixer;
     * - editorOpen: true while an editor exists; the meter runs only then.
     * Everything referred to must outlive the mixer.
     */
    Mixer (const juce::AudioProcessor& processor,
           MixerParams& params,
           const std::array<DrumVoice*, numVoices>& voices,
           qlib::state::ParameterListeners* listeners,
           const std::atomic<bool>& editorOpen);

    /** The processor's form: the voices of drumVoices, the listeners of state, editor_open of extraState. */
    Mixer (const juce::AudioProcessor& processor,
           MixerParams& params,
           const DrumVoices& drumVoices,
           qlib::state::PluginState& state,
           const state::ExtraState& extraState);

    ~Mixer();

    Mixer (const Mixer&) = delete;
    Mixer& operator= (const Mixer&) = delete;

    /**
     * Prepares sends, reverb, duck release, smoothers and chains, resets the meter to -100 dB and
     * sizes dspArena; logs its size. Message thread, after the voices were prepared (the duck
     * envelopes take the voices' sample rate).
     */
    void prepare (double sampleRate, int maxBlockSize);

    /**
     * Back to where prepare leaves the mixer, at the prepared settings: sends, reverb, bus chains
     * and meter cleared, smoothers and duck release on their parameters' values. Allocates,
     * locks and logs nothing (a host's reset runs on the audio thread). After the voices' restart.
     */
    void reset() noexcept;

    /**
     * Starts a block of numSamples on buffer, the host's output (every bus back to back), from
     * its sample startSample on (a piece of a host block longer than prepared): reverb input, bus
     * count and views, solo states, bus counters. The buffer must be cleared already.
     */
    void beginBlock (juce::AudioBuffer<float>& buffer, int numSamples, int startSample = 0) noexcept;

    /**
     * Voice i's block (its mono output view): trim, pan targets, and for an active voice the
     * channel strip, send and bus routing; an idle voice's smoothers snap instead.
     */
    void processVoice (int voiceIndex, bool active) noexcept;

    /**
     * Ends the block: reverb return, main and auxiliary chains, master gain, the safety test and
     * the meter. The test reads only the channels the block wrote (the main bus and the buses
     * voices were added to), in one vectorised pass; the meter's followers run only over sound or
     * while they still fall. tempo (beats per minute) goes to the reverb. Returns false when the
     * safety test silenced the block.
     */
    bool endBlock (double tempo) noexcept;

    /**
     * Voice i's channel gain for a gain of valueDb (the channelGains mapping): mute and solo,
     * dB to gain (0 at or below the parameter's minusInfinityDb), and ducking by the voices its
     * duck switches select. Advances voice i's duck envelope by the block size, so it runs once
     * per voice per block (the smoothers call it). Audio thread.
     */
    [[nodiscard]] float channelGainMapping (int voiceIndex, float valueDb) noexcept;

    /** The main bus gain for master_gain at valueDb: 0 while bypass is on or at -inf. */
    [[nodiscard]] float masterGainMapping (float valueDb) const noexcept;

    /** Sets every voice's duck ramp from duck_release and ends any fall under way. */
    void updateDuckReleaseTimes() noexcept;

    /** The output meter in dB: -100 after preparation, -60 while no editor is open. Any thread. */
    std::atomic<float> outputLevelDb { unpreparedMeterDb };

    [[nodiscard]] const qlib::core::ArenaAllocator& getDspArena() const noexcept { return dspArena; }
    [[nodiscard]] const qlib::core::ArenaAllocator& getObjectArena() const noexcept { return objectArena; }
    [[nodiscard]] SendEffectsRack& getSendRack() noexcept { return sendRack; }
    [[nodiscard]] int getBusCount() const noexcept { return busCount; }
    [[nodiscard]] int getVoicesOnBus (int bus) const noexcept { return voicesPerBus[(std::size_t) bus]; }

private:
    struct PanSmoothers
    {
        qlib::dsp::SmoothedBufferValue<float> left;
        qlib::dsp::SmoothedBufferValue<float> right;
        float leftGain = 1.0f;
        float rightGain = 1.0f;
    };

    /**
     * What voice i's channel reads from its parameters. Read again only when some parameter has
     * changed since (ParameterChanges): an idle kit reads nothing, yet a change, a hit's new
     * humanize offsets among them, shows in the very next reading.
     */
    struct ChannelReading
    {
        static constexpr std::uint64_t none = ~std::uint64_t { 0 };

        std::uint64_t changes = none; // the count of parameter changes when it was read
        float gainDb = 0.0f;
        float minusInfinityDb = VoiceMixerParams::gainMinDb; // the gain at and below which it is silent
        float gain = 1.0f; // gainDb as a linear gain (0 at or below minusInfinityDb)
        float leftGain = 1.0f; // the pan law's gains
        float rightGain = 1.0f;
        bool muted = false;
        std::uint32_t duckSources = 0; // bit j set: voice j's peak ducks this channel (never its own)
        float duckShape = 0.0f; // the duck gain control raised to the shaping exponent
        int bus = 0; // the routing choice's index
    };

    [[nodiscard]] const VoiceMixerParams* channelOf (int voiceIndex) const noexcept;
    [[nodiscard]] const VoiceDuckParams* duckGroupOf (int voiceIndex) const noexcept;
    [[nodiscard]] const ChannelReading& readChannel (int voiceIndex) noexcept;
    [[nodiscard]] float readGainDb (int voiceIndex) noexcept;
    void updateSoloStates() noexcept;
    void updatePanTargets (int voiceIndex) noexcept;
    [[nodiscard]] float readMasterGainDb() const noexcept;
    /** What one pass over the channels a block wrote finds. */
    struct BlockScan
    {
        bool unsafe = false; // a sample not finite or of magnitude unsafeMagnitude or more
        std::array<bool, 2> mainBusSilent { true, true }; // each main bus channel holds only zeros
    };

    [[nodiscard]] BlockScan scanWrittenChannels() const noexcept;
    void updateMeter (const qlib::dsp::BufferView<float>& mainBus, const std::array<bool, 2>& silentChannels) noexcept;
    void recoverFromUnsafeBlock() noexcept;

    template <std::size_t... I>
    static std::array<AuxChain, sizeof...(I)> makeAuxChains (qlib::core::ArenaAllocator&, MixerParams&, std::index_sequence<I...>);
    template <std::size_t... I>
    static std::array<VoiceSend, sizeof...(I)> makeVoiceSends (const std::array<DrumVoice*, numVoices>&, MixerParams&, SendEffectsRack&, std::index_sequence<I...>);

    MixerParams& params;
    qlib::core::ArenaAllocator objectArena { objectArenaBytes };
    qlib::core::ArenaAllocator dspArena;
    std::array<qlib::dsp::SmoothedBufferValue<float>, numVoices> channelGains;
    std::array<PanSmoothers, numVoices> panSmoothers;
    qlib::dsp::SmoothedBufferValue<float> masterGain;
    MainChain mainChain;
    std::array<AuxChain, numAuxBuses> auxChains;
    std::array<std::int32_t, maxNumBuses> voicesPerBus {};
    const juce::AudioProcessor& processor;
    std::int32_t busCount = 0;
    bool anySolo = false;
    std::array<bool, numVoices> soloed {};
    std::uint64_t soloChanges = ChannelReading::none; // the count of parameter changes when soloed was read
    std::array<ChannelReading, numVoices> channelReadings;
    const std::array<DrumVoice*, numVoices> voices;
    SendEffectsRack sendRack;
    std::array<VoiceSend, numVoices> voiceSends;
    const std::atomic<bool>& editorOpen;
    std::array<float, 2> meterAttack { 0.0f, 1.0f };
    std::array<float, 2> meterRelease { 0.0f, 1.0f };
    std::array<float, 2> meterEnvelope {};
    std::int32_t blockSize = 0;
    qlib::signals::scoped_connection_container connections;

    // The current block.
    juce::AudioBuffer<float>* output = nullptr;
    std::array<qlib::dsp::BufferView<float>, maxNumBuses> busViews;
};
} // namespace quenz::dsp
