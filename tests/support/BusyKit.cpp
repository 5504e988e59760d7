#include "BusyKit.h"

#include "processor/AudioPathRig.h"

#include <processor/PluginFactory.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quenz::test
{
void randomiseKit (Quenz& plugin, std::mt19937& random)
{
    constexpr int maxOptions = 64; // more steps than this: a continuous parameter
    auto& params = plugin.getState().params;
    std::vector<const juce::RangedAudioParameter*> held { params.mixer.bypass.get() };
    for (const auto* voice : plugin.drumVoices.voices)
    {
        held.push_back (voice->mixerParams->mute.get());
        held.push_back (voice->mixerParams->solo.get());
    }

    params.doForAllParameters ([&] (juce::RangedAudioParameter& parameter, std::size_t) {
        if (std::find (held.begin(), held.end(), &parameter) != held.end())
            return;
        if (const auto options = parameter.getNumSteps(); options <= maxOptions)
        {
            const auto option = std::uniform_int_distribution<int> { 0, options - 1 }(random);
            parameter.setValue ((float) option / (float) (options - 1));
            return;
        }
        const auto& range = parameter.getNormalisableRange();
        const auto plain = std::uniform_real_distribution<float> { range.start, range.end }(random);
        parameter.setValue (parameter.convertTo0to1 (plain));
    });
}

BusyKitScore::BusyKitScore (double sampleRate, juce::int64 end)
    : samplesPerStep (sampleRate * 60.0 / bpm / 4.0),
      endSample (end)
{
}

void BusyKitScore::addNotes (juce::MidiBuffer& midi, juce::int64 firstSample, int n, std::mt19937& random)
{
    std::uniform_int_distribution<int> velocities { 1, 127 };
    for (; (juce::int64) std::ceil ((double) nextStep * samplesPerStep) < std::min (firstSample + n, endSample); ++nextStep)
    {
        const auto position = (int) ((juce::int64) std::ceil ((double) nextStep * samplesPerStep) - firstSample);
        for (const auto& facts : voiceTable)
        {
            const auto key = nextStep % 2 == 0 ? facts.upperNote : facts.lowerNote;
            midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) velocities (random)), position);
        }
    }
}

std::vector<float> renderBusyKit (const BusyKitRun& run)
{
    std::unique_ptr<juce::AudioProcessor> plugin { createQuenzForHost() };
    auto& quenz = dynamic_cast<Quenz&> (*plugin);
    plugin->enableAllBuses();
    std::mt19937 random { 1000u + (unsigned) run.setting };
    if (run.setting > 0)
        randomiseKit (quenz, random);
    // The reverb draws its line lengths at random at every preparation; from a fixed seed, two
    // runs build the same reverb.
    quenz.mixer.getSendRack().getReverb().fixLengthSeeds (1000u + (std::uint32_t) run.setting);
    plugin->prepareToPlay (run.sampleRate, run.blockSize);

    TestPlayHead playHead;
    plugin->setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), run.blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    const auto length = (juce::int64) (run.seconds * run.sampleRate);
    BusyKitScore score { run.sampleRate, length };
    std::vector<float> rendered;
    rendered.reserve ((std::size_t) (buffer.getNumChannels() * (length + run.blockSize)));
    for (juce::int64 sample = 0; sample < length; sample += run.blockSize)
    {
        const auto ppq = (double) sample / run.sampleRate * BusyKitScore::bpm / 60.0;
        playHead.set (BusyKitScore::bpm, ppq, true, 4.0 * std::floor (ppq / 4.0));
        midi.clear();
        score.addNotes (midi, sample, run.blockSize, random);
        plugin->processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            rendered.insert (rendered.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + run.blockSize);
    }
    plugin->setPlayHead (nullptr);
    return rendered;
}
} // namespace quenz::test
