/*
 * Validates the JSON that the non-parameter values are read from, and builds ExtraState's
 * defaults. A wrong JSON type throws std::invalid_argument naming the key; a number of the wrong
 * size throws std::out_of_range. The kit preset defaults to the INIT preset file from the settings
 * folder, and every voice preset name defaults to "init". The constructor registers the saved
 * values in their save order.
 */
#include "ExtraState.h"

#include "FileAccess.h"
#include "SettingsFolder.h"

#include <state/JsonParsing.h>
#include <state/TextCodec.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace quenz::state
{
namespace
{
    [[noreturn]] void reject (const char* key, const char* expected, const nlohmann::json& json)
    {
        // Example: edit_voice given true yields "edit_voice": expected a number, got boolean true.
        // Objects and arrays get no dump appended.
        auto message = std::string ("\"") + key + "\": expected " + expected + ", got " + json.type_name();
        if (json.is_primitive())
            message += " " + json.dump();
        throw std::invalid_argument (message);
    }

    /** A number of the wrong size: only the value it was meant for is lost. */
    [[noreturn]] void rejectNumber (const char* expected, const nlohmann::json& json)
    {
        throw std::out_of_range (std::string ("expected ") + expected + ", got " + json.dump());
    }

    /** A whole JSON number in [0, limit), or none. */
    std::optional<std::uint64_t> wholeNumberBelow (const nlohmann::json& json, std::uint64_t limit)
    {
        // nlohmann keeps unsigned, signed and float numbers apart, so each kind is checked on its
        // own. -1 is refused, 3.0 is taken as 3, and 3.5 is refused.
        if (json.is_number_unsigned())
        {
            const auto v = json.get<std::uint64_t>();
            return v < limit ? std::optional (v) : std::nullopt;
        }
        if (json.is_number_integer())
        {
            const auto v = json.get<std::int64_t>();
            return v >= 0 && static_cast<std::uint64_t> (v) < limit ? std::optional (static_cast<std::uint64_t> (v)) : std::nullopt;
        }
        if (json.is_number_float())
        {
            const auto d = json.get<double>();
            // The range test comes before the cast, so the conversion to an integer only sees
            // values that fit.
            if (d >= 0.0 && d < static_cast<double> (limit) && std::trunc (d) == d)
                return static_cast<std::uint64_t> (d);
        }
        return std::nullopt;
    }

    /** The INIT preset's content, or null when it cannot be read or parsed. Nothing is logged. */
    nlohmann::json readInitPreset()
    {
        try
        {
            // A file above maxPresetFileBytes throws like any other read failure, so it also
            // yields null.
            const auto bytes = readFileBounded (getSettingsFolder().getChildFile ("INIT.vesk"), maxPresetFileBytes);
            return qlib::state::parseJson (qlib::state::text::decodeToUtf8 (bytes.data(), bytes.size()));
        }
        catch (const std::exception&)
        {
            return {};
        }
    }

    std::array<std::string, numVoices> allInit()
    {
        std::array<std::string, numVoices> names;
        names.fill ("init");
        return names;
    }
} // namespace

// Takes the smaller of the double and the float quotient, so a size saved at float precision still
// passes the lower bound.
const double EditorSizeConverter::smallest = std::min (364.0 / 1822.0, static_cast<double> (364.0f / 1822.0f));

double EditorSizeConverter::fromJson (const nlohmann::json& json)
{
    if (! json.is_number())
        reject ("editor_size", "a number", json);
    const auto size = json.get<double>();
    // Written as a negated range so that NaN also fails.
    if (! (size >= smallest && size <= largest))
        rejectNumber ("a number from 364/1822 to 1", json);
    return size;
}

Voice EditVoiceConverter::fromJson (const nlohmann::json& json)
{
    if (! json.is_number())
        reject ("edit_voice", "a number", json);
    if (const auto index = wholeNumberBelow (json, numVoices))
        return static_cast<Voice> (*index);
    // rejectNumber never returns, so control cannot fall off the end of this function.
    rejectNumber ("a whole number from 0 to 17", json);
}

std::uint32_t VoicePitchStatesConverter::fromJson (const nlohmann::json& json)
{
    if (json.is_boolean())
        return json.get<bool>() ? 1u : 0u;
    if (! json.is_number())
        reject ("voice_pitch_states", "a number", json);
    // The limit leaves exactly one bit per voice: with 18 voices, the largest accepted mask is
    // 262143.
    if (const auto mask = wholeNumberBelow (json, std::uint64_t { 1 } << numVoices))
        return static_cast<std::uint32_t> (*mask);
    rejectNumber ("a whole number below 2^18", json);
}

ExtraState::ExtraState()
    : preset_state ("preset_state", readInitPreset()),
      voice_preset_states ("voice_preset_states", allInit())
{
    // This list fixes which values are saved and reset, and in what order; export_with_fx is not
    // in it, so it is never saved.
    addStateValues ({ &editor_size, &edit_voice, &voice_pitch_states, &preset_state, &preset_packs_state, &preset_dirty_state, &voice_preset_states });
}

ExtraState::~ExtraState() = default;
} // namespace quenz::state
