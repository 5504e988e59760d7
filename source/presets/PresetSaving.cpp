/*
 * Runs the save dialogue as a chain of prompts through ui.showConfirmCancel, each step continuing
 * in the callback of the one before. askPresetName asks for a name, and savePreset asks for the
 * pack. placePreset builds the target file and asks before overwriting an existing one.
 * writeAndTell calls writePresetFile and reports a failure. The callbacks hold a pointer to the UI
 * state, so it must outlive any open prompt.
 */
#include "PresetSaving.h"

#include "PresetFile.h"
#include "PresetLoading.h"

#include <plugin/Logger.h>

namespace quenz::presets
{
namespace
{
    using Setup = PresetsUIState::ConfirmCancelSetup;
    using Answer = PresetsUIState::ConfirmCancelReturn;

    const PresetDatabase::PackInfo* chosenPack (const PresetsUIState& ui)
    {
        // Null when no selector callback is set or when it reports no pack.
        return ui.getSelectedPack ? ui.getSelectedPack() : nullptr;
    }

    /** Writes the file; a failure is told with a prompt whose one button only closes it. */
    void writeAndTell (PresetsUIState& ui, const juce::File& target, const juce::String& name)
    {
        if (writePresetFile (ui, target))
            return;
        if (ui.showConfirmCancel)
            ui.showConfirmCancel (Setup { &ui, "Unable to save preset " + name, {}, false, false, true, false }, [] (const Answer&) {});
    }
} // namespace

void askPresetName (PresetsUIState& ui)
{
    // Without a prompt function nothing is asked and nothing is saved.
    if (! ui.showConfirmCancel)
        return;
    ui.showConfirmCancel (Setup { &ui, "Save preset, please type the name", {}, true, true, true, false },
                          [uiPtr = &ui] (const Answer& answer) { uiPtr->savePreset (answer.text); });
}

juce::String packQuestionLine (const PresetsUIState& ui)
{
    const auto* pack = chosenPack (ui);
    return pack != nullptr ? juce::String::fromUTF8 (pack->name.data(), (int) pack->name.size()) : juce::String (noUserPackLine);
}

void placePreset (PresetsUIState& ui, const juce::String& name)
{
    const auto* pack = chosenPack (ui);
    if (pack == nullptr)
    {
        qlib::plugin::log ("Not saving preset {}: there is no user pack", name.toStdString());
        return;
    }
    const juce::File folder (juce::String::fromUTF8 (pack->path.data(), (int) pack->path.size()));
    // Created when missing, because writePresetFile refuses a pack folder that does not exist.
    folder.createDirectory();
    const auto target = getPresetTargetFile (folder, name);
    // The name as the file has it (an empty name makes ".vesk", whose name JUCE reads as all
    // extension).
    const auto fileName = target.getFileName().dropLastCharacters (5);
    if (! target.existsAsFile())
    {
        writeAndTell (ui, target, fileName);
        return;
    }
    const auto title = "are you sure you want to overwrite \"" + fileName + "\"?";
    // The target and name are captured by value, and the callback does not look at the answer's
    // contents.
    ui.showConfirmCancel (Setup { &ui, title, {}, false, true, true, false }, [uiPtr = &ui, target, fileName] (const Answer&) { writeAndTell (*uiPtr, target, fileName); });
}

void PresetsUIState::savePreset (const juce::String& name)
{
    if (! showConfirmCancel)
    {
        qlib::plugin::log ("No prompt to ask where to save preset {}", name.toStdString());
        return;
    }
    // The browser replaces this line with the pack its selector chooses when it shows the grid.
    const auto* pack = chosenPack (*this);
    // With no pack the second line is empty.
    const auto line = pack != nullptr ? juce::String::fromUTF8 (pack->name.data(), (int) pack->name.size()) : juce::String();
    showConfirmCancel (Setup { this, "Select where to save your preset", line, false, true, true, true },
                       [this, name] (const Answer&) { placePreset (*this, name); });
}
} // namespace quenz::presets
