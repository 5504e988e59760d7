#include "VoiceMixerParams.h"

namespace quenz::dsp
{
juce::StringArray VoiceMixerParams::makeBusChoices()
{
    juce::StringArray choices { "main" };
    for (int bus = 1; bus < numBuses; ++bus)
        choices.add ("bus " + juce::String (bus));
    return choices;
}
} // namespace quenz::dsp
