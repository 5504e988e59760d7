/*
 * Tests the pack operations that run through the UI rig: rename, delete, image change and create,
 * plus the visibility check on the saved pack state. The fixture writes packs Drums and Other with
 * Drums' image and the stock image, then rescans. Tests answer prompts through answerText and
 * confirm, read the recorded prompts, and compare whole-tree snapshots to show that refused or
 * failed operations touch nothing. Parameterized tables cover refused names, the image size limit
 * and its confirmation, and how new packs take stock images in turn.
 */
#include "PackTestSupport.h"

#include <presets/PackFiles.h>
#include <presets/PackOperations.h>

#include <gtest/gtest.h>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;
using nlohmann::json;

/** Packs Drums (three presets, its own image) and Other, scanned. */
struct PackOperations : ::testing::Test, PackRig
{
    PackOperations()
    {
        folders.writeInit();
        folders.writePreset ("Drums", "Kick.vesk", "Kick");
        folders.writePreset ("Drums", "Snare.vesk", "Snare");
        // A preset with quotes, a comma and a CRLF ending checks that a rename moves the bytes
        // unchanged.
        PresetFolders::write (folders.pack ("Drums").getChildFile ("Hat Open.vesk"), presetText ("Hat, \"open\"") + "\r\n");
        folders.writePreset ("Other", "Ride.vesk", "Ride");
        PresetFolders::write (image ("Drums.png"), "drums image");
        PresetFolders::write (image ("_DEFAULT.png"), "stock image");
        ui.database->rescan();
    }

    const juce::File drumsImage = image ("Drums.png");
};

TEST_F (PackOperations, RenameThereAndBackKeepsEveryFileAndTheImageWithThePack)
{
    const auto before = snapshot();
    const auto presets = snapshotOf (folders.pack ("Drums"));
    const ScopedLogCapture log;

    // answerText is what the rig types into the next text prompt.
    answerText = "Beats";
    rename_pack (pack ("Drums"), ui);
    ASSERT_EQ (prompts.size(), 1u);
    EXPECT_EQ (prompts[0].title, "Rename pack Drums to");
    EXPECT_TRUE (prompts[0].showTextEntry && prompts[0].showCancel && prompts[0].showConfirm && ! prompts[0].showPackSelector);
    EXPECT_TRUE (log.contains ("Renaming pack Drums, to Beats"));

    EXPECT_FALSE (folders.pack ("Drums").exists());
    EXPECT_EQ (snapshotOf (folders.pack ("Beats")), presets);
    EXPECT_EQ (fileBytes (image ("Beats.png")), "drums image");
    EXPECT_FALSE (drumsImage.exists());
    // The staging folder tmp_op in settings must be gone after the rename.
    EXPECT_FALSE (folders.settings().getChildFile ("tmp_op").exists());
    EXPECT_TRUE (hasPack ("Beats") && ! hasPack ("Drums"));
    EXPECT_EQ (pack ("Beats").numPresets, 3u);

    answerText = "Drums";
    rename_pack (pack ("Beats"), ui);
    // Renaming back must restore the whole tree, image included, exactly as it was.
    EXPECT_EQ (snapshot(), before);
    // Only the second question is added; no problem prompt follows.
    EXPECT_EQ (prompts.size(), 2u); // no problem to tell
}

TEST_F (PackOperations, ARenameThatFailsHalfwayLeavesThePackAsItWas)
{
    // A folder where the image would go: the folder is moved before the image fails.
    image ("Beats.png").getChildFile ("inside").createDirectory();
    const auto before = snapshot();
    const auto outcome = rename_pack_to (pack ("Drums"), ui, "Beats");
    EXPECT_FALSE (outcome.changed);
    EXPECT_NE (outcome.problem, "");
    EXPECT_EQ (snapshot(), before);
}

TEST_F (PackOperations, ARenameOntoAnImageLeftBehindReplacesIt)
{
    PresetFolders::write (image ("Beats.png"), "left behind");
    EXPECT_TRUE (rename_pack_to (pack ("Drums"), ui, "Beats").changed);
    EXPECT_EQ (fileBytes (image ("Beats.png")), "drums image");
    EXPECT_FALSE (folders.settings().getChildFile ("tmp_op").exists());
}

TEST_F (PackOperations, StaleRecordsTheInitPackAndVoicePresetsAreNoPacksToActOn)
{
    const auto& stale = pack ("Other");
    // Moving the folder away leaves the Other record pointing at a path that no longer exists.
    ASSERT_TRUE (folders.pack ("Other").moveFileTo (folders.pack ("Moved")));
    folders.pack ("Voice Presets").getChildFile ("kick a").createDirectory();
    const auto voicePresetsPath = folders.pack ("Voice Presets").getFullPathName().toStdString();
    PresetDatabase::PackInfo voicePresets;
    voicePresets.name = "Voice Presets";
    voicePresets.path = voicePresetsPath;
    const auto before = snapshot();

    // The three records are the stale one, the database's first pack and a hand-built record for
    // the Voice Presets folder; every operation must report a problem for each of them.
    for (const auto* record : std::vector<const PresetDatabase::PackInfo*> { &stale, &ui.database->packs[0], &voicePresets })
    {
        EXPECT_NE (rename_pack_to (*record, ui, "Renamed").problem, "");
        EXPECT_NE (delete_pack_files (*record, ui).problem, "");
        EXPECT_NE (change_pack_image (*record, ui, drumsImage).problem, "");
    }
    EXPECT_EQ (snapshot(), before);
}

// Names refused for create and rename: each is logged and told, and nothing is touched.
class RefusedPackNames : public PackOperations, public ::testing::WithParamInterface<const char*>
{
};

TEST_P (RefusedPackNames, AreToldAndTouchNothing)
{
    // A Voice Presets folder with content exists, so that name is refused even though it is no
    // pack.
    folders.pack ("Voice Presets").getChildFile ("kick a").createDirectory();
    const auto before = snapshot();
    const ScopedLogCapture log;
    answerText = GetParam();

    create_pack (ui);
    rename_pack (pack ("Drums"), ui);

    // Each of create and rename asks once and then tells its problem once, which makes four
    // prompts.
    ASSERT_EQ (prompts.size(), 4u);
    for (const auto& [question, told] : { std::pair { prompts[0], prompts[1] }, std::pair { prompts[2], prompts[3] } })
    {
        EXPECT_EQ (told.title, question.title);
        EXPECT_NE (told.text, "");
        // The telling prompt has no text entry but offers cancel and confirm, under the same title
        // as the question.
        EXPECT_TRUE (! told.showTextEntry && told.showCancel && told.showConfirm);
    }
    EXPECT_TRUE (log.contains ("Refusing to create pack"));
    EXPECT_TRUE (log.contains ("Refusing to rename pack Drums"));
    EXPECT_EQ (snapshot(), before);
}

// The table holds blank names, path forms, the reserved Voice Presets and _default, and Other,
// which is already a pack.
INSTANTIATE_TEST_SUITE_P (Table,
                          RefusedPackNames,
                          ::testing::Values ("", "  ", ".", "..", "../x", "a/b", "a\\b", "/x", "Voice Presets", "_default", "Other"));

// The image chooser's answer.
struct ImageCase
{
    const char* label;
    // A trailing slash makes the test create a folder of that name instead of a file.
    const char* chosen; // file name in a folder of the user's; "" for the pack's current image
    juce::int64 size;
    bool confirm;
    const char* expectedText; // the prompt's text; nullptr: no prompt
    std::vector<std::string> expectedImages; // the pack's images afterwards
    bool changed;
};

void PrintTo (const ImageCase& c, std::ostream* os) { *os << c.label; }

class PackImageChoice : public PackOperations, public ::testing::WithParamInterface<ImageCase>
{
};

TEST_P (PackImageChoice, FollowsTheSizeLimitAndTheConfirmation)
{
    const auto& c = GetParam();
    auto chosen = drumsImage;
    if (*c.chosen != '\0')
    {
        const auto name = juce::String (c.chosen);
        // The trailing slash is trimmed from the file name, and a folder is created only when it
        // was there.
        chosen = folders.folders.getRoot().getChildFile ("mine").getChildFile (name.trimCharactersAtEnd ("/"));
        if (name.endsWith ("/"))
            chosen.createDirectory();
        else
            PresetFolders::write (chosen, std::string (static_cast<std::size_t> (c.size), 'i'));
    }
    // confirm is the rig's answer to the confirmation prompt.
    confirm = c.confirm;
    int rescans = 0;
    ui.database->databaseUpdated.connect ([&rescans] { ++rescans; });

    pack_image_chosen (pack ("Drums"), ui, chosen);

    if (c.expectedText == nullptr)
        EXPECT_TRUE (prompts.empty());
    else
    {
        ASSERT_EQ (prompts.size(), 1u);
        EXPECT_EQ (prompts[0].title, "Change image of pack Drums");
        EXPECT_EQ (prompts[0].text, c.expectedText);
    }
    std::vector<std::string> images;
    for (const auto& file : findImagesOfPack ("Drums"))
        images.push_back (file.getFileName().toStdString());
    std::sort (images.begin(), images.end());
    EXPECT_EQ (images, c.expectedImages);
    // A rescan happens exactly in the cases where the image changed.
    EXPECT_EQ (rescans > 0, c.changed);
    if (c.changed)
        EXPECT_EQ (fileBytes (image ("Drums" + chosen.getFileExtension())), fileBytes (chosen));
    else
        EXPECT_EQ (fileBytes (drumsImage), "drums image");
    EXPECT_EQ (fileBytes (image ("_DEFAULT.png")), "stock image");
}

// A size of 10'000'000 bytes is accepted and 10'000'001 is refused with the too-big text. A JPG
// replaces the png instead of being added beside it, choosing the current image changes nothing,
// and a folder gives no prompt at all.
INSTANTIATE_TEST_SUITE_P (
    Table,
    PackImageChoice,
    ::testing::Values (
        ImageCase { "exactly the limit", "Big.png", 10'000'000, true, "Big.png", { "Drums.png" }, true },
        ImageCase { "one byte over", "Big.png", 10'000'001, true, "Big.png is too big...", { "Drums.png" }, false },
        ImageCase { "other extension keeps its case", "Photo.JPG", 100, true, "Photo.JPG", { "Drums.JPG" }, true },
        ImageCase { "cancelled", "Photo.jpeg", 100, false, "Photo.jpeg", { "Drums.png" }, false },
        ImageCase { "the current image", "", 0, true, "Drums.png", { "Drums.png" }, false },
        ImageCase { "a folder", "Folder.png/", 0, true, nullptr, { "Drums.png" }, false }),
    [] (const auto& info) {
        auto label = std::string (info.param.label);
        for (auto& ch : label)
            if (! std::isalnum (static_cast<unsigned char> (ch)))
                ch = '_';
        return label;
    });

TEST_F (PackOperations, DeletingFactoryIsRefusedAndOtherPacksGoWithTheirImages)
{
    folders.writePreset ("Factory", "One.vesk", "One");
    folders.writePreset ("factory", "Two.vesk", "Two");
    ui.database->rescan();
    const auto before = snapshot();

    delete_pack (pack ("Factory"), ui);
    ASSERT_EQ (prompts.size(), 1u);
    // Only the exact name Factory is refused as the factory pack; the lower-case factory is asked
    // about and then deleted.
    EXPECT_EQ (prompts[0].title, "Can't delete factory pack: Factory");
    EXPECT_EQ (snapshot(), before);

    delete_pack (pack ("factory"), ui);
    EXPECT_EQ (prompts.back().title, "Delete pack: factory");
    EXPECT_EQ (prompts.back().text, "are you sure you want to delete this pack?");
    // The pack goes together with its image, which the scan may have given it.
    EXPECT_FALSE (folders.pack ("factory").exists() || image ("factory.png").exists());

    delete_pack (pack ("Drums"), ui);
    EXPECT_FALSE (folders.pack ("Drums").exists() || drumsImage.exists());
    EXPECT_TRUE (folders.pack ("Factory").isDirectory() && folders.pack ("Other").isDirectory());
    EXPECT_EQ (fileBytes (image ("_DEFAULT.png")), "stock image");
    EXPECT_TRUE (hasPack ("Factory") && ! hasPack ("Drums") && ! hasPack ("factory"));
}

// New packs and the stock-image counter.
struct CreateCase
{
    const char* label;
    std::vector<std::string> generic; // files in "generic"
    const char* counter; // nullptr: no counter file
    std::vector<std::string> expectedImages; // per new pack in turn: the stock image it got, "" for the default
    const char* expectedCounter; // nullptr: still no counter file
};

void PrintTo (const CreateCase& c, std::ostream* os) { *os << c.label; }

class NewPacks : public PackOperations, public ::testing::WithParamInterface<CreateCase>
{
};

TEST_P (NewPacks, TakeTheStockImagesInTurn)
{
    const auto& c = GetParam();
    const auto generic = folders.settings().getChildFile ("generic");
    for (const auto& name : c.generic)
        PresetFolders::write (generic.getChildFile (name), "stock " + name);
    if (c.counter != nullptr)
        PresetFolders::write (generic.getChildFile ("img.vesk"), c.counter);
    std::vector<std::string> selected;
    // Each new pack must be selected once, in creation order, and carry the user tag.
    ui.packSelected.connect ([&selected] (const PresetDatabase::PackInfo& p) {
        EXPECT_TRUE (p.pack_user_tag);
        selected.emplace_back (p.name);
    });

    std::vector<std::string> names, images;
    for (std::size_t i = 0; i < c.expectedImages.size(); ++i)
    {
        answerText = "New " + std::to_string (i);
        create_pack (ui);
        names.push_back (answerText);
        EXPECT_TRUE (folders.pack (answerText).isDirectory());
        const auto newImage = image (answerText + ".png");
        // Without a stock image of its own, the scan gives the pack a copy of the default image.
        const auto bytes = fileBytes (newImage);
        // Stock files hold "stock " plus their name, so dropping the first six characters of
        // "stock A.png" gives "A.png"; the default image's bytes map to "".
        images.push_back (bytes == "stock image" ? "" : bytes.substr (6));
    }
    EXPECT_EQ (images, c.expectedImages);
    EXPECT_EQ (selected, names);
    const auto counter = generic.getChildFile ("img.vesk");
    EXPECT_EQ (counter.existsAsFile() ? std::optional (fileBytes (counter)) : std::nullopt,
               c.expectedCounter ? std::optional<std::string> (c.expectedCounter) : std::nullopt);
}

// The png files are taken in a case-insensitive order, A.png, b.png, X.png. A count of 4 picks
// index 1, b.png, and leaves 2, while a count of -2 picks nothing twice, then A.png, and leaves 1.
// D.PNG is given a turn but not copied.
INSTANTIATE_TEST_SUITE_P (
    Table,
    NewPacks,
    ::testing::Values (
        CreateCase { "in sorted order round and round", { "X.png", "b.png", "A.png" }, nullptr, { "A.png", "b.png", "X.png", "A.png" }, "1" },
        CreateCase { "letters count as zero", { "X.png", "b.png", "A.png" }, "abc", { "A.png" }, "1" },
        CreateCase { "blanks and a sign before the digits", { "X.png", "b.png", "A.png" }, " \t+4x", { "b.png" }, "2" },
        CreateCase { "negative selects nothing but counts", { "X.png", "b.png", "A.png" }, "-2", { "", "", "A.png" }, "1" },
        CreateCase { "beyond 32 bits", { "X.png", "b.png", "A.png" }, "99999999999", { "b.png" }, "2" },
        CreateCase { "an upper-case extension is listed but not copied", { "A.png", "D.PNG" }, "1", { "", "A.png" }, "1" },
        CreateCase { "no PNG leaves the counter alone", { "photo.jpg" }, "5", { "", "" }, "5" },
        CreateCase { "no PNG and no counter", {}, nullptr, { "" }, nullptr }),
    [] (const auto& info) {
        auto label = std::string (info.param.label);
        for (auto& ch : label)
            if (! std::isalnum (static_cast<unsigned char> (ch)))
                ch = '_';
        return label;
    });

TEST (PackVisibility, IsHiddenOnlyByABooleanFalseAndNeverThrows)
{
    // Only an object whose Drums entry has an is_active of boolean false hides the pack; null,
    // arrays, other keys, a string or a zero leave it shown.
    const std::vector<std::pair<json, bool>> cases {
        { nullptr, true },
        { json::object(), true },
        { json::array(), true },
        { { { "Drums", { { "is_active", false } } } }, false },
        { { { "Drums", { { "is_active", true } } } }, true },
        { { { "Drums", json::object() } }, true },
        { { { "Other", { { "is_active", false } } } }, true },
        { { { "Drums", 3 } }, true },
        { { { "Drums", { { "is_active", "no" } } } }, true },
        { { { "Drums", { { "is_active", 0 } } } }, true },
    };
    for (const auto& [value, shown] : cases)
    {
        qlib::state::StateValue<json> state { "preset_packs_state", value };
        // The dumped value is printed with any failure, so the failing case can be told apart.
        EXPECT_EQ (isPackActive (state, "Drums"), shown) << value.dump();
    }
}
} // namespace
