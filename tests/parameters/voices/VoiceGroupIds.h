#pragma once

// Expected identifier lists for the voice group tests: a group's host order is spelled out word
// by word, and every group's mixer channel contributes the same 25 identifiers.

#include <initializer_list>
#include <string>
#include <vector>

namespace quenz::test::voice_ids
{
/** prefix + word, for every word. */
inline std::vector<std::string> prefixed (const std::string& prefix, std::initializer_list<const char*> words)
{
    std::vector<std::string> ids;
    for (const auto* word : words)
        ids.push_back (prefix + word);
    return ids;
}

/** The 25 identifiers of a voice's mixer channel, in host order. */
inline std::vector<std::string> mixerChannelIds (const std::string& voicePrefix)
{
    const auto mixerPrefix = voicePrefix + "mixer_";
    return prefixed (mixerPrefix,
                     { "gain", "pan", "bus", "mute", "solo", "sends_level_1", "duck_gain",
                       "dkKickA", "dkKickB", "dkSnareA", "dkSnareB", "dkHighHatClosedA", "dkHighHatClosedB",
                       "dkHighHatOpen", "dkTomLow", "dkTomHigh", "dkClap", "dkRimshot", "dkCongaLow",
                       "dkCongaHigh", "dkRide", "dkTonal", "dkCowbell", "dkBlock", "dkCrash" });
}

/** The lists one after the other. */
inline std::vector<std::string> joined (std::initializer_list<std::vector<std::string>> lists)
{
    std::vector<std::string> ids;
    for (const auto& list : lists)
        ids.insert (ids.end(), list.begin(), list.end());
    return ids;
}
} // namespace quenz::test::voice_ids
