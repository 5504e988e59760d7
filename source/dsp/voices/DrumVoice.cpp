#include "DrumVoice.h"

#include <dsp/PeakScan.h>
#include <dsp/common/FlushDenormals.h>
#include <params/ParameterChanges.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace quenz::dsp
{
double snapToSemitone (double frequency) noexcept
{
    if (! (frequency > 0.0 && std::isfinite (frequency)))
        return frequency;

    // nearbyint rounds halves to even in the default rounding mode.
    const auto note = std::nearbyint (12.0 * std::log2 (frequency / 440.0) + 69.0 + 1.5e-8);
    return 440.0 * std::pow (2.0, (note - 69.0) / 12.0);
}

DrumVoice::DrumVoice()
{
    emplaceTrigger<BaseTrigger>();
    duck.voice = this;
}

DrumVoice::~DrumVoice()
{
    if (effects != nullptr)
        effects->~VoiceEffect();
    destroyTrigger();
}

void DrumVoice::destroyTrigger() noexcept
{
    if (trigger == nullptr)
        return;
    trigger->~BaseTrigger();
    trigger = nullptr;
    std::memset (triggerStorage, 0, sizeof (triggerStorage));
}

bool DrumVoice::processTrigger (const qlib::dsp::BufferView<float>& block, int barStep, const juce::MidiBuffer& midi)
{
    const auto hit = trigger->process (block, midi, humanize, VelocitySettings { velocityMode, minLevel, maxLevel }, index, *this);
    active = active || hit;
    if (hit)
    {
        lastHitStep = barStep;
        sounding.store (true, std::memory_order_relaxed);
        triggered.store (true);
    }
    return hit;
}

std::size_t DrumVoice::prepare (double sampleRate, int newMaxBlockSize)
{
    newMaxBlockSize = std::max (newMaxBlockSize, 0);

    // Known before the warm-up block: should that block go bad, settling renders blocks of this size.
    maxBlockSize = newMaxBlockSize;

    idleRefreshChanges = noIdleRefresh;
    humanizeParameters (0.0f);
    trigger->prepare (sampleRate);
    duck.reset (sampleRate);

    const auto voiceBytes = prepareVoice (sampleRate, newMaxBlockSize);
    const auto chainBytes = effects != nullptr ? (std::size_t) effects->prepare (sampleRate, newMaxBlockSize) : std::size_t { 0 };

    holdSamples = (std::int32_t) (sampleRate * holdSeconds);
    quietSamplesToEnd = std::max ((std::int32_t) (sampleRate * quietSeconds), std::int32_t { 1 });
    activeSamples = 0;
    quietSamples = 0;
    active = false;
    triggered.exchange (false);
    peak.exchange (0.0f);

    const auto bytes = qlib::core::scratchBytes<float> ((std::size_t) newMaxBlockSize) + std::max (voiceBytes, chainBytes);

    // One block with the new settings: an idle voice refreshes itself and its chain.
    {
        std::vector<std::byte> warmUpMemory (bytes + 32);
        qlib::core::ArenaAllocator warmUpArena { std::span<std::byte> { warmUpMemory } };
        const juce::MidiBuffer noMidi;
        StepReport report;
        process (report, noMidi, newMaxBlockSize, 0, warmUpArena, true);
    }
    buffer = {}; // it pointed into the warm-up memory

    lastHitStep = -1;
    sounding.store (false, std::memory_order_relaxed);
    activeSamples = 0;
    quietSamples = 0;
    maxBlockSize = newMaxBlockSize;
    return bytes;
}

void DrumVoice::process (StepReport& report, const juce::MidiBuffer& midi, int numSamples, int barStep, qlib::core::ArenaAllocatorView arena, bool runEffects)
{
    const FlushDenormals flushDenormals;
    arena.clear();
    if (! startBlock (report, midi, numSamples, barStep, arena))
        return;
    if (runEffects && effects != nullptr)
    {
        const auto frame = arena.createFrame();
        effects->process (buffer, arena);
    }
    finishBlock (report, arena);
}

bool DrumVoice::processUntilLanes (StepReport& report, const juce::MidiBuffer& midi, int numSamples, int barStep, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes)
{
    const FlushDenormals flushDenormals;
    holdingPeak = true;
    const bool goesOn = startBlock (report, midi, numSamples, barStep, arena);
    holdingPeak = false;
    if (! goesOn)
        return false;
    if (effects != nullptr)
        effects->processLaneStage (buffer, arena, lanes, 0);
    return true;
}

void DrumVoice::processLaneStage (qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes, int stage)
{
    const FlushDenormals flushDenormals;
    if (effects != nullptr)
        effects->processLaneStage (buffer, arena, lanes, stage);
}

void DrumVoice::processAfterLanes (StepReport& report, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes)
{
    const FlushDenormals flushDenormals;
    if (effects != nullptr)
    {
        const auto frame = arena.createFrame();
        effects->processLaneStage (buffer, arena, lanes, VoiceLanes::numStages);
    }
    finishBlock (report, arena);
}

DrumVoice::PairWaiting DrumVoice::processPairUntilLanes (const ModelPair& pair,
                                                         StepReport& firstReport,
                                                         StepReport& secondReport,
                                                         const juce::MidiBuffer& firstMidi,
                                                         const juce::MidiBuffer& secondMidi,
                                                         int numSamples,
                                                         int barStep,
                                                         qlib::core::ArenaAllocatorView arena,
                                                         VoiceLanes& lanes)
{
    const FlushDenormals flushDenormals;
    auto& first = *pair.first;
    auto& second = *pair.second;
    // The triggers only touch their own voice and the humanizer, whose draws keep their order.
    first.holdingPeak = second.holdingPeak = true;
    const PairWaiting waiting { first.startBlock (firstReport, firstMidi, numSamples, barStep, arena, false),
                                second.startBlock (secondReport, secondMidi, numSamples, barStep, arena, false) };
    first.holdingPeak = second.holdingPeak = false;
    {
        const auto frame = arena.createFrame();
        if (waiting.first && waiting.second)
            pair.render (first, first.buffer, second, second.buffer, arena);
        else if (waiting.first)
            first.processVoice (first.buffer, arena);
        else if (waiting.second)
            second.processVoice (second.buffer, arena);
    }
    if (waiting.first && first.effects != nullptr)
        first.effects->processLaneStage (first.buffer, arena, lanes, 0);
    if (waiting.second && second.effects != nullptr)
        second.effects->processLaneStage (second.buffer, arena, lanes, 0);
    return waiting;
}

void DrumVoice::setEarlyPeak (float level) noexcept
{
    if (holdingPeak)
    {
        heldPeak = level;
        peakHeld = true;
        return;
    }
    peak.store (level, std::memory_order_relaxed);
}

void DrumVoice::publishPeak() noexcept
{
    if (! peakHeld)
        return;
    peakHeld = false;
    peak.store (heldPeak, std::memory_order_relaxed);
}

std::size_t DrumVoice::getLanesHeldBytes() const noexcept
{
    // The block itself, and what the chain keeps of it until its lanes have run.
    return qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize) + (effects != nullptr ? (std::size_t) effects->getLanesHeldBytes() : std::size_t { 0 });
}

bool DrumVoice::startBlock (StepReport& report, const juce::MidiBuffer& midi, int numSamples, int barStep, qlib::core::ArenaAllocatorView arena, bool renderModel)
{
    // No samples, no time: the voice, its trigger (and a pad hit waiting there) stay as they are.
    if (numSamples <= 0)
    {
        buffer = {};
        report = active ? StepReport { lastHitStep, true } : StepReport { -1, false };
        return false;
    }

    // The scratch memory holds a block of the prepared size, so a longer block is cut to it; the
    // caller renders the rest in further calls. The trigger has queued every note of the MIDI
    // handed over here, those beyond this call included, and plays them at their own samples.
    if (maxBlockSize > 0)
        numSamples = std::min (numSamples, (int) maxBlockSize);

    auto* samples = arena.allocate<float> ((std::size_t) numSamples, qlib::core::scratchAlignment);
    if (samples == nullptr)
    {
        // The owner sizes the arena from prepare(); a block that does not fit renders nothing.
        buffer = {};
        setEarlyPeak (0.0f);
        report = StepReport { -1, false };
        return false;
    }
    buffer = qlib::dsp::BufferView<float> { samples, numSamples };
    buffer.clear();

    wasActiveBeforeBlock = active;
    processTrigger (buffer, barStep, midi);

    if (! active)
    {
        // Taken before the refresh reads the parameters: a change stored meanwhile shows as a
        // newer count in the next block.
        const auto changes = qlib::params::ParameterChanges::count();
        if (changes != idleRefreshChanges || ! idleRefreshIsTimeless())
        {
            const auto frame = arena.createFrame();
            idleRefresh (numSamples, arena);
        }
        idleRefreshChanges = changes;
        if (effects != nullptr)
        {
            effects->idleRefresh();
            if (activeSamples > 0) // turned idle in the previous block
                effects->reset();
        }
        activeSamples = 0;
        quietSamples = 0;
        setEarlyPeak (0.0f);
        report = StepReport { -1, false };
        return false;
    }

    idleRefreshChanges = noIdleRefresh;
    if (renderModel)
    {
        const auto frame = arena.createFrame();
        processVoice (buffer, arena);
    }
    return true;
}

void DrumVoice::finishBlock (StepReport& report, qlib::core::ArenaAllocatorView arena)
{
    auto* samples = buffer.getWritePointer (0);
    const auto numSamples = buffer.getNumSamples();

    // A voice woken by a hit in this block sounds from the hit's sample: before it the voice was
    // idle, and an idle voice is silent. The model and its chain run over the whole block, as
    // every block (a chain's block-long steps then do not depend on where the hit fell), but
    // circuits and effects start from rest near, not at, zero, and that rest must not leak into
    // the samples before the note.
    if (const auto hitOffset = getTrigger().earliestPulseOffset; ! wasActiveBeforeBlock && hitOffset > 0)
        std::fill_n (samples, std::min (hitOffset, numSamples), 0.0f);

    // Only the comparisons with holdSamples matter, so a voice retriggered for hours saturates
    // here instead of overflowing.
    activeSamples = (std::int32_t) std::min<std::int64_t> ((std::int64_t) activeSamples + numSamples,
                                                           std::numeric_limits<std::int32_t>::max());

    // The level and the output check come from one pass over the block.
    const auto scan = qlib::dsp::scanPeak (buffer);
    const auto level = scan.magnitude;
    // Quiet means quiet for a stretch of time on end, not one quiet block: in the small blocks
    // some hosts hand over, a block near a slow zero crossing of a ringing tail would otherwise
    // end the voice while the rest of its tail still sounds (a cowbell in blocks of one lost its
    // ring at -55 dB of its peak, where blocks of 4096 rang on).
    quietSamples = level >= activeLevel ? 0 : (std::int32_t) std::min<std::int64_t> ((std::int64_t) quietSamples + numSamples, quietSamplesToEnd);
    if (quietSamples >= quietSamplesToEnd && activeSamples >= holdSamples)
    {
        active = false;
        quietSamples = 0;
        softReset();
    }
    if (level < lastHitLevel && activeSamples >= holdSamples)
    {
        lastHitStep = -1;
        sounding.store (false, std::memory_order_relaxed);
    }
    peak.store (level, std::memory_order_relaxed);

    if (scan.nonFinite || level >= badSampleMagnitude)
    {
        const auto badBlock = buffer;
        if (settling)
        {
            // A bad block while settling: reset once more and let the settling loop go on,
            // rather than settling inside the settling.
            resetTriggerVoiceAndChain();
        }
        else
        {
            resetAndSettle (arena);
        }

        // The settle blocks reused this block's memory: what leaves this call is this block,
        // of its own length, cleared, and nothing sounding in it.
        buffer = badBlock;
        buffer.clear();
        peak.store (0.0f, std::memory_order_relaxed);
    }

    report = StepReport { lastHitStep, true };
}

void DrumVoice::resetTriggerVoiceAndChain()
{
    idleRefreshChanges = noIdleRefresh;
    trigger->reset();
    reset();
    if (effects != nullptr)
        effects->reset();
}

void DrumVoice::resetAndSettle (qlib::core::ArenaAllocatorView arena)
{
    resetTriggerVoiceAndChain();
    activeSamples = 0;
    quietSamples = 0;
    active = true;
    lastHitStep = -1;
    sounding.store (false, std::memory_order_relaxed);
    peak.store (0.0f, std::memory_order_relaxed);

    if (! settling && maxBlockSize > 0)
    {
        struct SettlingScope
        {
            bool& flag;
            explicit SettlingScope (bool& f)
                : flag (f)
            {
                flag = true;
            }
            ~SettlingScope() { flag = false; }
        } scope { settling };

        const juce::MidiBuffer noMidi;
        for (std::int64_t rendered = 0; rendered < holdSamples; rendered += maxBlockSize)
        {
            StepReport report;
            process (report, noMidi, maxBlockSize, 0, arena, true);
        }
    }

    active = false;
    activeSamples = 0;
    quietSamples = 0;
}

void DrumVoice::restart (qlib::core::ArenaAllocatorView arena)
{
    idleRefreshChanges = noIdleRefresh;
    humanizeParameters (0.0f);
    trigger->reset();
    restartVoice();
    if (effects != nullptr)
        effects->reset();
    duck.reset (duck.sampleRate);

    activeSamples = 0;
    quietSamples = 0;
    active = false;
    triggered.exchange (false);
    peak.exchange (0.0f);

    // The warm-up block prepare runs: an idle voice refreshes itself and its chain.
    {
        const juce::MidiBuffer noMidi;
        StepReport report;
        process (report, noMidi, maxBlockSize, 0, arena, true);
    }
    buffer = {};

    lastHitStep = -1;
    sounding.store (false, std::memory_order_relaxed);
    activeSamples = 0;
    quietSamples = 0;
}

void DrumVoice::humanizeParameters (float amount)
{
    // A voice without a humanizer (a copy the editor renders) leaves the offsets to the voice
    // that has one: they live in the parameters, which the copy shares with the audio thread.
    if (humanize == nullptr)
        return;
    for (auto* parameter : mainParameters)
        if (parameter != nullptr)
            parameter->humanizeOffset = (2.0f * humanize->nextUnitFloat() - 1.0f) * amount;
}

MainParameters DrumVoice::collectMainParameters (const qlib::params::ParamHolder& group) const
{
    MainParameters result {};
    std::size_t count = 0;
    const auto amounts = effects != nullptr ? effects->getAmountParameters() : AmountParameters {};

    group.doForOwnParameters ([&] (auto& parameter, std::size_t) {
        using Parameter = std::remove_cvref_t<decltype (parameter)>;
        if constexpr (std::is_base_of_v<qlib::params::FloatParameter, Parameter>)
        {
            if (count >= result.size())
                return;
            auto* candidate = dynamic_cast<FloatParameterBase*> (&parameter);
            if (candidate == nullptr || std::find (amounts.begin(), amounts.end(), candidate) != amounts.end())
                return;
            result[count++] = candidate;
        }
    });
    return result;
}
} // namespace quenz::dsp
