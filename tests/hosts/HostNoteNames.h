#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace quenz::test
{
/**
 * Checks the names a host's piano roll gets for the 128 notes, nameOf asking the module for one:
 * each voice's name on both of its notes (36 to 53 and 60 to 77), no name elsewhere.
 */
inline void expectVoiceNoteNames (const std::function<std::optional<std::string> (int note)>& nameOf)
{
    struct Case
    {
        int note;
        const char* name;
    };
    for (const auto& c : { Case { 36, "kick a" }, Case { 53, "crash" }, Case { 60, "kick a" }, Case { 77, "crash" },
                           Case { 43, "tom l" }, Case { 70, "rimshot" } })
        EXPECT_EQ (nameOf (c.note), std::optional<std::string> (c.name)) << c.note;

    for (int note = 0; note < 128; ++note)
        EXPECT_EQ (nameOf (note).has_value(), (note >= 36 && note <= 53) || (note >= 60 && note <= 77)) << note;
}
} // namespace quenz::test
