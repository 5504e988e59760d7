/*
 * Checks names before they become pack folders, image files or extracted files, converts between
 * UTF-8 bytes and juce::String, and finds a pack's folder and images. FileMoves renames one path
 * at a time, refuses to replace anything, and puts every move back in reverse order unless commit
 * is called first. ScratchFolder makes a uniquely named folder under the settings folder's
 * "tmp_op" for one operation and removes it, with its contents, when destroyed. somethingExistsAt
 * looks at a path without following links, and both helpers rely on it so that nothing is
 * overwritten.
 */
#include "PackFiles.h"

#include "PackFolderNames.h"
#include "FolderListing.h"

#include <state/FileAccess.h>
#include <state/SettingsFolder.h>

#include <plugin/Logger.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace quenz::presets
{
namespace
{
    // Compared without regard to ASCII case, both against pack names and against image stems.
    constexpr std::string_view stockImageStem = "_DEFAULT";

    /** The longest file name the file system takes, in its own units. */
    constexpr std::size_t maxFileNameLength = 255;

    /** The name's length in the units the file system counts. */
    std::size_t fileNameLength (std::string_view utf8)
    {
#if JUCE_WINDOWS
        // On Windows the limit counts UTF-16 units, elsewhere bytes: "é" counts as 1 there and as
        // 2 here.
        return toJuceString (utf8).toUTF16().length();
#else
        return utf8.size();
#endif
    }

    bool isControlCharacter (juce::juce_wchar c) noexcept
    {
        // This covers the C0 controls, DEL, and the C1 range U+0080 to U+009F.
        return c < 0x20 || (c >= 0x7f && c <= 0x9f);
    }

#if JUCE_WINDOWS
    /** What Windows forbids beyond the rules of every platform. */
    std::string windowsProblem (std::string_view name)
    {
        if (name.find_first_of ("<>:\"|?*") != std::string_view::npos)
            return "the name holds a character Windows does not allow in file names";
        // name.back() is always readable here because checkName refuses an empty name before
        // calling this.
        if (name.back() == '.' || name.back() == ' ')
            return "the name ends with a dot or a blank";
        // The stem runs up to the first dot and is compared trimmed and in upper case: "con.txt"
        // and "Nul .png" are reserved, "console" is not.
        const auto stem = toJuceString (name.substr (0, name.find ('.'))).trimEnd().toUpperCase();
        for (const auto* device : { "CON", "PRN", "AUX", "NUL" })
            if (stem == device)
                return "the name is reserved by Windows";
        // This catches COM or LPT followed by one digit; "COM10" has five characters and passes.
        if (stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT")) && juce::CharacterFunctions::isDigit (stem[3]))
            return "the name is reserved by Windows";
        return {};
    }
#endif

    /** The rules every file and folder name of ours keeps; `reserve` is the room left for an extension. */
    std::string checkName (std::string_view name, std::size_t reserve)
    {
        // The order matters: emptiness is tested first so later checks may read the last
        // character, and UTF-8 validity is tested before the text is converted to juce::String.
        if (name.empty())
            return "the name is empty";
        if (! isValidUtf8Text (name))
            return "the name is not valid UTF-8 text";
        if (name == "." || name == "..")
            return name.size() == 1 ? "\".\" names a folder itself" : "\"..\" names a folder's parent";
        if (name.find_first_of ("/\\") != std::string_view::npos)
            return "the name holds \"/\" or \"\\\"";

        const auto text = toJuceString (name);
        bool blank = true;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            if (isControlCharacter (*p))
                return "the name holds a control character";
            // The name is blank when every character is whitespace.
            blank = blank && juce::CharacterFunctions::isWhitespace (*p);
        }
        if (blank)
            return "the name is blank";
        // With reserve 5 on a system that counts bytes, a 251-byte name passes and a 252-byte name
        // fails.
        if (fileNameLength (name) + reserve > maxFileNameLength)
            return "the name is too long";
#if JUCE_WINDOWS
        if (auto problem = windowsProblem (name); ! problem.empty())
            return problem;
#endif
        return {};
    }

    std::string stemOf (std::string_view fileName)
    {
        const auto dot = fileName.rfind ('.');
        // "a.png" gives "a", "a.b.png" gives "a.b", and ".png" or "noext" are returned whole.
        return std::string (dot == std::string_view::npos || dot == 0 ? fileName : fileName.substr (0, dot));
    }
} // namespace

juce::String toJuceString (std::string_view utf8)
{
    return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
}

std::string toUtf8 (const juce::String& text)
{
    return text.toStdString();
}

std::string checkPackName (std::string_view name)
{
    // Room for the longest image extension, ".jpeg".
    if (auto problem = checkName (name, 5); ! problem.empty())
        return problem;
    // Compared exactly, so only "_DEFAULT" is matched in any letter case.
    if (name == voicePresetsFolderName)
        return "\"Voice Presets\" holds the voice presets";
    if (equalsIgnoringAsciiCase (name, stockImageStem))
        return "\"_DEFAULT\" names the stock pack image";
    return {};
}

std::string checkNewPackName (std::string_view name)
{
    if (auto problem = checkPackName (name); ! problem.empty())
        return problem;
    // Asking the file system compares the way it compares (letter case, on some systems).
    if (somethingExistsAt (getChildByName (getPresetsRoot(), name)))
        return "a pack of that name exists";
    return {};
}

std::string checkFileName (std::string_view name)
{
    return checkName (name, 0);
}

// The checks run in order, and the first failing one sets `problem`.
juce::File findPackFolder (const PresetDatabase::PackInfo& pack, std::string& problem)
{
    if (pack.name.empty())
    {
        problem = "the INIT preset is not in a pack";
        return {};
    }
    if (pack.name == voicePresetsFolderName)
    {
        problem = "\"Voice Presets\" is not a pack";
        return {};
    }

    const auto folder = getChildByName (getPresetsRoot(), pack.name);
    // Comparing the full path byte for byte with the record's path refuses a record whose folder
    // lies elsewhere, or whose name resolves to a different folder.
    if (folder == juce::File {} || toUtf8 (folder.getFullPathName()) != pack.path)
    {
        problem = "the pack is not in the presets folder";
        return {};
    }
    if (! folder.isDirectory())
    {
        problem = "the pack's folder is gone";
        return {};
    }
    // `problem` is cleared on success, so a caller may reuse it across calls.
    problem.clear();
    return folder;
}

juce::File getPackImagesFolder()
{
    return getSettingsFolder().getChildFile ("thumbnails");
}

bool hasPackImageExtension (std::string_view fileName) noexcept
{
    const auto dot = fileName.rfind ('.');
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const auto extension = fileName.substr (dot + 1);
    return equalsIgnoringAsciiCase (extension, "png") || equalsIgnoringAsciiCase (extension, "jpeg")
           || equalsIgnoringAsciiCase (extension, "jpg");
}

std::vector<juce::File> findImagesOfPack (std::string_view packName)
{
    std::vector<juce::File> images;
    // No images are returned for an empty name or for the stock image's stem.
    if (packName.empty() || equalsIgnoringAsciiCase (packName, stockImageStem))
        return images;

    const auto folder = getPackImagesFolder();
    for (const auto& entry : listFolder (folder))
        if (! entry.isFolder && entry.validName && hasPackImageExtension (entry.name) && stemOf (entry.name) == packName)
            images.push_back (getChildByName (folder, entry.name));
    return images;
}

bool somethingExistsAt (const juce::File& file)
{
    if (file == juce::File {})
        return false;
    std::error_code error;
    // symlink_status does not follow links, so a broken link counts; an error gives a status that
    // does not exist, so the answer is false.
    return std::filesystem::exists (std::filesystem::symlink_status (toFilesystemPath (file), error));
}

FileMoves::~FileMoves()
{
    // A FileMoves that was not committed undoes its moves when destroyed.
    undo();
}

void FileMoves::move (const juce::File& from, const juce::File& to)
{
    // A rename replaces a file or an empty folder without a word: nothing may be in the way.
    if (somethingExistsAt (to))
        throw std::runtime_error ("cannot move " + toUtf8 (from.getFullPathName()) + ": " + toUtf8 (to.getFullPathName()) + " is in the way");

    std::error_code error;
    std::filesystem::rename (toFilesystemPath (from), toFilesystemPath (to), error);
    if (error)
        throw std::runtime_error ("cannot move " + toUtf8 (from.getFullPathName()) + " to " + toUtf8 (to.getFullPathName()) + ": "
                                  + error.message());
    // The move is recorded only after the rename succeeds, so undo never reverses a move that did
    // not happen.
    moves.emplace_back (from, to);
}

bool FileMoves::undo()
{
    bool complete = true;
    // Latest first, so chained moves unwind correctly. After "pack→old" and then "new→pack", undo
    // first moves pack back to new, which frees "pack" for old.
    for (auto it = moves.rbegin(); it != moves.rend(); ++it)
    {
        std::error_code error;
        // Nothing is overwritten at the original place: an occupied path is logged as not undone.
        if (! somethingExistsAt (it->first))
            std::filesystem::rename (toFilesystemPath (it->second), toFilesystemPath (it->first), error);
        else
            error = std::make_error_code (std::errc::file_exists);
        if (error)
        {
            complete = false;
            qlib::plugin::log ("Unable to move {} back to {}: {}", toUtf8 (it->second.getFullPathName()),
                               toUtf8 (it->first.getFullPathName()), error.message());
        }
    }
    // The list is cleared whatever was undone, so a later undo or the destructor does nothing, and
    // moves that failed are not retried.
    moves.clear();
    return complete;
}

ScratchFolder::ScratchFolder (std::string_view purpose)
    : parent (getSettingsFolder().getChildFile ("tmp_op"))
{
    if (! parent.isDirectory())
    {
        if (const auto made = parent.createDirectory(); made.failed())
            throw std::runtime_error ("cannot make the scratch folder " + toUtf8 (parent.getFullPathName()) + ": "
                                      + toUtf8 (made.getErrorMessage()));
        // Set only when this instance created "tmp_op", so only then is it removed.
        madeParent = true;
    }

    auto& random = juce::Random::getSystemRandom();
    // Up to 100 random names are tried; create_directory returns false when the name already
    // exists, for instance if another process made it just now, and the loop then tries again.
    for (int attempt = 0; attempt < 100 && folder == juce::File {}; ++attempt)
    {
        const auto candidate = parent.getChildFile (toJuceString (purpose) + "_" + juce::String::toHexString (random.nextInt()));
        if (somethingExistsAt (candidate))
            continue;
        std::error_code error;
        if (std::filesystem::create_directory (toFilesystemPath (candidate), error))
            folder = candidate;
    }
    if (folder == juce::File {})
    {
        if (madeParent)
            parent.deleteFile();
        throw std::runtime_error ("cannot make a scratch folder in " + toUtf8 (parent.getFullPathName()));
    }
}

ScratchFolder::~ScratchFolder()
{
    // The standard library removes links as links and names the bytes of names that are not UTF-8.
    std::error_code error;
    // A failure here is only logged, since the destructor cannot throw.
    std::filesystem::remove_all (toFilesystemPath (folder), error);
    if (error)
        qlib::plugin::log ("Unable to remove the scratch folder {}: {}", toUtf8 (folder.getFullPathName()), error.message());
    // Removes the folder only when it is empty: another operation's scratch stays.
    if (madeParent)
        parent.deleteFile();
}
} // namespace quenz::presets
