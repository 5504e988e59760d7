#include "Mixer.h"

#include <state/ExtraState.h>

#include <dsp/common/FastMath.h>
#include <params/ParameterChanges.h>
#include <plugin/Logger.h>
#include <state/PluginState.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

namespace quenz::dsp
{
namespace
{
    /** The exponent that shapes the duck gain control (the float nearest 1.16). */
    constexpr float duckShapeExponent = std::bit_cast<float> (0x3F947AE1u);
    constexpr float duckDepthScale = 10.0f;

    /** Multiplies channel 0 of block by a smoother's last block: its ramp while it moves, else its value. */
    void applyGain (float* samples, int numSamples, const qlib::dsp::SmoothedBufferValue<float>& gain) noexcept
    {
        const auto* ramp = gain.getSmoothedBuffer();
        if (gain.isSmoothing() && ramp != nullptr)
            juce::FloatVectorOperations::multiply (samples, ramp, numSamples);
        else if (gain.getCurrentValue() != 1.0f) // x × 1 is x, every x
            juce::FloatVectorOperations::multiply (samples, gain.getCurrentValue(), numSamples);
    }

    /** What one pass over a channel finds. */
    struct ChannelScan
    {
        bool unsafe = false; // a sample not finite or of magnitude 100 or more
        bool silent = true; // every sample is +0 or -0
    };

    /**
     * Reads a channel once, on the bits of its magnitudes: magnitudes order as their bit patterns
     * do and every NaN sorts above infinity, so a sample is unsafe exactly when its magnitude's
     * bits reach those of the limit, and silent when they are all zero. Both are ORed up without a
     * branch or a dependence between samples longer than an OR, and the compiler vectorises it.
     */
    ChannelScan scanChannel (const float* samples, int numSamples, float limit) noexcept
    {
        const auto limitBits = std::bit_cast<std::int32_t> (limit);
        std::int32_t anyBits = 0;
        std::int32_t unsafe = 0;
        for (int n = 0; n < numSamples; ++n)
        {
            const auto bits = std::bit_cast<std::int32_t> (samples[n]) & 0x7FFFFFFF;
            anyBits |= bits;
            unsafe |= (std::int32_t) (bits >= limitBits);
        }
        return { unsafe != 0, anyBits == 0 };
    }

    /** One step of the meter's peak follower: towards |sample| with the attack coefficient when rising, else the release one. */
    float followPeak (float previous, float sample, float attack, float release) noexcept
    {
        const auto x = std::abs (sample);
        return previous + (x - previous) * (x > previous ? attack : release);
    }

    /** destination = source × a smoother's last block. */
    void copyWithGain (float* destination, const float* source, int numSamples, const qlib::dsp::SmoothedBufferValue<float>& gain) noexcept
    {
        const auto* ramp = gain.getSmoothedBuffer();
        if (gain.isSmoothing() && ramp != nullptr)
            juce::FloatVectorOperations::multiply (destination, source, ramp, numSamples);
        else
            juce::FloatVectorOperations::copyWithMultiply (destination, source, gain.getCurrentValue(), numSamples);
    }
} // namespace

template <std::size_t... I>
std::array<Mixer::AuxChain, sizeof...(I)> Mixer::makeAuxChains (qlib::core::ArenaAllocator& arena, MixerParams& mixerParams, std::index_sequence<I...>)
{
    // Built in bus order, each limiter before its clipper; the braces fix the order.
    const auto make = [&] (std::size_t) { return AuxChain { arena, *mixerParams.auxLimiterParams, *mixerParams.auxClipperParams }; };
    return { { make (I)... } };
}

template <std::size_t... I>
std::array<VoiceSend, sizeof...(I)> Mixer::makeVoiceSends (const std::array<DrumVoice*, numVoices>& voiceList,
                                                           MixerParams& mixerParams,
                                                           SendEffectsRack& rack,
                                                           std::index_sequence<I...>)
{
    const auto make = [&] (std::size_t i) {
        const auto* channel = voiceList[i]->mixerParams;
        return VoiceSend { channel != nullptr ? &channel->send : nullptr, mixerParams.sendEffects, rack };
    };
    return { { make (I)... } };
}

Mixer::Mixer (const juce::AudioProcessor& processorToUse,
              MixerParams& mixerParams,
              const std::array<DrumVoice*, numVoices>& voiceList,
              qlib::state::ParameterListeners* listeners,
              const std::atomic<bool>& editorOpenFlag)
    : params (mixerParams),
      mainChain { objectArena, mixerParams.masterEffects.filter, mixerParams.masterEffects.limiter, mixerParams.masterEffects.clipper },
      auxChains (makeAuxChains (objectArena, mixerParams, std::make_index_sequence<numAuxBuses> {})),
      processor (processorToUse),
      voices (voiceList),
      sendRack (mixerParams.sendEffects, objectArena),
      voiceSends (makeVoiceSends (voiceList, mixerParams, sendRack, std::make_index_sequence<numVoices> {})),
      editorOpen (editorOpenFlag)
{
    for (std::size_t i = 0; i < numVoices; ++i)
    {
        channelGains[i].setRampLength (channelGainRampSeconds);
        channelGains[i].mappingFunction = [this, i] (float valueDb) { return channelGainMapping ((int) i, valueDb); };
        panSmoothers[i].left.setRampLength (panRampSeconds);
        panSmoothers[i].right.setRampLength (panRampSeconds);
    }

    if (listeners != nullptr)
        connections += listeners->addParameterListener (*params.duckRelease,
                                                        qlib::state::ParameterListenerThread::AudioThread,
                                                        [this] { updateDuckReleaseTimes(); })
                           .release();

    masterGain.setRampLength (masterGainRampSeconds);
    masterGain.mappingFunction = [this] (float valueDb) { return masterGainMapping (valueDb); };

    qlib::plugin::log ("Mixer Allocator: used {} out of {} bytes", objectArena.getBytesUsed(), objectArena.getTotalNumBytes());
}

Mixer::Mixer (const juce::AudioProcessor& processorToUse,
              MixerParams& mixerParams,
              const DrumVoices& drumVoices,
              qlib::state::PluginState& state,
              const state::ExtraState& extraState)
    : Mixer (processorToUse, mixerParams, drumVoices.voices, state.getParameterListeners(), extraState.editor_open)
{
}

Mixer::~Mixer() = default;

//==============================================================================
const VoiceMixerParams* Mixer::channelOf (int voiceIndex) const noexcept
{
    return voices[(std::size_t) voiceIndex]->mixerParams;
}

const VoiceDuckParams* Mixer::duckGroupOf (int voiceIndex) const noexcept
{
    const auto& voice = *voices[(std::size_t) voiceIndex];
    if (voice.duck.duckParams != nullptr)
        return voice.duck.duckParams;
    return voice.mixerParams != nullptr ? &voice.mixerParams->duck : nullptr;
}

const Mixer::ChannelReading& Mixer::readChannel (int voiceIndex) noexcept
{
    // Taken before the parameters are read: a change stored meanwhile shows as a newer count.
    const auto changes = qlib::params::ParameterChanges::count();
    auto& reading = channelReadings[(std::size_t) voiceIndex];
    if (reading.changes == changes)
        return reading;

    constexpr auto sqrtTwo = std::bit_cast<float> (0x3FB504F3u);
    const auto* channel = channelOf (voiceIndex);
    const auto* duck = duckGroupOf (voiceIndex);

    reading.changes = changes;
    reading.gainDb = channel != nullptr ? channel->gain->getHumanizedValue() : 0.0f;
    reading.minusInfinityDb = channel != nullptr ? channel->gain->minusInfinityDb : VoiceMixerParams::gainMinDb;
    reading.gain = reading.gainDb > reading.minusInfinityDb ? fastDecibelsToGain (reading.gainDb) : 0.0f;

    const auto pan = channel != nullptr ? channel->pan->getHumanizedValue() : 0.0f;
    const auto q = (pan + 1.0f) * 0.5f;
    reading.leftGain = std::sqrt (1.0f - q) * sqrtTwo;
    reading.rightGain = std::sqrt (q) * sqrtTwo;

    reading.muted = channel != nullptr && channel->mute->get();
    reading.bus = channel != nullptr ? channel->bus->getIndex() : 0;

    reading.duckSources = 0;
    if (duck != nullptr)
    {
        for (std::size_t j = 0; j < numVoices; ++j)
        {
            const auto* source = duck->sources[j].get();
            if (voices[j] != voices[(std::size_t) voiceIndex] && source != nullptr && source->get())
                reading.duckSources |= 1u << j;
        }
    }
    const auto duckAmount = duck != nullptr ? duck->duckGain->getHumanizedValue() : 0.0f;
    reading.duckShape = duckAmount != 0.0f ? std::pow (duckAmount, duckShapeExponent) : 0.0f; // most voices duck under nothing
    return reading;
}

float Mixer::readGainDb (int voiceIndex) noexcept
{
    return readChannel (voiceIndex).gainDb;
}

float Mixer::readMasterGainDb() const noexcept
{
    return params.masterGain->getHumanizedValue();
}

void Mixer::updateSoloStates() noexcept
{
    const auto changes = qlib::params::ParameterChanges::count();
    if (changes == soloChanges)
        return;
    soloChanges = changes;

    anySolo = false;
    for (std::size_t i = 0; i < numVoices; ++i)
    {
        const auto* channel = channelOf ((int) i);
        soloed[i] = channel != nullptr && channel->solo->get();
        anySolo = anySolo || soloed[i];
    }
}

void Mixer::updatePanTargets (int voiceIndex) noexcept
{
    const auto& reading = readChannel (voiceIndex);
    auto& smoothers = panSmoothers[(std::size_t) voiceIndex];
    smoothers.leftGain = reading.leftGain;
    smoothers.rightGain = reading.rightGain;
}

//==============================================================================
float Mixer::channelGainMapping (int voiceIndex, float valueDb) noexcept
{
    const auto i = (std::size_t) voiceIndex;
    auto& voice = *voices[i];
    const auto& reading = readChannel (voiceIndex);

    // 1. The loudest source this voice ducks under; voices earlier in the order show this
    //    block's peak, later ones the last block's.
    auto level = 0.0f;
    for (auto sources = reading.duckSources; sources != 0; sources &= sources - 1)
        level = std::max (level, voices[(std::size_t) std::countr_zero (sources)]->peak.load (std::memory_order_relaxed));
    const auto d = std::min (level, 1.0f);

    // 2. Instant rise, linear fall over the duck release time, advanced by one block.
    auto& envelope = voice.duck.ramp;
    if (d > envelope.getCurrentValue())
    {
        envelope.setCurrentAndTargetValue (d);
    }
    else
    {
        envelope.setTargetValue (d);
        envelope.skip (blockSize);
    }
    const auto env = envelope.getCurrentValue();

    // 5. Mute and solo; the envelope above moves on all the same.
    if (! soloed[i] && (anySolo || reading.muted))
        return 0.0f;

    // 6. The fader's own value is the one its reading holds the gain of.
    const auto gain = std::bit_cast<std::uint32_t> (valueDb) == std::bit_cast<std::uint32_t> (reading.gainDb)
                          ? reading.gain
                          : (valueDb > reading.minusInfinityDb ? fastDecibelsToGain (valueDb) : 0.0f);

    // 3.-4., 7.-8. The duck gain control's shape and the depth of the envelope in dB. Without
    //    ducking the shape is 0, so duckDb is ±0 and its gain exactly 1.
    const auto shape = reading.duckShape;
    if (shape == 0.0f)
        return gain;
    const auto headroom = 1.0f - env;
    const auto depth = headroom > 0.0f ? std::max (fastGainToDecibels (headroom), duckFloorDb) : duckFloorDb;
    const auto duckDb = shape * duckDepthScale * depth;
    const auto duckGain = duckDb > duckFloorDb ? fastDecibelsToGain (duckDb) : 0.0f;
    return gain * duckGain;
}

float Mixer::masterGainMapping (float valueDb) const noexcept
{
    if (params.bypass->get())
        return 0.0f;
    return valueDb > params.masterGain->minusInfinityDb ? fastDecibelsToGain (valueDb) : 0.0f;
}

void Mixer::updateDuckReleaseTimes() noexcept
{
    const auto seconds = (double) params.duckRelease->getHumanizedValue() * 0.001;
    for (auto* voice : voices)
        voice->duck.ramp.reset ((int) std::floor (voice->duck.sampleRate * seconds));
}

//==============================================================================
void Mixer::prepare (double sampleRate, int maxBlockSize)
{
    maxBlockSize = std::max (maxBlockSize, 0);

    std::size_t sendBytes = 0;
    for (auto& send : voiceSends)
        sendBytes = std::max (sendBytes, (std::size_t) send.prepare (sampleRate, maxBlockSize));
    sendRack.getReverb().prepare (sampleRate, maxBlockSize);

    for (std::size_t i = 0; i < numVoices; ++i)
        channelGains[i].prepare (sampleRate, maxBlockSize, false);

    for (auto& pan : panSmoothers)
    {
        pan.left.setRampLength (panRampSeconds);
        pan.left.prepare (sampleRate, maxBlockSize, true);
        pan.right.setRampLength (panRampSeconds);
        pan.right.prepare (sampleRate, maxBlockSize, true);
    }

    masterGain.prepare (sampleRate, maxBlockSize, false);

    auto chainBytes = (std::size_t) mainChain.prepare (sampleRate, maxBlockSize);
    for (auto& chain : auxChains)
        chainBytes = std::max (chainBytes, (std::size_t) chain.prepare (sampleRate, maxBlockSize));

    const auto fs = (float) sampleRate;
    const auto attack = std::exp (-1.0f / (fs * 0.001f));
    const auto release = std::exp (-1.0f / (fs * 20.0f * 0.001f));
    meterAttack = { attack, 1.0f - attack };
    meterRelease = { release, 1.0f - release };

    // A voice's step holds its stereo block while the pan ramps or its send take theirs.
    const auto n = (std::size_t) maxBlockSize;
    const auto ramp = qlib::core::scratchBytes<float> (n);
    const auto voiceStepBytes = 2 * ramp + std::max (ramp, sendBytes);
    dspArena.reset (std::max ({ chainBytes, 20 * n, voiceStepBytes }) + 16 * n + 128);
    qlib::plugin::log ("Mixer DSP arena allocated: {}", dspArena.getTotalNumBytes());

    reset();
    outputLevelDb.store (unpreparedMeterDb);
}

void Mixer::reset() noexcept
{
    // No block: snapping the channel gains below must not move the duck envelopes.
    blockSize = 0;

    for (auto& send : voiceSends)
        send.reset();
    sendRack.getReverb().reset();

    updateDuckReleaseTimes();
    updateSoloStates();

    for (std::size_t i = 0; i < numVoices; ++i)
        channelGains[i].reset (channelGainMapping ((int) i, readGainDb ((int) i)));

    for (std::size_t i = 0; i < numVoices; ++i)
    {
        updatePanTargets ((int) i);
        // Start on the pan law's gains: from a smoother's initial 0 a voice hit in the first
        // block after loading would fade in over the pan ramp.
        panSmoothers[i].left.reset (panSmoothers[i].leftGain);
        panSmoothers[i].right.reset (panSmoothers[i].rightGain);
    }

    masterGain.reset (masterGainMapping (readMasterGainDb()));

    mainChain.reset();
    for (auto& chain : auxChains)
        chain.reset();

    meterEnvelope = {};
    outputLevelDb.store (meterFloorDb);
}

//==============================================================================
void Mixer::beginBlock (juce::AudioBuffer<float>& buffer, int numSamples, int startSample) noexcept
{
    output = &buffer;
    blockSize = std::max (numSamples, 0);
    dspArena.clear();

    // The reverb's input for this block, held until its return.
    auto& reverb = sendRack.getReverb();
    // The views below are built where they live (std::construct_at): assigning a temporary view
    // makes the compiler write it in pieces and read it back whole, which stalls every copy.
    auto* left = dspArena.allocate<float> ((std::size_t) blockSize, 16);
    auto* right = dspArena.allocate<float> ((std::size_t) blockSize, 16);
    if (left != nullptr && right != nullptr)
    {
        float* const channels[] { left, right };
        std::construct_at (&reverb.inputBus, channels, 2, blockSize);
        reverb.inputBus.clear();
    }
    else
    {
        std::construct_at (&reverb.inputBus);
    }
    reverb.active = false;

    busCount = std::min (processor.getBusCount (false), maxNumBuses);
    // Each bus's channels follow those of the buses before it, a disabled bus having none; a
    // buffer with fewer channels than the layout is cut to what it has.
    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int b = 0, offset = 0; b < maxNumBuses; ++b)
    {
        const auto busChannels = b < busCount ? processor.getChannelCountOfBus (false, b) : 0;
        const auto numChannels = std::clamp (std::min (busChannels, buffer.getNumChannels() - offset), 0, qlib::dsp::BufferView<float>::maxNumChannels);
        if (numChannels > 0)
            std::construct_at (&busViews[(std::size_t) b], channels + offset, numChannels, blockSize, std::max (startSample, 0));
        else
            std::construct_at (&busViews[(std::size_t) b]);
        offset += busChannels;
    }

    updateSoloStates();
    voicesPerBus.fill (0);
}

void Mixer::processVoice (int voiceIndex, bool active) noexcept
{
    const auto i = (std::size_t) voiceIndex;
    const auto& block = voices[i]->buffer;

    // An idle voice's block is silent and goes nowhere: its trim would change nothing.
    if (active)
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            juce::FloatVectorOperations::multiply (block.getWritePointer (ch), voiceTable[i].trimGain, block.getNumSamples());

    updatePanTargets (voiceIndex);
    auto& pan = panSmoothers[i];

    // A voice without this block's samples (its arena could not hold a longer block than
    // prepared) is handled like an idle one.
    const auto hasBlock = block.getNumChannels() > 0 && block.getNumSamples() == blockSize;
    if (! active || ! hasBlock)
    {
        channelGains[i].reset (channelGainMapping (voiceIndex, readGainDb (voiceIndex)));
        pan.left.reset (pan.leftGain);
        pan.right.reset (pan.rightGain);
        voiceSends[i].snapLevel();
        return;
    }

    const auto startLevel = dspArena.getBytesUsed();
    auto* mono = block.getWritePointer (0);

    channelGains[i].process (readGainDb (voiceIndex), blockSize, dspArena);
    applyGain (mono, blockSize, channelGains[i]);
    dspArena.rewindTo (startLevel);

    auto* left = dspArena.allocate<float> ((std::size_t) blockSize, 16);
    auto* right = dspArena.allocate<float> ((std::size_t) blockSize, 16);
    if (left == nullptr || right == nullptr)
    {
        dspArena.rewindTo (startLevel);
        return;
    }
    float* const channels[] { left, right };
    const qlib::dsp::BufferView<float> stereo { channels, 2, blockSize };
    const auto stereoLevel = dspArena.getBytesUsed();

    pan.left.process (pan.leftGain, blockSize, dspArena);
    copyWithGain (left, mono, blockSize, pan.left);
    dspArena.rewindTo (stereoLevel);
    pan.right.process (pan.rightGain, blockSize, dspArena);
    copyWithGain (right, mono, blockSize, pan.right);
    dspArena.rewindTo (stereoLevel);

    voiceSends[i].process (dspArena, stereo);
    dspArena.rewindTo (stereoLevel);

    // Routing beyond the buses that exist falls back to the main bus; a bus the host disabled
    // exists but has no channels, so the voice is not heard.
    auto bus = readChannel (voiceIndex).bus;
    if (bus < 0 || bus >= busCount)
        bus = 0;
    ++voicesPerBus[(std::size_t) bus];

    const auto& busView = busViews[(std::size_t) bus];
    for (int ch = 0; ch < std::min (busView.getNumChannels(), 2); ++ch)
        juce::FloatVectorOperations::add (busView.getWritePointer (ch), channels[ch], blockSize);

    dspArena.rewindTo (startLevel);
}

bool Mixer::endBlock (double tempo) noexcept
{
    const auto& mainBus = busViews[0];

    // Reverb return, every block, fed or not.
    auto& reverb = sendRack.getReverb();
    reverb.process (reverb.inputBus, tempo);
    for (int ch = 0; ch < std::min (mainBus.getNumChannels(), reverb.inputBus.getNumChannels()); ++ch)
        juce::FloatVectorOperations::add (mainBus.getWritePointer (ch), reverb.inputBus.getReadPointer (ch), blockSize);

    {
        const auto frame = dspArena.createFrame();
        mainChain.process (mainBus, dspArena);
    }

    for (int b = 1; b < busCount; ++b)
    {
        auto& chain = auxChains[(std::size_t) (b - 1)];
        if (voicesPerBus[(std::size_t) b] == 0)
        {
            chain.reset();
            continue;
        }
        const auto frame = dspArena.createFrame();
        chain.process (busViews[(std::size_t) b], dspArena);
    }

    {
        const auto frame = dspArena.createFrame();
        masterGain.process (readMasterGainDb(), blockSize, dspArena);
        for (int ch = 0; ch < mainBus.getNumChannels(); ++ch)
            applyGain (mainBus.getWritePointer (ch), blockSize, masterGain);
    }

    dspArena.clear();

    // The safety test, and which main bus channels are silent, in one pass over what this block
    // wrote. A block that fails the test is silenced and the meter starts again from silence, so
    // it needs no update.
    const auto scan = scanWrittenChannels();
    if (scan.unsafe)
    {
        output->clear();
        recoverFromUnsafeBlock();
        return false;
    }

    if (editorOpen.load())
    {
        updateMeter (mainBus, scan.mainBusSilent);
    }
    else
    {
        outputLevelDb.store (meterFloorDb);
        meterEnvelope = {};
    }
    return true;
}

Mixer::BlockScan Mixer::scanWrittenChannels() const noexcept
{
    // The block started cleared, and only the main bus and the buses voices were added to have
    // been written since: every other channel still holds zeros.
    BlockScan scan;
    for (int b = 0; b < busCount; ++b)
    {
        if (b > 0 && voicesPerBus[(std::size_t) b] == 0)
            continue;
        const auto& bus = busViews[(std::size_t) b];
        for (int ch = 0; ch < bus.getNumChannels(); ++ch)
        {
            const auto channel = scanChannel (bus.getReadPointer (ch), blockSize, unsafeMagnitude);
            scan.unsafe = scan.unsafe || channel.unsafe;
            if (b == 0 && ch < (int) scan.mainBusSilent.size())
                scan.mainBusSilent[(std::size_t) ch] = channel.silent;
        }
    }
    return scan;
}

void Mixer::updateMeter (const qlib::dsp::BufferView<float>& mainBus, const std::array<bool, 2>& silentChannels) noexcept
{
    const auto attack = meterAttack[1];
    const auto release = meterRelease[1];
    auto peak = 0.0f;

    // Over a silent channel the follower only falls, and once a step leaves it where it was (at 0,
    // or where the fall per sample is too small to show in a float) it stays there for the rest
    // of the block: its largest value is the first, and the loop can stop.
    const auto followSilence = [&] (std::size_t ch) {
        auto y = meterEnvelope[ch];
        auto largest = 0.0f;
        for (int n = 0; n < blockSize; ++n)
        {
            const auto next = followPeak (y, 0.0f, attack, release);
            largest = std::max (largest, next);
            if (next == y)
                break;
            y = next;
        }
        meterEnvelope[ch] = y;
        peak = std::max (peak, largest);
    };

    std::array<std::size_t, 2> sounding {};
    std::size_t numSounding = 0;
    for (std::size_t ch = 0; ch < std::min ((std::size_t) mainBus.getNumChannels(), meterEnvelope.size()); ++ch)
    {
        if (silentChannels[ch])
            followSilence (ch);
        else
            sounding[numSounding++] = ch;
    }

    if (numSounding == 2)
    {
        // Each follower is a chain of dependent steps; two side by side run in the time of one.
        const auto* left = mainBus.getReadPointer (0);
        const auto* right = mainBus.getReadPointer (1);
        auto l = meterEnvelope[0], r = meterEnvelope[1];
        auto peakLeft = 0.0f, peakRight = 0.0f;
        for (int n = 0; n < blockSize; ++n)
        {
            l = followPeak (l, left[n], attack, release);
            r = followPeak (r, right[n], attack, release);
            peakLeft = std::max (peakLeft, l);
            peakRight = std::max (peakRight, r);
        }
        meterEnvelope = { l, r };
        peak = std::max ({ peak, peakLeft, peakRight });
    }
    else if (numSounding == 1)
    {
        const auto ch = sounding[0];
        const auto* samples = mainBus.getReadPointer ((int) ch);
        auto y = meterEnvelope[ch];
        for (int n = 0; n < blockSize; ++n)
        {
            y = followPeak (y, samples[n], attack, release);
            peak = std::max (peak, y);
        }
        meterEnvelope[ch] = y;
    }

    peak = std::min (peak, 1.0f);
    const auto decibels = peak > 0.0f ? std::max (fastGainToDecibels (peak), meterFloorDb) : meterFloorDb;
    outputLevelDb.store (decibels);
}

void Mixer::recoverFromUnsafeBlock() noexcept
{
    // Whatever blew up may have reached any state that feeds back into later blocks: the
    // master effects, the reverb (whose delay lines would return it block after block), the
    // auxiliary chains and the meter's peak followers. All start again from silence, so one bad
    // block is all that is lost.
    mainChain.reset();
    sendRack.getReverb().reset();
    for (auto& chain : auxChains)
        chain.reset();
    meterEnvelope = {};
    outputLevelDb.store (meterFloorDb);
}
} // namespace quenz::dsp
