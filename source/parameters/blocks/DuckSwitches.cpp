#include "DuckSwitches.h"

#include <fmt/format.h>

#include <memory>

namespace quenz::dsp
{
namespace
{
    /** Formats into arena memory; the text lives until the caller's frame ends, the juce::String on. */
    juce::String formatInArena (qlib::core::ChainedArenaAllocator& arena,
                                fmt::format_string<std::string_view, std::string_view> pattern,
                                std::string_view first,
                                std::string_view second)
    {
        // Passed as prvalues so the pattern's argument types match exactly (no re-check at compile time).
        const auto size = fmt::formatted_size (pattern, std::string_view { first }, std::string_view { second });
        auto* chars = arena.allocate<char> (size);
        fmt::format_to_n (chars, size, pattern, std::string_view { first }, std::string_view { second });
        return juce::String::fromUTF8 (chars, static_cast<int> (size));
    }
} // namespace

void makeDuckSwitches (std::string_view mixerIdPrefix,
                       std::string_view displayPrefix,
                       int versionHint,
                       qlib::params::ParamHolder& duckGroup,
                       DuckSourceFlags& sources)
{
    auto& arena = duckGroup.getArena();

    for (std::size_t j = 0; j < numVoices; ++j)
    {
        const auto frame = arena.createFrame();
        const auto source = static_cast<Voice> (j);

        const auto identifier = formatInArena (arena, "{}dk{}", mixerIdPrefix, getDuckSourceIdSuffix (source));
        const auto name = formatInArena (arena, "{} duck {}", displayPrefix, getVoiceFacts (source).noteName);

        sources[j] = DuckSourceFlags::Slot {
            std::make_unique<qlib::params::BoolParameter> (juce::ParameterID { identifier, versionHint }, name, false)
        };
    }
}
} // namespace quenz::dsp
