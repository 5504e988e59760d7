#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

namespace qlib::state
{
/**
 * How deeply arrays and objects may nest in stored JSON. Copying, comparing and printing a JSON
 * tree recurse once per level, so a file nested a hundred thousand levels deep would overflow
 * the stack long after it parsed; nothing the plug-in stores comes near this depth.
 */
inline constexpr int maxJsonNestingDepth = 256;

/**
 * Parses a whole text as exactly one JSON value (no comments, nothing after the value).
 * Throws nlohmann::json::parse_error for malformed text and std::runtime_error for nesting
 * deeper than maxJsonNestingDepth.
 */
[[nodiscard]] nlohmann::json parseJson (std::string_view text);
} // namespace qlib::state
