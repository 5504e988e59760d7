#pragma once

// A state saved through CLAP, read as JSON.

#include <juce_core/juce_core.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace quenz::test::clap
{
/** A saved state as JSON (the state is UTF-16 text). */
inline nlohmann::json documentOf (const std::vector<char>& bytes)
{
    // After the byte-order mark FF FE.
    const auto start = bytes.size() >= 2 && (std::uint8_t) bytes[0] == 0xff && (std::uint8_t) bytes[1] == 0xfe ? 2 : 0;
    const auto text = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (bytes.data() + start)),
                                    juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (bytes.data() + bytes.size())));
    return nlohmann::json::parse (text.toStdString());
}
} // namespace quenz::test::clap
