/*
 * Checks the factory files. The embedded INIT preset must equal a preset written now from the
 * parameter defaults. installFactoryFiles must copy INIT, the default thumbnail and the generic
 * pack images into the settings folder only where no file or folder of that name exists, logging a
 * failed write and going on with the rest.
 */
#include "PresetTestSupport.h"

#include <presets/FactoryFiles.h>

#include <gtest/gtest.h>

namespace
{
using namespace quenz::presets;
using namespace quenz::presets::test;

TEST (FactoryFiles, TheInitPresetHoldsTheParameterDefaultsInTheWritersLayout)
{
    const StateRig rig;
    const auto embedded = std::string (findEmbeddedFile ("INIT.vesk"));
    ASSERT_FALSE (embedded.empty());
    // The embedded preset's own id is reused for the expected file, so only parameters and layout
    // can differ; a missing id reads as empty and fails the size check.
    const auto id = nlohmann::json::parse (embedded).value ("preset_id", std::string {});
    EXPECT_EQ (id.size(), 32u);

    const auto expected = getPresetFileText (makePresetDocument (rig.state, "INIT", id, "VESK Audio"));
    if (embedded != expected)
    {
        // A parameter or its default changed: the up-to-date file goes beside the test program.
        const auto update = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("INIT.vesk");
        update.replaceWithData (expected.data(), expected.size());
        FAIL() << "assets/presets/INIT.vesk is out of date; copy " << update.getFullPathName() << " over it";
    }
}

TEST (FactoryFiles, AreWrittenOnlyWhereNothingOfTheirNameIs)
{
    const PresetFolders folders;
    const auto init = folders.settings().getChildFile ("INIT.vesk");
    const auto image = folders.settings().getChildFile ("thumbnails/_DEFAULT.png");

    installFactoryFiles();
    EXPECT_EQ (fileBytes (init), findEmbeddedFile ("INIT.vesk"));
    EXPECT_EQ (fileBytes (image), findEmbeddedFile ("_DEFAULT.png"));
    // Matching bytes is not enough: the image must also decode as a PNG.
    EXPECT_TRUE (juce::PNGImageFormat::loadFrom (image).isValid());
    for (const auto name : genericPackImages)
    {
        const auto stock = folders.settings().getChildFile ("generic").getChildFile (juce::String (name.data(), name.size()));
        EXPECT_EQ (fileBytes (stock), findEmbeddedFile (name)) << name;
        EXPECT_TRUE (juce::PNGImageFormat::loadFrom (stock).isValid()) << name;
    }

    // A user's own INIT stays; a folder where the image would go stays too.
    PresetFolders::write (init, "mine");
    ASSERT_TRUE (image.deleteFile());
    ASSERT_TRUE (image.createDirectory());
    installFactoryFiles();
    EXPECT_EQ (fileBytes (init), "mine");
    EXPECT_TRUE (image.isDirectory());
}

TEST (FactoryFiles, AFailedWriteIsLoggedAndTheOtherFileStillComes)
{
    const PresetFolders folders;
    // A file where the thumbnails folder should be.
    PresetFolders::write (folders.settings().getChildFile ("thumbnails"), "x");
    const ScopedLogCapture log;
    installFactoryFiles();
    EXPECT_TRUE (log.contains ("Unable to install factory file " + folders.settings().getChildFile ("thumbnails/_DEFAULT.png").getFullPathName().toStdString() + ": "));
    EXPECT_EQ (fileBytes (folders.settings().getChildFile ("INIT.vesk")), findEmbeddedFile ("INIT.vesk"));
}
} // namespace
