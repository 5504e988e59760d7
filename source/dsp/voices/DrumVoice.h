#pragma once

#include "HumanizeContext.h"
#include "Trigger.h"

#include <core/ArenaAllocator.h>
#include <core/ChainedArenaAllocator.h>
#include <dsp/BufferView.h>
#include <dsp/SmoothedValue.h>
#include <dsp/effects/TweakParams.h>
#include <dsp/effects/VoiceEffect.h>
#include <params/ParamHolder.h>
#include <parameters/FloatParameterBase.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quenz
{
/** A voice's five headline parameters (null where it has fewer): jittered by the humanizer, used by the randomiser and the voice presets. */
using MainParameters = std::array<FloatParameterBase*, 5>;
} // namespace quenz

namespace quenz::dsp
{
class DrumVoice;
struct VoiceMixerParams;
struct VoiceDuckParams;

/** What a voice block reports to the processor's step masks. */
struct StepReport
{
    std::int32_t step = -1; // the bar step of the voice's last hit while it sounds, else -1
    bool sounding = false;
};

/**
 * The ducking envelope of a voice's mixer channel. The voice owns it and only resets it when it
 * is prepared; the mixer drives it every block (an instant rise to the loudest duck source, a
 * linear fall over the duck release time).
 */
struct DuckEnvelope
{
    DrumVoice* voice = nullptr;
    VoiceDuckParams* duckParams = nullptr; // the duck group of the voice's mixer channel
    qlib::dsp::SmoothedValue<float> ramp;
    double sampleRate = 48000.0;

    /** At 0 with no ramp under way; ramps of floor (0.05 s × sampleRate) samples (0.05 in single precision). */
    void reset (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        ramp.reset ((int) std::floor ((double) 0.05f * sampleRate));
        ramp.setCurrentAndTargetValue (0.0f);
    }
};

/**
 * Snaps a frequency to the nearest equal-tempered semitone (A4 = 440 Hz), in double precision;
 * a halfway value goes to the even note. Frequencies that are not positive and finite pass unchanged.
 */
[[nodiscard]] double snapToSemitone (double frequency) noexcept;

/**
 * One drum voice: its trigger, its effect chain, its mono output block and the bookkeeping that
 * decides when it sounds. The voice models fill in the virtual operations; the block procedure
 * (process), preparation, recovery and the humanizer's jitter are shared by all of them.
 *
 * A voice is idle until its trigger outputs a pulse; it then renders every block until its level
 * has stayed below 1.1920929e-05 at the end of a block once at least a quarter second has been
 * rendered since it turned active. Idle blocks only refresh parameter-derived state.
 *
 * Threads: process, resetAndSettle and the owner-written settings belong to the thread that
 * processes the voice. peak, sounding and triggered are the atomics other threads read; the trigger's
 * pendingHit is the one they write.
 */
class DrumVoice
{
public:
    static constexpr std::size_t triggerStorageBytes = 144;
    static constexpr float activeLevel = 1.1920929e-05f; // 100 single-precision epsilons
    static constexpr float lastHitLevel = 0.0017821742f;
    static constexpr float badSampleMagnitude = 100.0f;
    static constexpr double holdSeconds = 0.25;
    /** Below activeLevel this long on end, after the hold, ends a hit: longer than any ringing tail
        above a few times activeLevel stays near one of its zero crossings (a 20 Hz ring twice
        that level crosses in 8 ms), so in blocks of any size a hit ends only when it has died. */
    static constexpr double quietSeconds = 0.01;

    /** Idle, with a base trigger (MIDI off until the owner enables it) and no effect chain. */
    DrumVoice();

    /** Destroys the effect chain in place (its memory belongs to an arena) and the trigger. */
    virtual ~DrumVoice();

    DrumVoice (const DrumVoice&) = delete;
    DrumVoice& operator= (const DrumVoice&) = delete;

    //==============================================================================
    // What the voice models fill in. VoiceModel (VoiceModel.h) supplies the name, the clone and
    // the main parameters from the voice table and the model's parameters; a model writes the
    // four operations that make its sound.

    /** The slot's display name ("kick a" ... "crash"). */
    [[nodiscard]] virtual std::string_view getName() const = 0;

    /**
     * A fresh, independent voice of the same model over the same parameters: the voice object in
     * objectArena, its effect chain in chainArena. The copy is destroyed in place by its owner.
     */
    [[nodiscard]] virtual DrumVoice* clone (qlib::core::ChainedArenaAllocator& objectArena, qlib::core::ArenaAllocator& chainArena) const = 0;

    /**
     * Prepares the model; returns the scratch bytes one block of processVoice needs, each piece
     * counted with qlib::core::scratchBytes (pieces start on 16-byte boundaries).
     */
    virtual std::size_t prepareVoice (double sampleRate, int maxBlockSize) = 0;

    virtual void reset() = 0;

    /**
     * A host's reset of the model: what reset clears, and what reset leaves as it is on purpose
     * (noise that runs on from hit to hit, circuits that only prepareVoice settles), back where a
     * newly built voice stands once prepared at the current settings, so that its next hit
     * sounds as in a fresh instance. A voice's recovery from a bad block keeps to reset.
     * Allocates nothing. By default reset, for a model whose reset already does all of that.
     */
    virtual void restartVoice() { reset(); }

    /**
     * Renders the voice into channel 0 of block, which holds the trigger pulses on entry. A model
     * that gets no scratch piece from arena (nullptr) leaves the block as it is.
     */
    virtual void processVoice (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) = 0;

    /** Keeps parameter-derived state current while the voice is idle. */
    virtual void idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena) = 0;

    /**
     * Whether idleRefresh, run now, would set the voice's state from its parameters alone: the
     * same state however long the voice has been idle and however often it runs (nothing in it
     * moves with time). An idle voice whose model says so skips the refresh while no parameter
     * has changed (ParameterChanges) since the last one and nothing else ran on it. By default
     * false: every idle block refreshes.
     */
    [[nodiscard]] virtual bool idleRefreshIsTimeless() const noexcept { return false; }

    /** Called once in the block in which the voice turns idle. */
    virtual void softReset() {}

    [[nodiscard]] virtual Array<TweakParams, 6> getParameterSections() const { return {}; }

    /** Runs the trigger over the block; a hit makes the voice active. Returns whether pulses were written. */
    virtual bool processTrigger (const qlib::dsp::BufferView<float>& block, int barStep, const juce::MidiBuffer& midi);

    //==============================================================================
    // The shared procedure.

    /**
     * Prepares trigger, duck envelope, model and chain, clears the jitter offsets of the main
     * parameters (only a voice with a humanizer), and runs one warm-up block. Returns the scratch bytes one block of process needs.
     * Message thread; allocates (the warm-up block's memory).
     */
    std::size_t prepare (double sampleRate, int maxBlockSize);

    /**
     * Renders one block of numSamples into `buffer`, carved from arena (which it empties first).
     * At most the prepared block size is rendered: `buffer` then holds that many samples, and the
     * caller renders the rest of a longer block in further calls with no MIDI (the trigger keeps
     * the notes beyond this call and plays them at their own samples). A block of no samples
     * changes nothing. A block that holds a non-finite sample, or one of magnitude
     * 100 or more, is output as silence and the voice is reset and settled. Runs with subnormals
     * flushed to zero, whatever the caller's mode, and restores that mode. Allocates nothing.
     */
    void process (StepReport& report, const juce::MidiBuffer& midi, int numSamples, int barStep, qlib::core::ArenaAllocatorView arena, bool runEffects);

    /**
     * process in calls around the lanes shared with other voices (VoiceLanes), with the effects
     * run: processUntilLanes renders the block in `buffer`, carved from arena at its fill level
     * (which it does not empty), up to the chain's work on the lanes of the first stage. It
     * returns whether the block waits for the other calls; otherwise the voice's block is done
     * and report written (an idle or empty block). After each run of the lanes,
     * processLaneStage runs the chain up to its work of the next stage (stages 1 to
     * VoiceLanes::numStages − 1), in the same arena. Once the lanes of the last stage have run,
     * processAfterLanes finishes the block as process would, from an arena above everything the
     * calls before left taken (at most getLanesHeldBytes()), which it may empty: a bad block
     * settles the voice there.
     */
    bool processUntilLanes (StepReport& report, const juce::MidiBuffer& midi, int numSamples, int barStep, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes);
    void processLaneStage (qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes, int stage);
    void processAfterLanes (StepReport& report, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes);

    /**
     * Two voices of one kind whose models render side by side, one per lane of a vector, in about
     * the instructions of one. `render` renders both models' blocks at once, each sample exactly
     * as the model renders it alone (DrumVoices pairs them).
     */
    struct ModelPair
    {
        DrumVoice* first = nullptr;
        DrumVoice* second = nullptr;
        void (*render) (DrumVoice& first, const qlib::dsp::BufferView<float>& firstBlock, DrumVoice& second, const qlib::dsp::BufferView<float>& secondBlock, qlib::core::ArenaAllocatorView arena) = nullptr;
    };

    /** Whether each of a pair's blocks waits for the lanes, as processUntilLanes returns it. */
    struct PairWaiting
    {
        bool first = false;
        bool second = false;
    };

    /**
     * processUntilLanes of both voices of a pair, their models rendered together when both sound.
     * The arena must have room for both models' scratch at once above the two blocks.
     */
    static PairWaiting processPairUntilLanes (const ModelPair& pair,
                                              StepReport& firstReport,
                                              StepReport& secondReport,
                                              const juce::MidiBuffer& firstMidi,
                                              const juce::MidiBuffer& secondMidi,
                                              int numSamples,
                                              int barStep,
                                              qlib::core::ArenaAllocatorView arena,
                                              VoiceLanes& lanes);

    /**
     * The peak of a block that ended in processUntilLanes (idle, or without room), held there
     * until the mixer reaches the voice: while the lanes run, the mixer's ducking still reads the
     * voices it has not reached yet at their last block's peak, as when the voices run one by one.
     */
    void publishPeak() noexcept;

    /** What the calls before processAfterLanes leave taken from their arena for a block of the prepared size. */
    [[nodiscard]] std::size_t getLanesHeldBytes() const noexcept;

    /**
     * The voice's five headline parameters (null where it has fewer), fixed when the voice was
     * built: the humanizer jitters them, the randomiser and the voice presets use them.
     */
    [[nodiscard]] const MainParameters& getMainParameters() const noexcept { return mainParameters; }

    /**
     * Writes a fresh jitter offset, (2u - 1) × amount, into every main parameter; a voice
     * without a humanizer writes nothing. Runs on the audio thread: it only reads the stored list.
     */
    void humanizeParameters (float amount);

    /** Resets trigger, model and chain, then renders silent blocks until the hold time is covered. */
    void resetAndSettle (qlib::core::ArenaAllocatorView arena);

    /**
     * Back to where prepare leaves a voice, at the prepared settings: jitter offsets cleared (the
     * same draws as prepare), queued pulses dropped, model restarted (restartVoice) and chain
     * reset, duck envelope at 0,
     * idle, one silent warm-up block. The next hit sounds as it does in a freshly prepared voice.
     * For a host's reset: allocates nothing; arena must hold a block (the owner's voice arena).
     */
    void restart (qlib::core::ArenaAllocatorView arena);

    /**
     * The first five float parameters registered directly in the voice's group, in registration
     * order, leaving out the effect chain's amount parameters. Nested groups are not entered, so
     * the mixer channel, and with it the reverb send level, never counts. Message thread.
     */
    [[nodiscard]] MainParameters collectMainParameters (const qlib::params::ParamHolder& group) const;

    /** Replaces the trigger with a T built in the voice's own trigger storage. */
    template <typename T, typename... Args>
    T& emplaceTrigger (Args&&... args)
    {
        static_assert (std::is_base_of_v<BaseTrigger, T>, "a voice's trigger is a BaseTrigger");
        static_assert (sizeof (T) <= triggerStorageBytes, "the trigger must fit the voice's trigger storage");
        static_assert (alignof (T) <= alignof (std::max_align_t), "the trigger storage is max_align_t aligned");
        destroyTrigger();
        auto* made = ::new (static_cast<void*> (triggerStorage)) T (std::forward<Args> (args)...);
        trigger = made;
        return *made;
    }

    [[nodiscard]] BaseTrigger& getTrigger() noexcept { return *trigger; }
    [[nodiscard]] const BaseTrigger& getTrigger() const noexcept { return *trigger; }

    //==============================================================================
    std::int32_t velocityMode = 0; // 1: levels follow velocity; 2: every hit at level 1
    float minLevel = 0.0f;
    float maxLevel = 0.0f;
    std::int32_t index = 0;
    bool pitchSnap = false;
    std::atomic<bool> triggered { false };

private:
    alignas (std::max_align_t) std::byte triggerStorage[triggerStorageBytes] {};
    BaseTrigger* trigger = nullptr;

public:
    VoiceEffect* effects = nullptr; // in an arena; null skips every chain call
    DuckEnvelope duck;
    qlib::dsp::BufferView<float> buffer; // the current block's output, mono
    VoiceMixerParams* mixerParams = nullptr; // the voice's mixer channel group
    HumanizeContext* humanize = nullptr;
    std::int32_t activeSamples = 0;
    std::int32_t holdSamples = 0;
    bool active = false;
    /** The last block's peak, for the editor and the mixer's ducking: a value on its own, stored
        relaxed (a plain store; a sequentially consistent one costs a full fence every block). */
    std::atomic<float> peak { 0.0f };
    std::int32_t maxBlockSize = 0;
    std::int32_t lastHitStep = -1;
    /** Whether the voice still sounds for the editor's meters: set by a hit and cleared with
        lastHitStep, once the hold time is over and a block peaks below lastHitLevel. Stored
        relaxed, at most once a block. */
    std::atomic<bool> sounding { false };

protected:
    /** Called once, when the voice is built. */
    void setMainParameters (const MainParameters& parameters) noexcept { mainParameters = parameters; }

private:
    void destroyTrigger() noexcept;
    void resetTriggerVoiceAndChain();
    /**
     * The block up to its effects: trigger, idle refresh or model (left to the caller without
     * renderModel). Returns whether the block goes on.
     */
    bool startBlock (StepReport& report, const juce::MidiBuffer& midi, int numSamples, int barStep, qlib::core::ArenaAllocatorView arena, bool renderModel = true);
    /** The block after its effects: the silence before a waking hit, the level, the output check. */
    void finishBlock (StepReport& report, qlib::core::ArenaAllocatorView arena);
    /** Stores the peak of a block that ends before its model, or holds it for publishPeak while holdingPeak. */
    void setEarlyPeak (float level) noexcept;

    bool holdingPeak = false; // in processUntilLanes: setEarlyPeak holds the peak
    bool peakHeld = false;
    float heldPeak = 0.0f;

    bool settling = false;
    bool wasActiveBeforeBlock = false; // active before this block's trigger ran
    /** The count of parameter changes at the last idleRefresh, none once anything else ran. */
    static constexpr std::uint64_t noIdleRefresh = ~std::uint64_t { 0 };
    std::uint64_t idleRefreshChanges = noIdleRefresh;
    std::int32_t quietSamples = 0; // rendered samples on end in blocks below activeLevel
    std::int32_t quietSamplesToEnd = 480; // quietSeconds at the prepared rate
    MainParameters mainParameters {};
};
} // namespace quenz::dsp
