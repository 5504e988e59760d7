#pragma once

#include "PresetDatabase.h"

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quenz::presets
{
/**
 * Why `name` cannot name a pack, or the empty text when it can. A pack's name becomes a folder
 * in the presets root and the stem of its image, so it must be one legal folder name: not empty
 * or blank, not "." or "..", no "/", "\" or control character, valid UTF-8, and short enough
 * that the name with ".jpeg" is still a legal file name. "Voice Presets" is refused (that
 * folder holds the voice presets), and "_DEFAULT" in any letter case (its image is the stock
 * image). Whether a pack of that name exists is not looked at.
 */
[[nodiscard]] std::string checkPackName (std::string_view name);

/** checkPackName, and nothing of that name in the presets root (compared as the file system compares names). */
[[nodiscard]] std::string checkNewPackName (std::string_view name);

/**
 * Why `name` cannot be the name of a file written into a folder of ours, or the empty text: the
 * rules of a pack name without the reserved names, with the whole name within the file
 * system's limit.
 */
[[nodiscard]] std::string checkFileName (std::string_view name);

/**
 * The folder of a pack record, when the record names a pack the operations may act on: a
 * folder directly in the presets root, not "Voice Presets" and not the INIT pseudo-pack, that
 * still exists (a record kept from an earlier scan may name a folder since renamed or deleted).
 * Otherwise juce::File {} and the reason in `problem`.
 */
[[nodiscard]] juce::File findPackFolder (const PresetDatabase::PackInfo& pack, std::string& problem);

/** "thumbnails" in the settings folder. */
[[nodiscard]] juce::File getPackImagesFolder();

/** Whether a file name ends in ".png", ".jpeg" or ".jpg", in any letter case. */
[[nodiscard]] bool hasPackImageExtension (std::string_view fileName) noexcept;

/**
 * The images of a pack: the files of the thumbnails folder named exactly after the pack with
 * the extension "png", "jpeg" or "jpg" in any letter case. Never the stock image: a pack named
 * "_DEFAULT" in any case has none.
 */
[[nodiscard]] std::vector<juce::File> findImagesOfPack (std::string_view packName);

/**
 * Moves made by one rename each, undone in reverse order unless committed: a group of moves
 * either all happen or none does. A move never replaces anything; the undo logs what it could
 * not put back.
 */
class FileMoves
{
public:
    FileMoves() = default;
    ~FileMoves();

    FileMoves (const FileMoves&) = delete;
    FileMoves& operator= (const FileMoves&) = delete;

    /** Renames `from` (a file or folder, a link moved as itself) to `to`, which must not exist. Throws std::runtime_error. */
    void move (const juce::File& from, const juce::File& to);

    /** Keeps the moves made so far. */
    void commit() noexcept { moves.clear(); }

    /** Undoes the moves made so far, latest first; true when every one was undone. */
    bool undo();

private:
    std::vector<std::pair<juce::File, juce::File>> moves;
};

/**
 * A scratch folder of one operation: a new folder in the settings folder's "tmp_op", removed
 * with everything in it when this goes (links inside are removed, never followed), and
 * "tmp_op" too when this made it and it is then empty.
 */
class ScratchFolder
{
public:
    /** Throws std::runtime_error when the folder cannot be made. */
    explicit ScratchFolder (std::string_view purpose);
    ~ScratchFolder();

    ScratchFolder (const ScratchFolder&) = delete;
    ScratchFolder& operator= (const ScratchFolder&) = delete;

    [[nodiscard]] const juce::File& get() const noexcept { return folder; }

private:
    juce::File parent, folder;
    bool madeParent = false;
};

/** Whether something, a broken link included, is at the path. */
[[nodiscard]] bool somethingExistsAt (const juce::File& file);

/** A name's bytes as a juce::String. */
[[nodiscard]] juce::String toJuceString (std::string_view utf8);

/** A juce::String's UTF-8 bytes. */
[[nodiscard]] std::string toUtf8 (const juce::String& text);
} // namespace quenz::presets
