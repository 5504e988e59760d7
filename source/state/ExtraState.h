#pragma once

#include <parameters/blocks/VoiceIndex.h>

#include <signals/Signals.h>
#include <state/NonParamState.h>
#include <state/StateValue.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quenz::state
{
/** Kit preset files larger than this are not read: a real one is about 60 kB. */
inline constexpr std::size_t maxPresetFileBytes = std::size_t { 16 } << 20;

/**
 * "editor_size": the editor's width over its design width; a number the editor can actually
 * take. Numbers outside [smallest, 1] are out of range (std::out_of_range).
 */
struct EditorSizeConverter
{
    /** The smallest width the editor allows, 364 of 1822, computed in double and in float. */
    static const double smallest;
    static constexpr double largest = 1.0;

    static nlohmann::json toJson (double value) { return value; }
    static double fromJson (const nlohmann::json& json);
};

/** "edit_voice": a whole number from 0 to 17; other numbers are out of range. */
struct EditVoiceConverter
{
    static nlohmann::json toJson (Voice voice) { return static_cast<int> (voice); }
    static Voice fromJson (const nlohmann::json& json);
};

/**
 * "voice_pitch_states": a bit per voice, so a whole number below 2^18 (true and false read as
 * 1 and 0); other numbers are out of range.
 */
struct VoicePitchStatesConverter
{
    static nlohmann::json toJson (std::uint32_t mask) { return mask; }
    static std::uint32_t fromJson (const nlohmann::json& json);
};

/**
 * The values kept with the plug-in state that are not parameters. Seven of them are saved and
 * reset with the state, in this order: "editor_size", "edit_voice", "voice_pitch_states",
 * "preset_state", "preset_packs_state", "preset_dirty_state", "voice_preset_states".
 * "export_with_fx", `editor_open`, `loading` and `connections` are never saved: every instance
 * starts with them as constructed.
 */
class ExtraState : public qlib::state::NonParamState
{
public:
    ExtraState();
    ~ExtraState() override;

    /** True while an editor window exists; read by the audio thread once per block. */
    std::atomic<bool> editor_open { false };

    /** 0.633 in single precision, widened: 0.6330000162124634. */
    qlib::state::StateValue<double, EditorSizeConverter> editor_size { "editor_size", static_cast<double> (0.633f) };
    qlib::state::StateValue<Voice, EditVoiceConverter> edit_voice { "edit_voice", Voice::Kick_A };
    qlib::state::StateValue<bool> export_with_fx { "export_with_fx", true };
    /** Bit i is voice i's pitch-snap switch; the audio thread reads it every block. */
    qlib::state::AtomicStateValue<std::uint32_t, VoicePitchStatesConverter> voice_pitch_states { "voice_pitch_states", 0 };
    /** The current kit preset; defaults to the INIT preset's content (null if unreadable). */
    qlib::state::StateValue<nlohmann::json> preset_state;
    qlib::state::StateValue<nlohmann::json> preset_packs_state { "preset_packs_state", nlohmann::json {} };
    qlib::state::StateValue<bool> preset_dirty_state { "preset_dirty_state", false };

    /** Connections that mark the preset as edited; disconnected when the state goes. */
    qlib::signals::scoped_connection_container connections;

    /** True while parameters are being set from stored data; see ScopedLoading. Message thread. */
    bool loading = false;

    qlib::state::StateValue<std::array<std::string, numVoices>> voice_preset_states;

    /**
     * The loading bracket: remembers `loading`, raises it, and puts the remembered value back
     * when it goes out of scope, also when the work inside throws.
     */
    class ScopedLoading
    {
    public:
        explicit ScopedLoading (ExtraState& stateToMark)
            : state (stateToMark),
              previous (stateToMark.loading)
        {
            state.loading = true;
        }
        ~ScopedLoading() { state.loading = previous; }

        ScopedLoading (const ScopedLoading&) = delete;
        ScopedLoading& operator= (const ScopedLoading&) = delete;

    private:
        ExtraState& state;
        const bool previous;
    };
};
} // namespace quenz::state
