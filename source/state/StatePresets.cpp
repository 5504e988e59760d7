// Kit presets as the state sees them: loading a preset document into the parameters and values,
// and the check that marks the current preset as edited.
#include "State.h"

#include "FileAccess.h"
#include "PresetParameterBatch.h"

#include <dsp/ApproximatelyEqual.h>
#include <plugin/Logger.h>
#include <state/JsonParsing.h>
#include <state/ParameterValues.h>
#include <state/TextCodec.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace quenz::state
{
namespace
{
    /** The pitch-snap bits a state can hold: one per voice. */
    constexpr std::uint32_t voiceBits = (std::uint32_t { 1 } << numVoices) - 1;

    /**
     * The parameters a kit preset never changes, in the order they are kept: performance and
     * routing settings belong to the project, not to the kit.
     */
    void collectSurvivingParameters (PresetParameterBatch& batch, ParamsState& params)
    {
        batch.add (*params.mixer.masterGain);
        batch.add (*params.mixer.duckRelease);
        batch.add (*params.drumVoices.velocity_mode);
        batch.add (*params.drumVoices.velocity_low_trigger);
        batch.add (*params.swing.swing_amount);
        batch.add (*params.swing.swing_rhythm);

        const auto keepRouting = [&batch] (auto& voiceGroup) {
            batch.add (*voiceGroup.mixerParams.bus);
            batch.collect (voiceGroup.mixerParams.duck);
        };
        auto& voices = params.drumVoices;
        // The host's order of the voice groups.
        keepRouting (voices.kickA);
        keepRouting (voices.kickB);
        keepRouting (voices.snareA);
        keepRouting (voices.snareB);
        keepRouting (voices.clap);
        keepRouting (voices.hatA);
        keepRouting (voices.hatB);
        keepRouting (voices.hatOpen);
        keepRouting (voices.ride);
        keepRouting (voices.crash);
        keepRouting (voices.tomLow);
        keepRouting (voices.tomHigh);
        keepRouting (voices.congaLow);
        keepRouting (voices.congaHigh);
        keepRouting (voices.rim);
        keepRouting (voices.block);
        keepRouting (voices.cowbell);
        keepRouting (voices.tonal);
    }

    /** "version": absent is 0.0.0; the JSON library's own errors for a wrong type stay its texts. */
    qlib::core::Version readPresetVersion (const nlohmann::json& preset)
    {
        const auto text = preset.value ("version", std::string {});
        return qlib::core::Version::fromPresetString (text);
    }

    /** "voice_pitch_state": absent is 0; otherwise a whole number that fits 32 bits. */
    std::uint32_t readVoicePitchState (const nlohmann::json& preset)
    {
        const auto member = preset.find ("voice_pitch_state");
        if (member == preset.end())
            return 0;
        if (! member->is_number())
            throw std::invalid_argument (std::string ("type must be number, but is ") + member->type_name());

        constexpr auto largest = std::numeric_limits<std::uint32_t>::max();
        if (member->is_number_unsigned() && member->get<std::uint64_t>() <= largest)
            return static_cast<std::uint32_t> (member->get<std::uint64_t>());
        if (member->is_number_integer() && ! member->is_number_unsigned())
        {
            if (const auto v = member->get<std::int64_t>(); v >= 0 && v <= largest)
                return static_cast<std::uint32_t> (v);
        }
        if (member->is_number_float())
        {
            if (const auto d = member->get<double>(); d >= 0.0 && d <= largest && std::trunc (d) == d)
                return static_cast<std::uint32_t> (d);
        }
        throw std::out_of_range ("\"voice_pitch_state\" must be a whole number from 0 to " + std::to_string (largest)
                                 + ", but is " + member->dump());
    }

    std::string presetNameForLog (const nlohmann::json& preset)
    {
        const auto name = preset.find ("name");
        if (name == preset.end())
            return "---";
        return name->is_string() ? name->get<std::string>() : name->dump (-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }

    /** The member of the current preset's "state" for a parameter; `state` null when unusable. */
    struct StoredValue
    {
        const nlohmann::json* state = nullptr;
        const nlohmann::json* member = nullptr; // null: the preset does not mention the parameter
    };

    StoredValue findStoredValue (const nlohmann::json& preset, const juce::String& identifier)
    {
        if (! preset.is_object())
            return {};
        const auto state = preset.find ("state");
        if (state == preset.end() || ! state->is_object())
            return {};
        const auto member = state->find (identifier.toStdString());
        return { &*state, member == state->end() ? nullptr : &*member };
    }

    float toFloat (double d)
    {
        constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
        return static_cast<float> (std::clamp (d, -largest, largest));
    }

    int toIndex (const nlohmann::json& value)
    {
        const auto d = std::trunc (value.get<double>());
        return static_cast<int> (std::clamp (d, (double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max()));
    }

    /** Whether a float parameter departs from its stored value (a JSON value of another kind always does). */
    bool departs (const qlib::params::FloatParameter& parameter, const StoredValue& stored)
    {
        float value = parameter.getDefaultPlainValue();
        if (stored.member != nullptr)
        {
            if (stored.member->is_number())
                value = toFloat (stored.member->get<double>());
            else if (stored.member->is_boolean())
                value = stored.member->get<bool>() ? 1.0f : 0.0f;
            else
                return true;
        }
        return ! qlib::dsp::approximatelyEqual (parameter.convertTo0to1 (value), parameter.convertTo0to1 (parameter.get()));
    }

    bool departs (const qlib::params::ChoiceParameter& parameter, const StoredValue& stored)
    {
        const juce::AudioProcessorParameter& base = parameter;
        int index = juce::roundToInt (parameter.convertFrom0to1 (base.getDefaultValue()));
        if (stored.member != nullptr)
        {
            if (stored.member->is_number())
                index = toIndex (*stored.member);
            else if (stored.member->is_boolean())
                index = stored.member->get<bool>() ? 1 : 0;
            else
                return true;
        }
        // Loading limits an index to the choices there are; so does the comparison.
        index = juce::jlimit (0, juce::jmax (0, parameter.choices.size() - 1), index);
        return index != parameter.getIndex();
    }

    bool departs (const qlib::params::BoolParameter& parameter, const StoredValue& stored)
    {
        const juce::AudioProcessorParameter& base = parameter;
        bool on = base.getDefaultValue() > 0.5f;
        if (stored.member != nullptr)
        {
            if (! stored.member->is_boolean())
                return true;
            on = stored.member->get<bool>();
        }
        return on != parameter.get();
    }

    template <typename Parameter>
    void checkDeparture (ExtraState& values, const Parameter& parameter)
    {
        // Once edited, the preset stays edited until the next load: nothing to compare.
        if (values.loading || values.preset_dirty_state.get())
            return;

        const auto preset = values.preset_state.get();
        const auto stored = findStoredValue (preset, parameter.paramID);
        if (stored.state == nullptr || departs (parameter, stored))
            values.preset_dirty_state.set (true);
    }
} // namespace

std::string State::currentPresetName() const
{
    // The value comes from the host's project: anything but a text is no name.
    const auto preset = nonParams.preset_state.get();
    const auto name = preset.is_object() ? preset.find ("name") : preset.end();
    return name != preset.end() && name->is_string() ? name->get<std::string>() : std::string();
}

bool State::loadPresetFromFile (const juce::File& file)
{
    nlohmann::json preset;
    try
    {
        const auto bytes = readFileBounded (file, maxPresetFileBytes);
        preset = qlib::state::parseJson (qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size()));
    }
    catch (const std::exception& e)
    {
        qlib::plugin::log ("Unable to load preset file {}: {}", file.getFullPathName().toStdString(), e.what());
        return false;
    }
    return applyPresetJson (preset);
}

bool State::applyPresetJson (const nlohmann::json& preset)
{
    std::vector<juce::RangedAudioParameter*> restored;
    try
    {
        const ExtraState::ScopedLoading loading { nonParams };
        PresetParameterBatch survivors;
        collectSurvivingParameters (survivors, params);

        // The whole document is checked before anything changes.
        const auto version = readPresetVersion (preset);
        const auto& values = preset.at ("state");
        if (! values.is_object())
            throw std::invalid_argument (std::string ("\"state\" must be an object, but is ") + values.type_name());
        const auto pitchState = readVoicePitchState (preset);

        qlib::state::deserializeParameters (params, values);
        params.applyVersionStreaming (version);
        // Reported now, while loading: the load itself does not edit the preset.
        if (auto* listeners = getParameterListeners())
            listeners->updateBroadcastersFromMessageThread();

        nonParams.preset_state.set (preset);
        // Only the voices' bits: a project must never save a mask its own state refuses.
        nonParams.voice_pitch_states.set (pitchState & voiceBits);
        nonParams.voice_preset_states.set (std::array<std::string, numVoices> {});
        nonParams.preset_dirty_state.set (false);
        qlib::plugin::log ("Successfully loaded preset: {}", presetNameForLog (preset));

        restored = survivors.applyAndClear();
    }
    catch (const std::exception& e)
    {
        qlib::plugin::log ("Unable to load preset: {}", e.what());
        return false;
    }

    // A kept value the preset stores differently marks the fresh preset as edited. The
    // listeners heard of the restore while loading was set, so they are asked again now.
    for (auto* parameter : restored)
        checkPresetDeparture (*parameter);
    return true;
}

void State::checkPresetDeparture (const qlib::params::FloatParameter& parameter)
{
    checkDeparture (nonParams, parameter);
}

void State::checkPresetDeparture (const qlib::params::ChoiceParameter& parameter)
{
    checkDeparture (nonParams, parameter);
}

void State::checkPresetDeparture (const qlib::params::BoolParameter& parameter)
{
    checkDeparture (nonParams, parameter);
}

void State::checkPresetDeparture (const juce::RangedAudioParameter& parameter)
{
    if (const auto* floatParameter = dynamic_cast<const qlib::params::FloatParameter*> (&parameter))
        checkPresetDeparture (*floatParameter);
    else if (const auto* choice = dynamic_cast<const qlib::params::ChoiceParameter*> (&parameter))
        checkPresetDeparture (*choice);
    else if (const auto* toggle = dynamic_cast<const qlib::params::BoolParameter*> (&parameter))
        checkPresetDeparture (*toggle);
}
} // namespace quenz::state
