// The browser's shared state on a fixture folder: the current preset as the plug-in state names
// it, the order of its signals, and the store its components live in.
#include <gtest/gtest.h>

#include "PresetTestSupport.h"

#include <presets/PresetsUIState.h>

#include <vector>

using namespace quenz::presets;
using namespace quenz::presets::test;

namespace
{
// Builds a preset text with a chosen id, so that two files can share one id.
std::string presetWithId (const std::string& name, const std::string& id)
{
    return presetText (name, "quenz", id);
}

// Two distinct 32-character ids.
const std::string idA (32, 'a');
const std::string idB (32, 'b');

/** A folder with INIT, "Factory" (A) and "User" (B, and a copy of A under another name). */
struct UiFolder
{
    // Writes INIT, A in "Factory", and B plus a second file carrying A's id in "User", so two
    // records share idA.
    UiFolder()
    {
        folders.writeInit();
        fileA = PresetFolders::write (folders.pack ("Factory").getChildFile ("A.vesk"), presetWithId ("A", idA));
        PresetFolders::write (folders.pack ("User").getChildFile ("B.vesk"), presetWithId ("B", idB));
        copyOfA = PresetFolders::write (folders.pack ("User").getChildFile ("Copy of A.vesk"), presetWithId ("A", idA));
    }

    PresetFolders folders;
    juce::File fileA, copyOfA;
};

/** The folder first, then a plug-in state and the browser state, which scans it. */
struct UiRig : UiFolder
{
    StateRig rig;
    PresetsUIState ui { rig.state, nullptr };
};

// Records its number on destruction, so tests can check the order and count of destructions.
struct Counted : juce::Component
{
    explicit Counted (std::vector<int>& log, int id) : destroyed (log), number (id) {}
    ~Counted() override { destroyed.push_back (number); }
    std::vector<int>& destroyed;
    int number;
};

// Needs 64-byte alignment, larger than the arena's 8-byte minimum.
struct alignas (64) OverAligned : juce::Component
{
};
} // namespace

// The counts sit either side of 32, the point past which the arena uses the heap. A clear destroys
// components in creation order, and the arena can be filled again afterwards.
TEST (ComponentArena, DestroysEveryComponentOnceInCreationOrderAcrossTheMoveToTheHeap)
{
    for (const int count : { 5, 32, 33, 100 })
    {
        std::vector<int> destroyed;
        {
            ComponentArena arena;
            for (int i = 0; i < count; ++i)
                arena.make<Counted> (destroyed, i);
            EXPECT_EQ (arena.usesHeap(), count > 32) << count;
            EXPECT_EQ (arena.size(), (std::size_t) count);
            arena.clear();
            ASSERT_EQ ((int) destroyed.size(), count);
            for (int i = 0; i < count; ++i)
                EXPECT_EQ (destroyed[(std::size_t) i], i);
            arena.make<Counted> (destroyed, 1000); // refilled after a clear, destroyed with the arena
        }
        EXPECT_EQ ((int) destroyed.size(), count + 1);
        EXPECT_EQ (destroyed.back(), 1000);
    }
}

TEST (ComponentArena, AlignsEachComponentToAtLeastEightBytes)
{
    ComponentArena arena;
    for (int i = 0; i < 3; ++i)
    {
        // Plain components must land on 8-byte boundaries, and over-aligned types on their own
        // alignment.
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (arena.make<juce::Component>()) % 8, 0u);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (arena.make<OverAligned>()) % 64, 0u);
    }
}

TEST (PresetsUIState, ConstructionScansAndFindsTheCurrentPreset)
{
    UiRig r;
    ASSERT_GE (r.ui.database->numPacks, 3u);
    // The load goes through the plug-in state, not the browser, and currentPreset still follows
    // it.
    ASSERT_TRUE (r.rig.state.loadPresetFromFile (r.fileA));
    ASSERT_NE (r.ui.currentPreset, nullptr);
    EXPECT_EQ (r.ui.currentPreset->path, r.fileA.getFullPathName().toStdString());
    EXPECT_FALSE (r.ui.isShowingBrowser.get());
}

// An unknown id or a missing id leaves A current without a signal. Any non-object value, or an id
// that is not a string, clears the current preset and signals nullptr.
TEST (PresetsUIState, WhatThePresetStateHoldsDecidesTheCurrentPreset)
{
    UiRig r;
    r.ui.loadPreset (r.fileA.getFullPathName().toStdString());
    const auto* a = r.ui.currentPreset;
    ASSERT_NE (a, nullptr);

    struct Case
    {
        const char* what;
        nlohmann::json value;
        bool told; // listeners hear of it
        bool none; // no preset afterwards (else A stays)
    };
    for (const auto& [what, value, told, none] : std::initializer_list<Case> {
             { "an id no record has", { { "preset_id", std::string (32, 'f') } }, false, false },
             { "no id at all", nlohmann::json::object(), false, false },
             { "null", nullptr, true, true },
             { "a number", 42, true, true },
             { "an array", nlohmann::json::array ({ 1, 2 }), true, true },
             { "an id that is a number", { { "preset_id", 7 } }, true, true },
         })
    {
        // Reset to A on each pass so every case starts from the same current preset.
        r.rig.state.nonParams.preset_state.set ({ { "preset_id", idA } });
        r.ui.syncCurrentPreset();
        ASSERT_EQ (r.ui.currentPreset, a) << what;

        std::vector<const PresetDatabase::PresetInfo*> heard;
        const qlib::signals::scoped_connection listening = r.ui.currentPresetChanged.connect ([&] (const PresetDatabase::PresetInfo* p) { heard.push_back (p); });
        r.rig.state.nonParams.preset_state.set (value);
        EXPECT_EQ (heard.size(), told ? 1u : 0u) << what;
        if (told)
        {
            EXPECT_EQ (heard.front(), nullptr) << what;
        }
        EXPECT_EQ (r.ui.currentPreset, none ? nullptr : a) << what;
    }
}

// When records share an id, the loaded path decides which is current. A rescan or a failed load
// keeps that choice, while a state that only names the id picks the first record, fileA in
// "Factory".
TEST (PresetsUIState, AmongCopiesWithOneIdTheLoadedFileIsCurrent)
{
    UiRig r;
    const auto copyPath = r.copyOfA.getFullPathName().toStdString();
    const auto firstPath = r.fileA.getFullPathName().toStdString();

    r.ui.loadPreset (copyPath);
    ASSERT_NE (r.ui.currentPreset, nullptr);
    EXPECT_EQ (r.ui.currentPreset->path, copyPath);
    r.ui.database->rescan(); // a rescan keeps the loaded copy
    EXPECT_EQ (r.ui.currentPreset->path, copyPath);

    r.ui.loadPreset (firstPath);
    EXPECT_EQ (r.ui.currentPreset->path, firstPath);

    // A failed load leaves the choice as it was.
    r.ui.loadPreset ((r.folders.root().getFullPathName() + "/missing.vesk").toStdString());
    r.ui.database->rescan();
    EXPECT_EQ (r.ui.currentPreset->path, firstPath);

    // Named by the host's project alone: the first record with the id.
    UiRig other;
    other.rig.state.nonParams.preset_state.set ({ { "preset_id", idA } });
    ASSERT_NE (other.ui.currentPreset, nullptr);
    EXPECT_EQ (other.ui.currentPreset->path, other.fileA.getFullPathName().toStdString());
}

TEST (PresetsUIState, ARescanRebuildsTheIndexAndListsBeforeMarkingTheCurrentPreset)
{
    UiRig r;
    r.ui.loadPreset (r.fileA.getFullPathName().toStdString());
    std::vector<std::string> order;
    qlib::signals::scoped_connection_container listening;
    listening += r.ui.presetsListChanged.connect ([&] { order.push_back ("list, " + std::to_string (r.ui.searchIndex.entries.size()) + " entries"); });
    listening += r.ui.currentPresetChanged.connect ([&] (const PresetDatabase::PresetInfo* p) { order.push_back (p != nullptr ? std::string (p->name) : "none"); });

    PresetFolders::write (r.folders.pack ("User").getChildFile ("C.vesk"), presetWithId ("C", std::string (32, 'c')));
    r.ui.database->rescan();
    // Five entries are INIT, A, B, the copy and the new C. The list signal fires after the index
    // is rebuilt, and only then is A marked current.
    EXPECT_EQ (order, (std::vector<std::string> { "list, 5 entries", "A" }));
}

TEST (PresetsUIState, ShowingAPackOrHidingItTellsTheLists)
{
    UiRig r;
    int told = 0;
    const qlib::signals::scoped_connection listening = r.ui.packsStateChanged.connect ([&] { ++told; });
    // Deactivating one pack through preset_packs_state fires packsStateChanged exactly once.
    r.rig.state.nonParams.preset_packs_state.set ({ { "User", { { "is_active", false } } } });
    EXPECT_EQ (told, 1);
}

// Two browser states share one database object but keep their own isShowingBrowser. Each logs its
// arena's stats once when destroyed: one shows a component allocated, the other none.
TEST (PresetsUIState, TwoStatesShareOneDatabaseAndLogTheirArenaOnceEach)
{
    PresetFolders folders;
    folders.writeInit();
    StateRig first, second;
    ScopedLogCapture log;
    {
        PresetsUIState a { first.state, nullptr };
        PresetsUIState b { second.state, nullptr };
        EXPECT_EQ (a.database.get(), b.database.get());
        a.isShowingBrowser.set (true);
        EXPECT_FALSE (b.isShowingBrowser.get());
        a.componentArena.make<juce::Component>();
    }
    EXPECT_EQ (log.count ("Presets Component Arena stats: Components Allocated: 1, Bytes Allocated: 8192, Bytes Used: "), 1);
    EXPECT_EQ (log.count ("Presets Component Arena stats: Components Allocated: 0, Bytes Allocated: 8192, Bytes Used: 0"), 1);
}
