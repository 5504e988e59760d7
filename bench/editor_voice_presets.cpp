// The voice preset list on the mix page: opening it on a voice folder of 500 presets (the folder
// read, sorted, and the visible rows painted), then closing it.
//
// Goal: under about 20 ms.
#include <benchmark/benchmark.h>

#include "EditorBench.h"

#include <gui/CreateEditor.h>
#include <gui/Edit_Section.h>
#include <gui/Mix_Edit_Section.h>
#include <gui/Voice_Preset_Box.h>
#include <gui/Voice_Preset_Menu.h>
#include <presets/VoicePresets.h>
#include <processor/Quenz.h>

#include <cstdlib>
#include <memory>

namespace
{
/** Points the data folders at a new temporary folder for the rest of the process; removed at exit. */
struct Voice_Preset_Folders
{
    Voice_Preset_Folders()
    {
        setenv ("XDG_DATA_HOME", root.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
        setenv ("XDG_CONFIG_HOME", root.getChildFile ("config").getFullPathName().toRawUTF8(), 1);
    }
    ~Voice_Preset_Folders() { root.deleteRecursively(); }

    /** The kick's folder holds "init" and `count` - 1 copies of it. */
    void fill (int count) const
    {
        const auto folder = quenz::presets::getVoicePresetFolder (quenz::Voice::Kick_A);
        const auto init = folder.getChildFile (quenz::presets::initVoicePresetFileName.data());
        for (int i = 1; i < count; ++i)
            init.copyFileTo (folder.getChildFile ("kick " + juce::String (i).paddedLeft ('0', 3) + quenz::presets::voicePresetExtension.data()));
    }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenz-voice-preset-bench", "");
};

void BM_VoicePresetListOpen (benchmark::State& state)
{
    static const Voice_Preset_Folders folders;
    const juce::ScopedJuceInitialiser_GUI juce;
    quenz::Quenz plugin { &quenz::gui::createEditor };
    folders.fill ((int) state.range (0));
    const std::unique_ptr<juce::AudioProcessorEditor> window { plugin.createEditor() };
    auto& editor = quenz::bench::inner_of (*window);
    auto& box = *dynamic_cast<quenz::gui::Edit_Section&> (*editor.row_child (7)).mix->preset_box;

    juce::Image image { juce::Image::ARGB, box.menu.getWidth(), box.menu.getHeight(), true };
    for (auto _ : state)
    {
        box.open_list();
        juce::Graphics g { image };
        box.menu.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (20, 20));
        box.close_panels();
    }
    state.counters["files"] = (double) box.menu.files.size();
}
BENCHMARK (BM_VoicePresetListOpen)->Arg (500)->Unit (benchmark::kMillisecond);
} // namespace
