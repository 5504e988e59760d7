/*
 * Carries out the preset browser's pack actions: rename, change image, delete and create. Each
 * entry point asks through the UI state's prompt or file chooser, and the answer callback runs the
 * matching file-work function, whose PackOutcome is shown under the same title when it carries a
 * problem. The file-work functions first run their checks and refuse without touching anything.
 * They then move, copy or delete files and rescan the database after any change. Renames go
 * through FileMoves so that a failed step can be undone, and images are written with
 * replaceFileAtomically. New packs get a stock image taken in turn from the settings folder's
 * "generic" folder.
 */
#include "PackOperations.h"

#include "PackFolderNames.h"
#include "FolderListing.h"
#include "PackFiles.h"
#include "PresetsUIState.h"

#include <state/FileAccess.h>
#include <state/SettingsFolder.h>

#include <plugin/Logger.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

namespace quenz::presets
{
namespace
{
    using PackInfo = PresetDatabase::PackInfo;
    using Setup = PresetsUIState::ConfirmCancelSetup;
    using Answer = PresetsUIState::ConfirmCancelReturn;


    /** The stock-image counter holds one small number; anything longer is not ours. */
    constexpr std::size_t maxCounterBytes = 64;

    // The prompt's four switches, in the order ConfirmCancelSetup takes them after title and text:
    // a text field, a cancel button, a confirm button and a pack selector.
    struct Flags
    {
        bool textEntry, cancel, confirm, packSelector;
    };

    // When no prompt is installed the request is only logged and `answer` is never called, so the
    // operation ends with no file change.
    void ask (PresetsUIState& ui, const juce::String& title, const juce::String& text, Flags flags, PresetsUIState::ConfirmCancelCallback answer)
    {
        if (! ui.showConfirmCancel)
        {
            qlib::plugin::log ("No prompt to ask: {}", toUtf8 (title));
            return;
        }
        const Setup setup { &ui, title, text, flags.textEntry, flags.cancel, flags.confirm, flags.packSelector };
        ui.showConfirmCancel (setup, answer);
    }

    /** Tells the user the problem of an outcome, under the title of the question it answers. */
    void report (PresetsUIState& ui, const juce::String& title, const PackOutcome& outcome)
    {
        if (! outcome.problem.empty())
            showPackMessage (ui, title, toJuceString (outcome.problem));
    }

    // Logs why an operation is declined and returns an outcome that changed nothing and carries
    // the problem for report.
    PackOutcome refuseOperation (std::string_view what, std::string problem)
    {
        qlib::plugin::log ("Refusing to {}: {}", what, problem);
        return { false, std::move (problem) };
    }

    /** atol's reading: leading blanks, an optional sign, digits; held to 32 bits. */
    juce::int64 readCounter (std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        juce::int64 value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = std::min<juce::int64> (value * 10 + (text[i] - '0'), juce::int64 { INT_MAX } + 1);
        value = negative ? -value : value;
        return std::clamp<juce::int64> (value, INT_MIN, INT_MAX);
    }

    /**
     * Gives a new pack the next stock image of "generic": the PNG files there sorted by full
     * path ignoring case, taken in turn through the counter file. Without a PNG nothing is
     * given and the counter stays as it is; a negative counter gives nothing but still counts.
     */
    void giveStockImage (std::string_view packName)
    {
        const auto generic = getSettingsFolder().getChildFile ("generic");
        std::vector<juce::File> images;
        for (const auto& entry : listFolder (generic))
            if (! entry.isFolder && entry.validName && toJuceString (entry.name).endsWithIgnoreCase (".png"))
                images.push_back (getChildByName (generic, entry.name));
        if (images.empty())
        {
            qlib::plugin::log ("No stock image for the new pack {}: {} holds no PNG", packName, toUtf8 (generic.getFullPathName()));
            return;
        }
        // The case-sensitive tie-break makes the order total, so names that differ only in case
        // keep their positions on every call and the counter keeps pointing at the same image.
        std::sort (images.begin(), images.end(), [] (const juce::File& a, const juce::File& b) {
            const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
            return order != 0 ? order < 0 : a.getFullPathName().compare (b.getFullPathName()) < 0;
        });

        const auto counterFile = generic.getChildFile ("img.vesk");
        juce::int64 counter = 0;
        if (somethingExistsAt (counterFile))
        {
            try
            {
                counter = readCounter (readFileBounded (counterFile, maxCounterBytes));
            }
            catch (const std::exception& e)
            {
                qlib::plugin::log ("Unable to read the stock image counter {}: {}", toUtf8 (counterFile.getFullPathName()), e.what());
            }
        }

        // count is at least 1 here, so neither remainder below divides by zero. With three images,
        // a counter of 4 picks index 1, the second image.
        const auto count = static_cast<juce::int64> (images.size());
        // The remainder keeps the sign of the counter: a negative one selects nothing.
        if (const auto index = counter % count; index >= 0)
        {
            const auto& image = images[static_cast<std::size_t> (index)];
            const auto target = getChildByName (getPackImagesFolder(), std::string (packName) + ".png");
            // The extension is compared with exact case, so an image ending in ".PNG" passes the
            // listing but is not copied; the counter below still advances.
            if (image.existsAsFile() && image.getFileExtension() == ".png")
            {
                try
                {
                    // A failed read or write is only logged, and pack creation goes on.
                    replaceFileAtomically (target, readFileBounded (image, maxPackImageBytes));
                }
                catch (const std::exception& e)
                {
                    qlib::plugin::log ("Unable to give the new pack {} the stock image {}: {}", packName, toUtf8 (image.getFullPathName()), e.what());
                }
            }
        }

        try
        {
            // The counter advances even when nothing was copied. With three images, 4 is stored as
            // 2, and -5 is stored as -1, so a negative counter climbs back to 0 one pack at a
            // time.
            replaceFileAtomically (counterFile, std::to_string ((counter + 1) % count));
        }
        catch (const std::exception& e)
        {
            qlib::plugin::log ("Unable to write the stock image counter: {}", e.what());
        }
    }

    std::string extensionOf (const juce::File& file)
    {
        return toUtf8 (file.getFileExtension());
    }

    // Gives false whenever a path is missing or the file system reports an error, so only two
    // existing paths naming one file match.
    bool sameFile (const juce::File& a, const juce::File& b)
    {
        std::error_code error;
        return std::filesystem::equivalent (toFilesystemPath (a), toFilesystemPath (b), error) && ! error;
    }
} // namespace

void showPackMessage (PresetsUIState& ui, const juce::String& title, const juce::String& text)
{
    ask (ui, title, text, { false, true, true, false }, [] (const Answer&) {});
}

void rename_pack (const PackInfo& pack, PresetsUIState& ui)
{
    const auto title = "Rename pack " + toJuceString (pack.name) + " to";
    // The callback keeps the addresses of pack and ui rather than copies, so both must still be
    // alive when the user answers. The title is copied so that the report uses the same heading.
    ask (ui, title, {}, { true, true, true, false }, [packPtr = &pack, uiPtr = &ui, title] (const Answer& answer) {
        report (*uiPtr, title, rename_pack_to (*packPtr, *uiPtr, toUtf8 (answer.text)));
    });
}

PackOutcome rename_pack_to (const PackInfo& pack, PresetsUIState& ui, std::string_view newName)
{
    juce::Logger::writeToLog (toJuceString (fmt::format ("Renaming pack {}, to {}", pack.name, printableText (newName))));
    const auto what = fmt::format ("rename pack {} to \"{}\"", pack.name, printableText (newName));

    std::string problem;
    // findPackFolder gives an empty File and fills problem when it declines the pack. Either check
    // stops the rename before any file is touched.
    const auto folder = findPackFolder (pack, problem);
    if (folder == juce::File {})
        return refuseOperation (what, problem);
    if (problem = checkNewPackName (newName); ! problem.empty())
        return refuseOperation (what, problem);

    const auto imagesFolder = getPackImagesFolder();
    // The scratch folder is made only when a stray image under the new name must go aside, and at
    // most once per rename.
    std::optional<ScratchFolder> scratch;
    FileMoves moves;
    try
    {
        moves.move (folder, getChildByName (getPresetsRoot(), newName));
        for (const auto& image : findImagesOfPack (pack.name))
        {
            // Each image keeps its own extension: pack "Drums" with Drums.png and Drums.jpg
            // renamed to "Kit" gives Kit.png and Kit.jpg.
            const auto renamed = getChildByName (imagesFolder, std::string (newName) + extensionOf (image));
            // An image left behind under the new name belongs to no pack (the name was free):
            // it goes aside, and comes back should a later step fail.
            if (somethingExistsAt (renamed))
            {
                // A folder under the image name is not moved aside. Throwing here undoes the
                // folder rename as well.
                if (renamed.isDirectory())
                    throw std::runtime_error (toUtf8 (renamed.getFullPathName()) + " is a folder");
                if (! scratch)
                    scratch.emplace ("rename_pack");
                moves.move (renamed, scratch->get().getChildFile (renamed.getFileName()));
            }
            moves.move (image, renamed);
        }
        moves.commit();
    }
    catch (const std::exception& e)
    {
        // undo tells whether every move was reversed; if so, the outcome says nothing changed.
        // Otherwise files are half renamed, so the database is rescanned and the outcome is marked
        // changed with the error as its problem.
        const bool restored = moves.undo();
        qlib::plugin::log ("Unable to {}: {}{}", what, e.what(), restored ? "; nothing was changed" : "");
        if (restored)
            return { false, e.what() };
        ui.database->rescan();
        return { true, e.what() };
    }

    ui.database->rescan();
    return { true, {} };
}

void choose_pack_image (const PackInfo& pack, PresetsUIState& ui)
{
    // The chooser opens on the settings folder's "generic" stock images and offers only png and
    // jpeg files. An empty selection is passed on as an empty File.
    ui.chooseFiles ({ "Select a png or jpeg image.",
                      getSettingsFolder().getChildFile ("generic"),
                      "*.png;*.jpeg;*.jpg",
                      juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles },
                    [packPtr = &pack, uiPtr = &ui] (const juce::Array<juce::File>& chosen) {
                        pack_image_chosen (*packPtr, *uiPtr, chosen.isEmpty() ? juce::File {} : chosen.getFirst());
                    });
}

void pack_image_chosen (const PackInfo& pack, PresetsUIState& ui, const juce::File& image)
{
    if (image == juce::File {} || ! image.existsAsFile())
        return;

    const auto title = "Change image of pack " + toJuceString (pack.name);
    // Checking the size before asking turns an oversized file away at once; change_pack_image
    // checks the limit again when it reads the file.
    if (image.getSize() > maxPackImageBytes)
    {
        showPackMessage (ui, title, image.getFileName() + " is too big...");
        return;
    }
    // The callback does not look at the answer's content: change_pack_image runs whenever the
    // prompt calls back.
    ask (ui, title, image.getFileName(), { false, true, true, false }, [packPtr = &pack, uiPtr = &ui, image, title] (const Answer&) {
        report (*uiPtr, title, change_pack_image (*packPtr, *uiPtr, image));
    });
}

PackOutcome change_pack_image (const PackInfo& pack, PresetsUIState& ui, const juce::File& image)
{
    const auto what = fmt::format ("change the image of pack {} to {}", pack.name, toUtf8 (image.getFullPathName()));
    std::string problem;
    if (findPackFolder (pack, problem) == juce::File {})
        return refuseOperation (what, problem);
    // For a pack named "_DEFAULT" in any letter case, the image file would be the stock image
    // thumbnails/_DEFAULT.png itself.
    if (equalsIgnoringAsciiCase (pack.name, "_DEFAULT"))
        return refuseOperation (what, "the pack's image is the stock image");
    if (! hasPackImageExtension (toUtf8 (image.getFileName())))
        return refuseOperation (what, toUtf8 (image.getFileName()) + " is not a png or jpeg image");
    // Choosing the file that already is the pack's thumbnail returns an empty outcome: nothing
    // changed and nothing to report.
    if (sameFile (image, juce::File (toJuceString (pack.thumbnail))))
    {
        qlib::plugin::log ("The image of pack {} stays: {} is its image", pack.name, toUtf8 (image.getFullPathName()));
        return {};
    }

    // The target takes the chosen file's extension as it is, so choosing photo.JPG for pack
    // "Drums" writes Drums.JPG.
    const auto target = getChildByName (getPackImagesFolder(), std::string (pack.name) + extensionOf (image));
    try
    {
        if (target.isDirectory())
            throw std::runtime_error (toUtf8 (target.getFullPathName()) + " is a folder");
        std::string bytes;
        try
        {
            bytes = readFileBounded (image, static_cast<std::size_t> (maxPackImageBytes));
        }
        catch (const std::exception& e)
        {
            // The size is checked again only to word the message: a file that grew past the limit
            // since the prompt gets "is too big...", and any other read error keeps its own text.
            throw std::runtime_error (toUtf8 (image.getFileName()) + (image.getSize() > maxPackImageBytes ? " is too big..." : std::string (": ") + e.what()));
        }
        replaceFileAtomically (target, bytes);
    }
    catch (const std::exception& e)
    {
        return refuseOperation (what, e.what());
    }

    // The new image is in place: the pack's images under other names go now, so the scan
    // finds the chosen one.
    for (const auto& old : findImagesOfPack (pack.name))
        if (! sameFile (old, target) && ! old.deleteFile())
            qlib::plugin::log ("Unable to delete the old image {}", toUtf8 (old.getFullPathName()));

    qlib::plugin::log ("The image of pack {} is now {}", pack.name, toUtf8 (target.getFullPathName()));
    ui.database->rescan();
    return { true, {} };
}

void delete_pack (const PackInfo& pack, PresetsUIState& ui)
{
    const auto name = toJuceString (pack.name);
    // Factory is refused before asking. delete_pack_files refuses it again because it can also be
    // called directly.
    if (pack.name == factoryPackName)
    {
        showPackMessage (ui, "Can't delete factory pack: " + name, {});
        return;
    }
    const auto title = "Delete pack: " + name;
    // As with the other prompts, the answer's content is not read: once the prompt calls back, the
    // files are deleted.
    ask (ui, title, "are you sure you want to delete this pack?", { false, true, true, false }, [packPtr = &pack, uiPtr = &ui, title] (const Answer&) {
        report (*uiPtr, title, delete_pack_files (*packPtr, *uiPtr));
    });
}

PackOutcome delete_pack_files (const PackInfo& pack, PresetsUIState& ui)
{
    const auto what = fmt::format ("delete pack {}", pack.name);
    std::string problem;
    const auto folder = findPackFolder (pack, problem);
    if (folder == juce::File {})
        return refuseOperation (what, problem);
    if (pack.name == factoryPackName)
        return refuseOperation (what, "the factory pack stays");

    qlib::plugin::log ("Deleting pack {}", pack.name);
    std::error_code error;
    // With an error code, remove_all does not throw. A partial failure is logged, the images are
    // still deleted, and the outcome is marked changed with a problem.
    std::filesystem::remove_all (toFilesystemPath (folder), error);
    if (error)
        qlib::plugin::log ("Unable to delete all of {}: {}", toUtf8 (folder.getFullPathName()), error.message());
    for (const auto& image : findImagesOfPack (pack.name))
        if (! image.deleteFile())
            qlib::plugin::log ("Unable to delete the image {}", toUtf8 (image.getFullPathName()));

    ui.database->rescan();
    return { true, error ? "the pack could not be deleted completely" : std::string {} };
}

void create_pack (PresetsUIState& ui)
{
    const juce::String title = "Create new pack, enter name";
    ask (ui, title, {}, { true, true, true, false }, [uiPtr = &ui, title] (const Answer& answer) {
        report (*uiPtr, title, create_pack_named (*uiPtr, toUtf8 (answer.text)));
    });
}

PackOutcome create_pack_named (PresetsUIState& ui, std::string_view name)
{
    const auto what = fmt::format ("create pack \"{}\"", printableText (name));
    if (auto problem = checkNewPackName (name); ! problem.empty())
        return refuseOperation (what, problem);

    const auto root = getPresetsRoot();
    const auto folder = getChildByName (root, name);
    std::error_code error;
    std::filesystem::create_directories (toFilesystemPath (root), error);
    // Made here or refused: a folder that appeared since the check belongs to another pack.
    if (error || ! std::filesystem::create_directory (toFilesystemPath (folder), error) || error)
        return refuseOperation (what, "cannot make the folder " + toUtf8 (folder.getFullPathName()) + (error ? ": " + error.message() : std::string {}));

    qlib::plugin::log ("Created pack {}", name);
    // The stock image is given before the rescan, so the scan finds the pack's own image instead
    // of copying _DEFAULT.png for it.
    giveStockImage (name);
    ui.database->rescan();

    auto& database = *ui.database;
    // Index 0 is the INIT pseudo-pack, so the search starts at 1. If the scan does not list the
    // new folder, nothing is selected, yet the outcome still reports a change.
    for (std::size_t p = 1; p < database.numPacks; ++p)
    {
        if (database.packs[p].name == name)
        {
            database.packs[p].pack_user_tag = true;
            ui.packSelected (database.packs[p]);
            break;
        }
    }
    return { true, {} };
}

bool isPackActive (const qlib::state::StateValue<nlohmann::json>& packsState, std::string_view packName) noexcept
{
    // Any exception while reading the value also counts as shown, which keeps the noexcept
    // promise.
    try
    {
        const auto value = packsState.get();
        if (! value.is_object())
            return true;
        const auto member = value.find (packName);
        if (member == value.end() || ! member->is_object())
            return true;
        const auto active = member->find ("is_active");
        return active == member->end() || ! active->is_boolean() || active->get<bool>();
    }
    catch (...)
    {
        return true;
    }
}
} // namespace quenz::presets
