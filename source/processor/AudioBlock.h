#pragma once

#include "MidiSwing.h"
#include "Mixer.h"

#include <dsp/voices/DrumVoices.h>
#include <dsp/voices/HumanizeContext.h>
#include <params/ChoiceParameter.h>
#include <parameters/FloatParameterBase.h>
#include <state/ExtraState.h>
#include <state/StateValue.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <span>

namespace quenz
{
/**
 * The voices as the block procedure sees them: the list in voice index order, the scratch arena
 * each voice's block uses in turn, the step masks, the sample rate the bar steps are counted in,
 * and how to prepare them all (which also sizes the arena). DrumVoices is the one the processor
 * has; tests build their own over other voice models.
 */
struct VoiceBank
{
    std::array<dsp::DrumVoice*, numVoices> voices;
    qlib::core::ArenaAllocator& voiceArena;
    std::array<std::int32_t, 16>& stepMasks;
    double& sampleRate;
    std::function<void (double sampleRate, int maxBlockSize)> prepare;
    /**
     * The lanes shared by the voices' chains, and an arena that prepare sizes to hold a block of every voice at
     * once with the room any one voice needs above them (DrumVoices::prepare). Without them, or
     * at one lane, the voices render one by one.
     */
    dsp::VoiceLanes* lanes = nullptr;
    qlib::core::ArenaAllocator* lanesArena = nullptr;
    /** Voices whose models render side by side while the lanes run, each pair neighbours in `voices`. */
    std::span<const dsp::DrumVoice::ModelPair> modelPairs {};

    [[nodiscard]] static VoiceBank of (dsp::DrumVoices& drumVoices);
};

/** What the block reads besides the mixer's and the swing's parameters. */
struct BlockSettings
{
    using PitchStates = qlib::state::AtomicStateValue<std::uint32_t, state::VoicePitchStatesConverter>;

    /** velocity_mode: "On" (index 0) or "Off" (1). */
    const qlib::params::ChoiceParameter& velocityMode;
    /** velocity_low_trigger: the level of the softest hit while velocity_mode is On. */
    const FloatParameterBase& velocityLowTrigger;
    /** "voice_pitch_states": bit i is voice i's pitch-snap switch. */
    const PitchStates& pitchStates;
};

/**
 * The processor's preparation and its per-block audio procedure, over the parts the processor
 * owns: the host tempo, the humanizer context, the swing re-timer, the voices and the mixer.
 *
 * Threads: prepare runs on a host thread while no block runs; process is the audio thread's. It
 * allocates, locks and logs nothing. Values the editor reads are atomics: hostTempo, the mixer's
 * output meter, the voices' peaks and the sixteen step masks (written with relaxed atomic
 * stores, which readers match with std::atomic_ref loads).
 */
class AudioBlock
{
public:
    static constexpr double defaultTempo = 120.0;
    static constexpr int numSteps = 16;

    /** Everything referred to must outlive this object. */
    AudioBlock (std::atomic<double>& hostTempo,
                HumanizeContext& humanizeContext,
                MidiSwing& midiSwing,
                VoiceBank voices,
                dsp::Mixer& mixer,
                BlockSettings settings);

    /**
     * The processor's prepareToPlay: humanizer sample rate and seed 9001, the swing's carry
     * buffers, the voices and their arena, the mixer and its arena. Logs the arena sizes.
     */
    void prepare (double sampleRate, int maxBlockSize);

    /**
     * The processor's reset (a host's reset, on the audio thread, or a restart of the audio): ends
     * everything that sounds. The swing's carried notes are dropped; voices, sends, reverb, bus
     * chains, smoothers and the humanizer's draws go back to where prepare left them, so that
     * the next note sounds as in a freshly prepared instance. Parameters keep their values.
     * Allocates, locks and logs nothing.
     */
    void reset() noexcept;

    /**
     * The processor's synth callback: one block of buffer (every output bus back to back) from
     * the MIDI in midi, which is re-timed by the swing and left empty. playHead may be null. A
     * block longer than prepared runs in pieces of the prepared size; a block without samples or
     * channels changes nothing.
     */
    void process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead);

private:
    std::atomic<double>& hostTempo;
    HumanizeContext& humanizeContext;
    MidiSwing& midiSwing;
    VoiceBank voiceBank;
    dsp::Mixer& mixer;
    BlockSettings settings;
    int preparedBlockSize = 0; // longer blocks run in pieces of this size
    bool voicesPrepared = false; // prepare ran before: a new preparation restarts the voices

    /** The voices (and the humanizer's draws, step masks) back to where a fresh instance's
        preparation leaves them. Allocates nothing. */
    void restartVoices() noexcept;

    /**
     * Every voice's piece, each into the mixer as it is done, in voice index order: one by one,
     * or, with lanes, every voice up to its chain's first lanes work, then that work of all
     * voices on the lanes, and so on for each stage of the lanes, then the rest of every voice. forVoice (i) readies voice i and returns its MIDI;
     * mixVoice (i, report) takes its block.
     */
    template <typename ForVoice, typename MixVoice>
    void renderVoices (int numSamples, int stepIndex, ForVoice&& forVoice, MixVoice&& mixVoice);
};
} // namespace quenz
