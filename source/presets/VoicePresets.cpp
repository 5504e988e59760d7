/*
 * Keeps per-voice parameter presets for the drum voices. At construction it builds, per voice, a
 * set of references to that voice's parameters, and writes the voice's init file when it is
 * missing. Saving checks the target file, serialises the set to JSON and writes it atomically as
 * UTF-16LE text. Loading reads a size-bounded file, checks that each parameter member is a number,
 * then applies it. Both record the file's name in the extra state, and they fail only by logging
 * and returning false.
 */
#include "VoicePresets.h"

#include "FolderListing.h"

#include <dsp/voices/DrumVoice.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <parameters/blocks/VoiceTable.h>
#include <state/ExtraState.h>
#include <state/FileAccess.h>
#include <state/SettingsFolder.h>

#include <plugin/Logger.h>
#include <state/JsonParsing.h>
#include <state/ParameterValues.h>
#include <state/TextCodec.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace quenz::presets
{
namespace
{
    // voiceAt maps the raw number to a known voice; a number outside the voice table gives
    // nullopt, which every caller here treats as no voice.
    std::optional<std::size_t> indexOf (Voice voice) noexcept
    {
        if (const auto known = voiceAt (static_cast<int> (voice)))
            return toIndex (*known);
        return std::nullopt;
    }

    juce::File getVoicePresetsRoot()
    {
        return getPresetsRoot().getChildFile ("Voice Presets");
    }

    /** The voice's folder without creating it. */
    juce::File voicePresetFolderPath (Voice voice)
    {
        if (const auto index = indexOf (voice))
        {
            const auto name = voiceTable[*index].enumeratorName;
            return getVoicePresetsRoot().getChildFile (juce::String (name.data(), name.size()));
        }
        // A voice with no table entry falls back to the root folder itself; save targets are still
        // refused for it in checkSaveTarget.
        return getVoicePresetsRoot();
    }

    std::string folderNameForLog (Voice voice)
    {
        if (const auto index = indexOf (voice))
            return std::string (voiceTable[*index].enumeratorName);
        // Without a table entry the log shows the raw number, e.g. "#12" for a voice cast from 12.
        return fmt::format ("#{}", static_cast<int> (voice));
    }

    std::string pathForLog (const juce::File& file)
    {
        return file.getFullPathName().toStdString();
    }

    /** Adds a parameter the set refers to (the state owns it); empty slots are skipped. */
    void addToSet (qlib::params::ParamHolder& set, qlib::params::FloatParameter* parameter)
    {
        if (parameter == nullptr)
            return;
        qlib::core::OptionalPointer<qlib::params::FloatParameter> reference { parameter, false };
        set.add (reference);
    }

    void addSections (qlib::params::ParamHolder& set, const Array<TweakParams, 6>& sections)
    {
        for (const auto& section : sections)
            for (auto* parameter : section.params)
                addToSet (set, parameter);
    }

    void fillSet (qlib::params::ParamHolder& set, const dsp::DrumVoice& voice)
    {
        for (auto* parameter : voice.getMainParameters())
            addToSet (set, parameter);

        if (voice.effects != nullptr)
        {
            const auto amounts = voice.effects->getAmountParameters();
            // At most the first four amount parameters join the set, even when the effect reports
            // more.
            for (std::size_t i = 0; i < std::min<std::size_t> (amounts.size(), 4); ++i)
                addToSet (set, amounts[i]);
        }
        if (voice.mixerParams != nullptr)
            addToSet (set, voice.mixerParams->send.level.get());

        addSections (set, voice.getParameterSections());
        if (voice.effects != nullptr)
            addSections (set, voice.effects->getParameterSection());
    }

    /**
     * Why `file` may not be written as a voice preset of `voice`, or nothing. Only a plain name
     * directly in the voice's folder is accepted: a name typed as ".." or "../x" would otherwise
     * reach other folders.
     */
    std::optional<std::string> checkSaveTarget (Voice voice, const juce::File& file)
    {
        if (! indexOf (voice))
            return fmt::format ("there is no voice {}", static_cast<int> (voice));
        // Comparing the parent with the folder path rejects a default File, a file in a subfolder
        // and any file outside the voice's folder.
        if (file == juce::File {} || file.getParentDirectory() != voicePresetFolderPath (voice))
            return fmt::format ("the file is not in the voice's folder {}", pathForLog (voicePresetFolderPath (voice)));

        const auto name = file.getFileName().toStdString();
        const auto extensionLength = voicePresetExtension.size();
        // The length test rejects a name that is only the extension, so a name with nothing before
        // the extension is refused; the extension compare ignores ASCII case.
        if (name.size() <= extensionLength
            || ! equalsIgnoringAsciiCase (std::string_view (name).substr (name.size() - extensionLength), voicePresetExtension))
            return fmt::format ("the file's name is not a name followed by {}", voicePresetExtension);
        return std::nullopt;
    }

    /** The file's JSON object, checked against the set; throws with the reason otherwise. */
    nlohmann::json readVoicePresetFile (const juce::File& file, const qlib::params::ParamHolder& set)
    {
        const auto bytes = readFileBounded (file, maxVoicePresetFileBytes);
        auto json = qlib::state::parseJson (qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size()));
        if (! json.is_object())
            throw std::invalid_argument (fmt::format ("the file holds {}, not an object", json.type_name()));

        // Only members named by a parameter of the set are checked: extra members are ignored,
        // missing ones allowed, and the first non-number aborts the whole load.
        set.doForAllParameters ([&json] (const auto& parameter, std::size_t) {
            const auto member = json.find (parameter.paramID.toStdString());
            if (member != json.end() && ! member->is_number())
                throw std::invalid_argument (fmt::format ("\"{}\" must be a number, but is {}", parameter.paramID.toStdString(), member->type_name()));
        });
        return json;
    }
} // namespace

juce::File getVoicePresetFolder (Voice voice)
{
    const auto folder = voicePresetFolderPath (voice);
    if (! folder.isDirectory())
    {
        // A failed creation is only logged; the path is still returned, so a later write there
        // fails and is reported by its caller.
        const auto created = folder.createDirectory();
        if (created.failed())
            qlib::plugin::log ("Unable to create voice preset folder {}: {}", pathForLog (folder), created.getErrorMessage().toStdString());
    }
    return folder;
}

VoicePresets::VoicePresets (const std::array<dsp::DrumVoice*, numVoices>& voices, state::ExtraState& extraStateToUse)
    : extraState (&extraStateToUse)
{
    for (std::size_t i = 0; i < numVoices; ++i)
    {
        const auto voice = static_cast<Voice> (i);
        auto& set = holders[i];
        fillSet (set, *voices[i]);
        qlib::plugin::log ("Set up voice presets for voice {}, {} params", voices[i]->getName(), set.count());

        // Written once, while every parameter still holds its default; never rewritten.
        const auto init = getVoicePresetFolder (voice).getChildFile (juce::String (initVoicePresetFileName.data(), initVoicePresetFileName.size()));
        // An existing init file is never overwritten, so it keeps the defaults from the first run.
        if (! init.exists())
            saveVoicePreset (voice, init);
    }
}

bool VoicePresets::saveVoicePreset (Voice voice, const juce::File& file)
{
    qlib::plugin::log ("Saving preset for voice {} to file {}", folderNameForLog (voice), pathForLog (file));
    if (const auto refusal = checkSaveTarget (voice, file))
    {
        qlib::plugin::log ("Unable to save voice preset to file {}: {}", pathForLog (file), *refusal);
        return false;
    }

    try
    {
        const auto json = qlib::state::serializeParameters (getParameterSet (voice));
        // Serialisation and writing share one try, so an exception in either returns false and the
        // remembered name stays unchanged.
        replaceFileAtomically (file, qlib::state::text::utf8ToUtf16LE (json.dump(), true));
    }
    catch (const std::exception& e)
    {
        qlib::plugin::log ("Unable to save voice preset to file {}: {}", pathForLog (file), e.what());
        return false;
    }

    // The name is remembered only after a successful write.
    rememberPresetName (voice, file);
    return true;
}

bool VoicePresets::loadVoicePreset (Voice voice, const juce::File& file)
{
    qlib::plugin::log ("Loading preset for voice {} from file {}", folderNameForLog (voice), pathForLog (file));
    try
    {
        // This check comes before getParameterSet, which would silently fall back to voice 0 for
        // an unknown voice.
        if (! indexOf (voice))
            throw std::invalid_argument (fmt::format ("there is no voice {}", static_cast<int> (voice)));

        const auto& set = getParameterSet (voice);
        const auto json = readVoicePresetFile (file, set);
        // Applying the values is inside the try, so an exception from deserialisation also returns
        // false without recording the name.
        qlib::state::deserializeParameters (set, json);
    }
    catch (const std::exception& e)
    {
        qlib::plugin::log ("Error loading voice preset from file {}: {}", pathForLog (file), e.what());
        return false;
    }

    rememberPresetName (voice, file);
    return true;
}

void VoicePresets::rememberPresetName (Voice voice, const juce::File& file)
{
    const auto index = indexOf (voice);
    if (! index)
        return;
    // The whole array is copied, edited and set back, so the state value receives one complete
    // replacement.
    auto names = extraState->voice_preset_states.get();
    names[*index] = file.getFileNameWithoutExtension().toStdString();
    extraState->voice_preset_states.set (std::move (names));
}

const qlib::params::ParamHolder& VoicePresets::getParameterSet (Voice voice) const noexcept
{
    // An unknown voice yields holder 0; saveVoicePreset and loadVoicePreset test the voice before
    // calling this.
    return holders[indexOf (voice).value_or (0)];
}

std::array<std::string, numVoices> copyVoicePresetNames (const state::ExtraState& extraState)
{
    return extraState.voice_preset_states.get();
}
} // namespace quenz::presets
