/*
 * Lists a folder's entries and handles file names as raw bytes. listFolder uses error codes rather
 * than exceptions and keeps only folders and regular files. For each entry it records the name
 * bytes, whether they are valid UTF-8 and a printable path. utf8SequenceLength drives both the
 * validity check and printableText. getChildByName turns a name back into a child file.
 */
#include "FolderListing.h"

#include <state/FileAccess.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace quenz::presets
{
namespace
{
    /** The length of the valid UTF-8 sequence at the start of bytes, or 0. */
    std::size_t utf8SequenceLength (std::string_view bytes) noexcept
    {
        const auto byte = [&bytes] (std::size_t i) { return static_cast<unsigned char> (bytes[i]); };
        const auto continuation = [&] (std::size_t i) { return i < bytes.size() && (byte (i) & 0xc0) == 0x80; };

        const auto lead = byte (0);
        // 0x00 is rejected too, so a name with an embedded zero byte counts as invalid and prints
        // as \x00.
        if (lead >= 0x01 && lead < 0x80)
            return 1;
        // 0xc0 and 0xc1 could only start overlong two-byte forms, so the range begins at 0xc2.
        if (lead >= 0xc2 && lead <= 0xdf)
            return continuation (1) ? 2 : 0;
        if (lead >= 0xe0 && lead <= 0xef)
        {
            if (! continuation (1) || ! continuation (2))
                return 0;
            // No overlong forms, no surrogates.
            if ((lead == 0xe0 && byte (1) < 0xa0) || (lead == 0xed && byte (1) >= 0xa0))
                return 0;
            return 3;
        }
        if (lead >= 0xf0 && lead <= 0xf4)
        {
            if (! continuation (1) || ! continuation (2) || ! continuation (3))
                return 0;
            // No overlong forms, nothing beyond U+10FFFF.
            if ((lead == 0xf0 && byte (1) < 0x90) || (lead == 0xf4 && byte (1) >= 0x90))
                return 0;
            return 4;
        }
        return 0;
    }

    std::string nameOf (const std::filesystem::path& path)
    {
#if JUCE_WINDOWS
        const auto utf8 = path.filename().u8string();
        return { reinterpret_cast<const char*> (utf8.data()), utf8.size() };
#else
        // The native bytes as stored, with no conversion; they need not be UTF-8, which is what
        // validName records.
        return path.filename().native();
#endif
    }
} // namespace

std::vector<FolderEntry> listFolder (const juce::File& folder)
{
    std::vector<FolderEntry> entries;
    std::error_code error;
    // The error_code overloads never throw; a missing or unreadable folder leaves error set and
    // the list empty.
    std::filesystem::directory_iterator it { toFilesystemPath (folder), error };
    const std::filesystem::directory_iterator end;
    if (error)
        return entries;

    const auto folderPath = printableText (folder.getFullPathName().toStdString());
    // Adds a separator only when the folder path lacks a trailing one, so the root "/" gives "/x",
    // not "//x".
    const auto separator = folder.getFullPathName().endsWithChar (juce::File::getSeparatorChar())
                               ? std::string {}
                               : std::string (1, static_cast<char> (juce::File::getSeparatorChar()));
    for (; it != end; it.increment (error))
    {
        if (error)
            break;

        std::error_code statusError;
        FolderEntry entry;
        // These status calls follow symbolic links and return false on error, so an entry whose
        // status cannot be read is skipped.
        entry.isFolder = it->is_directory (statusError);
        if (! entry.isFolder && ! it->is_regular_file (statusError))
            continue;

        entry.name = nameOf (it->path());
        entry.validName = isValidUtf8Text (entry.name);
        entry.printablePath = folderPath + separator + printableText (entry.name);
        entries.push_back (std::move (entry));
    }
    return entries;
}

juce::File getChildByName (const juce::File& folder, std::string_view name)
{
#if JUCE_WINDOWS
    const auto isSeparator = [] (char c) { return c == '/' || c == '\\' || c == '\0'; };
#else
    const auto isSeparator = [] (char c) { return c == '/' || c == '\0'; };
#endif
    // Rejects names that would resolve to the folder itself, its parent or a deeper path, and
    // rejects every name when there is no folder.
    if (name.empty() || name == "." || name == ".." || std::any_of (name.begin(), name.end(), isSeparator)
        || folder == juce::File {})
        return {};

    const auto folderPath = folder.getFullPathName();
    const auto childName = juce::String::fromUTF8 (name.data(), static_cast<int> (name.size()));
    return juce::File::createFileWithoutCheckingPath (juce::File::addTrailingSeparator (folderPath) + childName);
}

bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b) noexcept
{
    if (a.size() != b.size())
        return false;
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower (a[i]) != lower (b[i]))
            return false;
    return true;
}

bool hasPresetExtension (std::string_view fileName) noexcept
{
    constexpr std::string_view extension = ".vesk";
    // For example "Kick.VESK" matches, as does ".vesk" on its own, while "vesk" is too short.
    return fileName.size() >= extension.size() && equalsIgnoringAsciiCase (fileName.substr (fileName.size() - extension.size()), extension);
}

bool isValidUtf8Text (std::string_view bytes) noexcept
{
    while (! bytes.empty())
    {
        // A lead 0xc3 followed by 'A' gives 0 here, since 'A' is no continuation byte, so the
        // whole text is invalid.
        const auto length = utf8SequenceLength (bytes);
        if (length == 0)
            return false;
        bytes.remove_prefix (length);
    }
    return true;
}

std::string printableText (std::string_view bytes)
{
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve (bytes.size());
    while (! bytes.empty())
    {
        // For example the bytes 'a', 0xff become "a\xff": the valid byte is copied and the
        // rejected one is escaped as two lowercase hex digits.
        if (const auto length = utf8SequenceLength (bytes); length > 0)
        {
            text.append (bytes.substr (0, length));
            bytes.remove_prefix (length);
            continue;
        }
        const auto byte = static_cast<unsigned char> (bytes.front());
        text += "\\x";
        text += hexDigits[byte >> 4];
        text += hexDigits[byte & 0xf];
        bytes.remove_prefix (1);
    }
    return text;
}
} // namespace quenz::presets
