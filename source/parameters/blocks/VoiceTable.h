#pragma once

#include "VoiceIndex.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace quenz
{
/**
 * The fixed effect chain a voice runs its output through, named after the effect that sets it
 * apart. Every chain ends in the transient shaper and the filter.
 */
enum class VoiceChainType
{
    Subharmonics, // sub-harmonics, exciter, tilt EQ, saturation, transient shaper, filter
    Disperser, // disperser, exciter, saturation, transient shaper, compressor, filter
    Drive, // exciter, transistor drive, saturation, transient shaper, compressor, filter
    HatRingMod, // ring modulator, exciter, tilt EQ, saturation, transient shaper, filter
    CymbalRingMod, // ring modulator, tilt EQ, cymbal EQ, saturation, transient shaper, filter
};

/** Everything that tells one voice slot from another, outside its model and its parameters. */
struct VoiceFacts
{
    Voice voice;
    std::string_view enumeratorName; // saved states know the duck switches by it: never change it
    std::string_view displayName; // also the display prefix of every parameter of the voice
    std::string_view noteName; // what hosts show for both notes, and the duck switches' names
    int upperNote; // the voice answers to both notes
    int lowerNote;
    std::string_view parameterPrefix; // the start of every parameter identifier of the voice
    float trimGain; // applied to the voice's output before its channel strip, to level the kit
    float levelCurveExponent; // k in floor^k, the level of the softest hit while levels follow velocity
    int constructionPosition; // place in the order voices and their parameter groups are built (the host's order)
    VoiceChainType chain;
};

/**
 * The voices in index order. The trim gains level the kit at equal fader settings; their exact
 * single-precision values are part of the sound (the comments give them in dB, rounded).
 */
inline constexpr std::array<VoiceFacts, numVoices> voiceTable { {
    // clang-format off
    { Voice::Kick_A,            "Kick_A",            "kick a",     "kick a",  60, 36, "kick_a_",    1.0f,        2.5f,  0,  VoiceChainType::Subharmonics },
    { Voice::Kick_B,            "Kick_B",            "kick b",     "kick b",  61, 37, "kick_b_",    0.35504994f, 0.5f,  1,  VoiceChainType::Subharmonics }, // -8.99 dB
    { Voice::Snare_A,           "Snare_A",           "snare a",    "snare a", 62, 38, "snare_a_",   1.0f,        0.5f,  2,  VoiceChainType::Disperser },
    { Voice::Snare_B,           "Snare_B",           "snare b",    "snare b", 63, 39, "snare_b_",   1.2568189f,  0.75f, 3,  VoiceChainType::Disperser }, // +1.99 dB
    { Voice::High_Hat_Closed_A, "High_Hat_Closed_A", "hat a",      "hat a",   64, 40, "hat_a_",     0.5608426f,  0.5f,  5,  VoiceChainType::HatRingMod }, // -5.02 dB
    { Voice::High_Hat_Closed_B, "High_Hat_Closed_B", "hat b",      "hat b",   65, 41, "hat_b_",     0.7083851f,  0.5f,  6,  VoiceChainType::HatRingMod }, // -2.99 dB
    { Voice::High_Hat_Open,     "High_Hat_Open",     "hat op",     "hat op",  66, 42, "hat_open_",  1.5886254f,  0.5f,  7,  VoiceChainType::HatRingMod }, // +4.02 dB
    { Voice::Tom_Low,           "Tom_Low",           "tom low",    "tom l",   67, 43, "tom_low_",   1.0f,        0.75f, 10, VoiceChainType::Drive },
    { Voice::Tom_High,          "Tom_High",          "tom high",   "tom h",   68, 44, "tom_high_",  1.0f,        0.75f, 11, VoiceChainType::Drive },
    { Voice::Clap,              "Clap",              "clap",       "clap",    69, 45, "clap_",      0.3157244f,  0.75f, 4,  VoiceChainType::Disperser }, // -10.01 dB
    { Voice::Rimshot,           "Rimshot",           "rim",        "rimshot", 70, 46, "rim_",       1.0f,        0.75f, 14, VoiceChainType::Disperser },
    { Voice::Conga_Low,         "Conga_Low",         "conga low",  "conga l", 71, 47, "cong_low_",  1.0f,        1.5f,  12, VoiceChainType::Drive },
    { Voice::Conga_High,        "Conga_High",        "conga high", "conga h", 72, 48, "cong_hi_",   1.0f,        1.5f,  13, VoiceChainType::Drive },
    { Voice::Ride,              "Ride",              "ride",       "ride",    73, 49, "ride_",      0.5608426f,  0.5f,  8,  VoiceChainType::CymbalRingMod }, // -5.02 dB
    { Voice::Tonal,             "Tonal",             "tonal",      "tonal",   74, 50, "tonal_",     1.0f,        1.0f,  17, VoiceChainType::Drive },
    { Voice::Cowbell,           "Cowbell",           "cowbell",    "cowbell", 75, 51, "cowbell_",   0.6679845f,  0.5f,  16, VoiceChainType::CymbalRingMod }, // -3.50 dB
    { Voice::Block,             "Block",             "block",      "block",   76, 52, "block_",     1.119036f,   1.5f,  15, VoiceChainType::Disperser }, // +0.98 dB
    { Voice::Crash,             "Crash",             "crash",      "crash",   77, 53, "crash_",     0.4477613f,  0.5f,  9,  VoiceChainType::CymbalRingMod }, // -6.98 dB
    // clang-format on
} };

[[nodiscard]] constexpr const VoiceFacts& getVoiceFacts (Voice voice) noexcept
{
    return voiceTable[toIndex (voice)];
}

/** The voice at an index, or none outside 0 to 17. */
[[nodiscard]] constexpr std::optional<Voice> voiceAt (int index) noexcept
{
    if (index < 0 || index >= (int) numVoices)
        return std::nullopt;
    return static_cast<Voice> (index);
}

/** The voice a MIDI note triggers, or none. */
[[nodiscard]] constexpr std::optional<Voice> voiceForNote (int note) noexcept
{
    for (const auto& facts : voiceTable)
        if (note == facts.upperNote || note == facts.lowerNote)
            return facts.voice;
    return std::nullopt;
}

/** The voices in the order they (and their parameter groups) are built. */
inline constexpr std::array<Voice, numVoices> voiceConstructionOrder = [] {
    std::array<Voice, numVoices> order {};
    for (const auto& facts : voiceTable)
        order[(std::size_t) facts.constructionPosition] = facts.voice;
    return order;
}();

namespace detail
{
    constexpr bool isConsistent (const std::array<VoiceFacts, numVoices>& table) noexcept
    {
        std::array<bool, numVoices> positionTaken {};
        for (std::size_t i = 0; i < numVoices; ++i)
        {
            const auto& facts = table[i];
            if (toIndex (facts.voice) != i || facts.upperNote != 60 + (int) i || facts.lowerNote != 36 + (int) i)
                return false;
            if (facts.constructionPosition < 0 || facts.constructionPosition >= (int) numVoices
                || positionTaken[(std::size_t) facts.constructionPosition])
                return false;
            positionTaken[(std::size_t) facts.constructionPosition] = true;
        }
        return true;
    }
} // namespace detail

static_assert (detail::isConsistent (voiceTable),
               "rows in index order, voice i on notes 60 + i and 36 + i, every construction position once");
} // namespace quenz
