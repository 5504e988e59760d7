#include "AudioBlock.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <optional>

namespace quenz
{
VoiceBank VoiceBank::of (dsp::DrumVoices& drumVoices)
{
    return VoiceBank {
        drumVoices.voices,
        drumVoices.voiceArena,
        drumVoices.stepMasks,
        drumVoices.sampleRate,
        [&drumVoices] (double sampleRate, int maxBlockSize) { drumVoices.prepare (sampleRate, maxBlockSize); },
        &drumVoices.lanes,
        &drumVoices.lanesArena,
        drumVoices.modelPairs,
    };
}

AudioBlock::AudioBlock (std::atomic<double>& hostTempoToWrite,
                        HumanizeContext& context,
                        MidiSwing& swing,
                        VoiceBank bank,
                        dsp::Mixer& mixerToUse,
                        BlockSettings blockSettings)
    : hostTempo (hostTempoToWrite),
      humanizeContext (context),
      midiSwing (swing),
      voiceBank (std::move (bank)),
      mixer (mixerToUse),
      settings (blockSettings)
{
}

void AudioBlock::prepare (double sampleRate, int maxBlockSize)
{
    humanizeContext.sampleRate = (float) sampleRate;
    humanizeContext.random.setSeed (HumanizeContext::preparationSeed);

    midiSwing.prepare (sampleRate);

    voiceBank.prepare (sampleRate, maxBlockSize);
    voiceBank.sampleRate = sampleRate;
    // Preparing keeps what runs on from hit to hit (the voices' noise): prepared again, as on a
    // restart of the audio, the voices start where a fresh instance has them. The first
    // preparation finds them there already.
    if (voicesPrepared)
        restartVoices();
    voicesPrepared = true;

    mixer.prepare (sampleRate, maxBlockSize);
    preparedBlockSize = std::max (maxBlockSize, 0);
}

void AudioBlock::reset() noexcept
{
    midiSwing.reset();
    restartVoices();
    mixer.reset();
}

void AudioBlock::restartVoices() noexcept
{
    // The humanizer's draws start again as after preparing, and each voice takes the same ones.
    humanizeContext.random.setSeed (HumanizeContext::preparationSeed);
    for (auto* voice : voiceBank.voices)
        voice->restart (voiceBank.voiceArena);
    for (auto& mask : voiceBank.stepMasks)
        std::atomic_ref<std::int32_t> (mask).store (0, std::memory_order_relaxed);
}

namespace
{
    /** The bar step (0 to 15, negative before the song start) on which the block's end falls. */
    int getStepIndex (double ppq, double barStart, int numSamples, double sampleRate, double beatsPerSecond) noexcept
    {
        const auto x = ppq + (double) numSamples / sampleRate * beatsPerSecond - barStart;
        const auto sixteenths = x * 4.0;
        // Also keeps a position the cast could not represent (an unprepared sample rate gives
        // infinity) on step 0.
        if (! (std::abs (sixteenths) < 2147483647.0))
            return 0;
        return (int) sixteenths % AudioBlock::numSteps;
    }
} // namespace

template <typename ForVoice, typename MixVoice>
void AudioBlock::renderVoices (int numSamples, int stepIndex, ForVoice&& forVoice, MixVoice&& mixVoice)
{
    auto* lanes = voiceBank.lanes;
    auto* arena = voiceBank.lanesArena;
    const auto& voices = voiceBank.voices;
    if (lanes == nullptr || arena == nullptr || lanes->getLaneCount() == 1)
    {
        for (std::size_t i = 0; i < voices.size(); ++i)
        {
            dsp::StepReport report;
            voices[i]->process (report, forVoice (i), numSamples, stepIndex, voiceBank.voiceArena, true);
            mixVoice (i, report);
        }
        return;
    }

    // The mixer reads each voice's block, and the level it reports, in the order of the voices,
    // as above: a voice's level only leaves it once the rest of its block is done.
    arena->clear();
    std::array<dsp::StepReport, numVoices> reports {};
    std::array<bool, numVoices> waiting {};
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        // A voice and the next one whose models render side by side go together.
        const auto pair = std::find_if (voiceBank.modelPairs.begin(), voiceBank.modelPairs.end(), [&] (const auto& p) {
            return p.first == voices[i] && i + 1 < voices.size() && p.second == voices[i + 1];
        });
        if (pair != voiceBank.modelPairs.end())
        {
            const auto& firstMidi = forVoice (i);
            const auto& secondMidi = forVoice (i + 1);
            const auto pairWaiting = dsp::DrumVoice::processPairUntilLanes (*pair, reports[i], reports[i + 1], firstMidi, secondMidi, numSamples, stepIndex, *arena, *lanes);
            waiting[i] = pairWaiting.first;
            waiting[++i] = pairWaiting.second;
            continue;
        }
        waiting[i] = voices[i]->processUntilLanes (reports[i], forVoice (i), numSamples, stepIndex, *arena, *lanes);
    }

    lanes->run (*arena);
    const bool anyWaiting = std::find (waiting.begin(), waiting.end(), true) != waiting.end();
    for (int stage = 1; anyWaiting && stage < dsp::VoiceLanes::numStages; ++stage)
    {
        for (std::size_t i = 0; i < voices.size(); ++i)
            if (waiting[i])
                voices[i]->processLaneStage (*arena, *lanes, stage);
        lanes->run (*arena);
    }

    // The rest of each voice runs above every block still waiting, in what is left of the arena.
    const auto spare = arena->getBytesRemaining();
    auto* rest = spare > 64 ? arena->allocateBytes (spare - 64, 64) : nullptr;
    qlib::core::ArenaAllocator restArena { rest, rest != nullptr ? spare - 64 : 0 };
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        if (waiting[i])
            voices[i]->processAfterLanes (reports[i], restArena, *lanes);
        else
            voices[i]->publishPeak();
        mixVoice (i, reports[i]);
    }
}

void AudioBlock::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, juce::AudioPlayHead* playHead)
{
    const auto numSamples = buffer.getNumSamples();

    // A block without samples or channels is no audio: nothing moves on, nothing is triggered.
    if (numSamples <= 0 || buffer.getNumChannels() <= 0)
    {
        midi.clear();
        return;
    }

    // 1.
    buffer.clear();

    // 2. Host tempo and position, and the swing.
    std::optional<juce::AudioPlayHead::PositionInfo> position;
    if (playHead != nullptr)
        if (auto info = playHead->getPosition())
            position = *info;

    const auto tempo = position.has_value() ? position->getBpm() : juce::Optional<double> {};
    const auto beatsPerSecond = tempo.hasValue() ? *tempo * (1.0 / 60.0) : 2.0;
    const auto ppq = position.has_value() ? position->getPpqPosition().orFallback (0.0) : 0.0;
    const auto barStart = position.has_value() ? position->getPpqPositionOfLastBarStart().orFallback (0.0) : 0.0;
    const auto isPlaying = position.has_value() && position->getIsPlaying();

    // Without a play head the voices get the events as the host delivered them.
    const juce::MidiBuffer* blockMidi = &midi;
    if (playHead != nullptr)
    {
        hostTempo.store (tempo.hasValue() ? *tempo : defaultTempo, std::memory_order_relaxed);
        blockMidi = &midiSwing.process (midi, numSamples, beatsPerSecond, ppq, isPlaying);
    }

    // 7.
    if (position.has_value())
        humanizeContext.tempo = tempo.hasValue() ? *tempo : defaultTempo;

    // 8.
    const auto velocityMode = 1 << settings.velocityMode.getIndex();
    const auto minLevel = settings.velocityLowTrigger.getHumanizedValue();

    // 9.
    const auto stepIndex = isPlaying ? getStepIndex (ppq, barStart, numSamples, voiceBank.sampleRate, beatsPerSecond) : 0;

    // 10.
    const auto pitchStates = settings.pitchStates.get();

    // 3.-6., 11., 13.-19. The scratch memory of the voices and the mixer holds a block of the
    // prepared size, so a longer block runs in pieces of at most that size, each through the
    // whole path. The voices get the block's MIDI with the first piece: their triggers keep the
    // notes that lie beyond it and play them at their own samples in the pieces that follow.
    const auto pieceSize = preparedBlockSize > 0 ? preparedBlockSize : numSamples;
    const juce::MidiBuffer noMidi;
    std::array<std::int32_t, numSteps> masks {};
    auto loudestPieceDb = -std::numeric_limits<float>::infinity();
    for (int start = 0; start < numSamples; start += pieceSize)
    {
        const auto pieceLength = std::min (pieceSize, numSamples - start);
        mixer.beginBlock (buffer, pieceLength, start);

        // The masks tell what sounds at the end of the block: those of its last piece.
        masks = {};
        const auto forVoice = [&] (std::size_t i) -> const juce::MidiBuffer& {
            // Stored only when they change: the trigger reads the velocity settings back as wider
            // words than these stores, which stalls while the stores are still in flight.
            auto& voice = *voiceBank.voices[i];
            const auto storeChanged = [] (auto& field, auto value) {
                if (field != value)
                    field = value;
            };
            storeChanged (voice.velocityMode, velocityMode);
            storeChanged (voice.minLevel, minLevel);
            storeChanged (voice.maxLevel, 1.0f);
            voice.pitchSnap = ((pitchStates >> i) & 1u) != 0;
            return start == 0 ? *blockMidi : noMidi;
        };
        const auto mixVoice = [&] (std::size_t i, const dsp::StepReport& report) {
            mixer.processVoice ((int) i, report.sounding);
            if (report.step >= 0 && report.step < numSteps)
                masks[(std::size_t) report.step] |= (std::int32_t) (1u << i);
        };
        renderVoices (pieceLength, stepIndex, forVoice, mixVoice);

        mixer.endBlock (hostTempo.load (std::memory_order_relaxed));
        loudestPieceDb = std::max (loudestPieceDb, mixer.outputLevelDb.load (std::memory_order_relaxed));
    }
    // The meter shows the block's loudest moment, whichever piece held it.
    if (numSamples > pieceSize)
        mixer.outputLevelDb.store (loudestPieceDb, std::memory_order_relaxed);

    // 12. The editor reads the masks at any time.
    for (std::size_t s = 0; s < masks.size(); ++s)
        std::atomic_ref<std::int32_t> (voiceBank.stepMasks[s]).store (masks[s], std::memory_order_relaxed);

    // 20. The plug-in sends no MIDI.
    midi.clear();
}
} // namespace quenz
