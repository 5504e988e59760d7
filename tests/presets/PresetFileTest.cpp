/*
 * Checks the preset file format from both ends. The header reader takes a preset's name and
 * identifier from the file's first four lines; cases show it works by fixed lines and bytes, not
 * by parsing the whole JSON. The text writer must produce exactly that layout. Also checked are
 * new preset identifiers and the file a typed name is saved to. Header cases give a file's content
 * and either the expected name and identifier or the rejection message.
 */
#include "PresetTestSupport.h"

#include <presets/PresetFile.h>

#include <gtest/gtest.h>

#include <optional>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;
using nlohmann::json;

struct HeaderCase
{
    const char* label;
    std::string content;
    std::optional<std::pair<std::string, std::string>> expected; // name and identifier; none: rejected
    // Empty means the generic "Failed to parse preset file: <path>" message is expected.
    std::string error = {}; // the rejection's text, when it is not the parse failure
};

// The writer's text with CRLF turned into LF, to show the reader accepts both line endings.
std::string lfOnly (std::string text)
{
    return juce::String (text).replace ("\r\n", "\n").toStdString();
}

// The name line adds 16 bytes to the name: four spaces, the quoted key with colon and space, the
// name's quotes, the comma and CR. So 4080 gives 4096.
std::string withNameLength (std::size_t length) { return presetText (std::string (length, 'n')); }

/** A header whose name holds a byte that is not UTF-8 (the writer itself never makes one). */
std::string withBadByteInName()
{
    auto text = presetText ("A#");
    // Overwrites the '#' after 'A' with 0xFF, a byte that can never appear in UTF-8.
    text[text.find ("A#") + 1] = '\xff';
    return text;
}

class PresetHeader : public ::testing::TestWithParam<HeaderCase>
{
};

TEST_P (PresetHeader, GivesTheNameAndIdentifierOrIsRejected)
{
    const auto& c = GetParam();
    const PresetFolders folders;
    const auto file = PresetFolders::write (folders.pack ("Kit").getChildFile ("p.vesk"), c.content);

    // The reader stores the strings it finds in this arena, so it must outlive the checks below.
    qlib::core::ChainedArenaAllocator arena { 8192 };
    PresetDatabase::PresetInfo preset;
    if (c.expected.has_value())
    {
        ASSERT_NO_THROW (readPresetFileHeader (file, preset, arena)) << c.label;
        EXPECT_EQ (std::string (preset.name), c.expected->first) << c.label;
        EXPECT_EQ (std::string (preset.preset_id), c.expected->second) << c.label;
        return;
    }

    try
    {
        readPresetFileHeader (file, preset, arena);
        FAIL() << c.label << ": accepted";
    }
    catch (const std::runtime_error& e)
    {
        // Without a case-specific error, the reader's generic parse failure with the file's path
        // is expected.
        const auto expected = c.error.empty() ? "Failed to parse preset file: " + file.getFullPathName().toStdString() : c.error;
        EXPECT_EQ (std::string (e.what()), expected) << c.label;
    }
}

// The identifier the header expectations use for presetText's files.
const std::string id = "0123456789abcdef0123456789abcdef";

INSTANTIATE_TEST_SUITE_P (
    Headers,
    PresetHeader,
    ::testing::Values (
        HeaderCase { "the writer's layout", presetText ("Kick 𝄞"), std::pair { "Kick 𝄞", id } },
        HeaderCase { "LF endings", lfOnly (presetText ("Lf")), std::pair { "Lf", id } },
        HeaderCase { "UTF-8 byte-order mark", "\xef\xbb\xbf" + presetText ("Bom"), std::pair { "Bom", id } },
        HeaderCase { "comma and quotes dropped, escapes kept", presetText ("Big, \"fat\" kick"), std::pair { "Big \\fat\\ kick", id } },
        HeaderCase { "blanks at the ends dropped", presetText ("  Pad  "), std::pair { "Pad", id } },
        HeaderCase { "only the first four lines count", "{\r\n\"name\": \"A\",\r\n\"plugin\": \"quenz\",\r\n\"preset_id\": \"7\"", std::pair { "A", "7" } },
        HeaderCase { "a line of 4096 bytes", withNameLength (4080), std::pair { std::string (4080, 'n'), id } },
        HeaderCase { "a line of 4097 bytes", withNameLength (4081), std::nullopt },
        HeaderCase { "another plug-in's tag", presetText ("A", "quenz2"), std::nullopt, "Incorrect plugin tag: quenz2" },
        HeaderCase { "a tag in another case", presetText ("A", "Quenz"), std::nullopt, "Incorrect plugin tag: Quenz" },
        HeaderCase { "compact JSON", R"({"name": "A", "plugin": "quenz", "preset_id": "1"})", std::nullopt },
        HeaderCase { "members in another order", "{\r\n    \"plugin\": \"quenz\",\r\n    \"name\": \"A\",\r\n    \"preset_id\": \"1\",\r\n}", std::nullopt },
        HeaderCase { "a name that is not UTF-8", withBadByteInName(), std::nullopt },
        HeaderCase { "empty", "", std::nullopt }),
    [] (const auto& info) { return juce::String (info.param.label).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });

TEST (PresetHeader, AMissingFileIsABadHeader)
{
    const PresetFolders folders;
    qlib::core::ChainedArenaAllocator arena { 8192 };
    PresetDatabase::PresetInfo preset;
    // A file that cannot be opened fails like any bad header, with a runtime_error.
    EXPECT_THROW (readPresetFileHeader (folders.pack ("Kit").getChildFile ("none.vesk"), preset, arena), std::runtime_error);
}

TEST (PresetFileText, IsIndentedJsonWithCrLfAndNoLineEndAfterTheLastBrace)
{
    const auto text = getPresetFileText (json { { "b", { 1, 2 } }, { "a", "é\nx" } });
    // Keys are sorted, the indent is four spaces, and lines end with CRLF. The "\n" inside a
    // string stays escaped, é stays raw UTF-8, and there is no line end after the last brace.
    EXPECT_EQ (text, "{\r\n    \"a\": \"é\\nx\",\r\n    \"b\": [\r\n        1,\r\n        2\r\n    ]\r\n}");
}

TEST (PresetFileText, PutsNamePluginAndIdentifierOnLinesTwoToFour)
{
    StateRig rig;
    rig.state.nonParams.voice_pitch_states = 5u;
    const auto document = makePresetDocument (rig.state, "My Kit", "abc");
    juce::StringArray lines;
    // Splitting on LF alone leaves the CR at each line's end, as the expectations show.
    lines.addTokens (juce::String::fromUTF8 (getPresetFileText (document).c_str()), "\n", {});
    ASSERT_GT (lines.size(), 4);
    EXPECT_EQ (lines[1], "    \"name\": \"My Kit\",\r");
    EXPECT_EQ (lines[2], "    \"plugin\": \"quenz\",\r");
    EXPECT_EQ (lines[3], "    \"preset_id\": \"abc\",\r");
    EXPECT_EQ (document["vendor"], "User");
    EXPECT_EQ (document["version"], "1.0.0");
    EXPECT_EQ (document["voice_pitch_state"], 5);
    EXPECT_EQ (document["state"].size(), 1041u);
}

TEST (PresetFileText, IdentifiersAreFreshVersionFourUuids)
{
    const auto a = makePresetId();
    const auto b = makePresetId();
    EXPECT_NE (a, b);
    EXPECT_EQ (a.length(), 32);
    EXPECT_TRUE (a.containsOnly ("0123456789abcdef"));
    // Without hyphens, index 12 is a UUID's version digit, which is 4 for random UUIDs.
    EXPECT_EQ (a[12], '4');
}

TEST (PresetTargetFile, ReplacesSlashesAndStaysInThePackFolder)
{
    const auto pack = juce::File ("/data/presets/Kit");
    for (const auto& [entered, fileName] : std::vector<std::pair<juce::String, juce::String>> {
             { "a/b", "a_b.vesk" },
             { "a\\b", "a_b.vesk" },
             { "../../x", ".._.._x.vesk" },
             { "~root", "~root.vesk" },
             { "..", "...vesk" },
             { "Kick 𝄞", "Kick 𝄞.vesk" } })
    {
        // Slashes of both kinds become '_' and ".vesk" is appended, so "../../x" cannot climb out;
        // "~" and dots stay literal, e.g. ".." gives "...vesk".
        const auto target = getPresetTargetFile (pack, entered);
        EXPECT_EQ (target.getParentDirectory(), pack) << entered;
        EXPECT_EQ (target.getFileName(), fileName) << entered;
    }
}
} // namespace
