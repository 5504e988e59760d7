#include "PresetFile.h"

#include "FolderListing.h"

#include <state/PluginVersion.h>
#include <state/State.h>

#include <plugin/Paths.h>
#include <state/ParameterValues.h>

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quenz::presets
{
namespace
{
    /** Longer header lines make the header bad: a real one is a few dozen bytes. */
    constexpr std::size_t maxHeaderLineBytes = 4096;
    constexpr std::size_t numHeaderLines = 4;

    using HeaderLines = std::array<std::string_view, numHeaderLines>;

    /**
     * The first four lines of a file, each up to its LF (removed; a CR before it stays). Lines
     * past the end of the file are empty, and so are all four when the file cannot be opened.
     * False when a line is longer than maxHeaderLineBytes: the rest is not read.
     */
    bool readHeaderLines (const juce::File& file, std::string& buffer, HeaderLines& lines)
    {
        buffer.clear();
        lines = {};

        juce::FileInputStream stream { file };
        if (stream.failedToOpen())
            return true;

        std::array<std::pair<std::size_t, std::size_t>, numHeaderLines> spans {};
        std::size_t numLines = 0;
        std::size_t lineStart = 0;
        std::size_t searchFrom = 0;
        bool endOfFile = false;
        char chunk[1024];

        while (numLines < numHeaderLines)
        {
            if (const auto lineFeed = buffer.find ('\n', searchFrom); lineFeed != std::string::npos)
            {
                if (lineFeed - lineStart > maxHeaderLineBytes)
                    return false;
                spans[numLines++] = { lineStart, lineFeed - lineStart };
                lineStart = searchFrom = lineFeed + 1;
                continue;
            }
            if (buffer.size() - lineStart > maxHeaderLineBytes)
                return false;
            if (endOfFile)
            {
                spans[numLines++] = { lineStart, buffer.size() - lineStart };
                lineStart = buffer.size();
                while (numLines < numHeaderLines)
                    spans[numLines++] = { lineStart, 0 };
                break;
            }

            searchFrom = buffer.size();
            const auto numRead = stream.read (chunk, static_cast<int> (sizeof (chunk)));
            if (numRead <= 0)
                endOfFile = true;
            else
                buffer.append (chunk, static_cast<std::size_t> (numRead));
        }

        for (std::size_t i = 0; i < numHeaderLines; ++i)
            lines[i] = std::string_view { buffer }.substr (spans[i].first, spans[i].second);
        return true;
    }

    std::string_view trimBlanks (std::string_view text)
    {
        const auto isBlank = [] (char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (! text.empty() && isBlank (text.front()))
            text.remove_prefix (1);
        while (! text.empty() && isBlank (text.back()))
            text.remove_suffix (1);
        return text;
    }

    /** A header line as the scan compares it: blanks at both ends dropped, then every '"' and ','. */
    std::string cleanHeaderLine (std::string_view line)
    {
        line = trimBlanks (line);

        std::string cleaned;
        cleaned.reserve (line.size());
        for (const auto c : line)
            if (c != '"' && c != ',')
                cleaned += c;
        return cleaned;
    }

} // namespace

void readPresetFileHeader (const juce::File& file, PresetDatabase::PresetInfo& preset, qlib::core::ChainedArenaAllocator& arena)
{
    const auto parseFailure = [&file] {
        throw std::runtime_error ("Failed to parse preset file: " + file.getFullPathName().toStdString());
    };

    // Opening a named pipe would wait for a writer that never comes. (A file that is gone reads
    // as empty, which does not parse.)
    if (const auto status = qlib::plugin::paths::getFileStatus (file); status.exists && ! status.isRegularFile)
        throw std::runtime_error ("Not a regular file: " + file.getFullPathName().toStdString());

    std::string buffer;
    HeaderLines lines;
    if (! readHeaderLines (file, buffer, lines))
        parseFailure();

    // The first line ("{", perhaps after a byte-order mark) is not looked at.
    std::array<std::string, 3> cleaned;
    for (std::size_t i = 0; i < cleaned.size(); ++i)
    {
        // Texts must be UTF-8, so that names and identifiers can be shown and stored.
        if (! isValidUtf8Text (lines[i + 1]))
            parseFailure();
        cleaned[i] = cleanHeaderLine (lines[i + 1]);
    }

    constexpr std::string_view namePrefix = "name: ";
    constexpr std::string_view pluginPrefix = "plugin: ";
    constexpr std::string_view idPrefix = "preset_id: ";
    const auto startsWith = [] (std::string_view text, std::string_view prefix) { return text.substr (0, prefix.size()) == prefix; };
    if (! startsWith (cleaned[0], namePrefix) || ! startsWith (cleaned[1], pluginPrefix) || ! startsWith (cleaned[2], idPrefix))
        parseFailure();

    const auto pluginTag = std::string_view { cleaned[1] }.substr (pluginPrefix.size());
    if (pluginTag != "quenz")
        throw std::runtime_error ("Incorrect plugin tag: " + std::string (pluginTag));

    // Blanks at the ends of a name sit inside its quotes: they go once the quotes are gone.
    preset.name = qlib::core::copyText (arena, trimBlanks (std::string_view { cleaned[0] }.substr (namePrefix.size())));
    preset.preset_id = qlib::core::copyText (arena, trimBlanks (std::string_view { cleaned[2] }.substr (idPrefix.size())));
}

nlohmann::json makePresetDocument (const state::State& state, const juce::String& name, const juce::String& presetId, const juce::String& vendor)
{
    auto document = nlohmann::json::object();
    document["name"] = name.toStdString();
    document["plugin"] = "quenz";
    document["preset_id"] = presetId.toStdString();
    document["state"] = qlib::state::serializeParameters (state.params);
    document["vendor"] = vendor.toStdString();
    document["version"] = get_plugin_version_string().toStdString();
    document["voice_pitch_state"] = state.nonParams.voice_pitch_states.get();
    return document;
}

std::string getPresetFileText (const nlohmann::json& document)
{
    const auto text = document.dump (4, ' ', false, nlohmann::json::error_handler_t::replace);

    // The dump ends its lines with LF only, and escapes line breaks inside strings.
    std::string converted;
    converted.reserve (text.size() + text.size() / 16);
    for (const auto c : text)
    {
        if (c == '\n')
            converted += '\r';
        converted += c;
    }
    return converted;
}

juce::String makePresetId()
{
    // juce::Uuid is random with the version-4 bits set; its text is 32 lower-case hex digits.
    return juce::Uuid().toString();
}

juce::File getPresetTargetFile (const juce::File& packFolder, const juce::String& enteredName)
{
    const auto fileName = enteredName.replaceCharacter ('/', '_').replaceCharacter ('\\', '_') + ".vesk";
    return getChildByName (packFolder, fileName.toStdString());
}
} // namespace quenz::presets
