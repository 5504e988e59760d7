#pragma once

#include "FloatParameterBase.h"
#include "ParamGroup.h"
#include "ParameterRanges.h"
#include "voices/BlockParams.h"
#include "voices/ClapParams.h"
#include "voices/CongaParams.h"
#include "voices/CowbellParams.h"
#include "voices/HatParams.h"
#include "voices/KickParams.h"
#include "voices/RideCrashParams.h"
#include "voices/RimParams.h"
#include "voices/SnareParams.h"
#include "voices/TomParams.h"
#include "voices/TonalParams.h"

#include <core/OptionalPointer.h>
#include <core/Version.h>
#include <params/EnumChoiceParameter.h>
#include <params/ParamHolder.h>

#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

namespace quenz
{
/** Whether a hit's level follows the note velocity (On) or every hit plays at full level (Off). */
enum class Velocity_Mode
{
    On,
    Off,
};

/**
 * The voice parameter holder: the eighteen voice groups, then velocity_mode and
 * velocity_low_trigger. An unnamed group nested in the state's root.
 *
 * The voice groups are built, and added, in the host's order (which is not the voices'
 * processing order): kick a, kick b, snare a, snare b, clap, hat a, hat b, hat op, ride, crash,
 * tom low, tom high, conga low, conga high, rim, block, cowbell, tonal. Each group registers
 * its own parameters while it is built; this holder adds the finished groups to itself last.
 * Host indices are positions in a depth-first walk of the tree, so a group missing from the
 * list would shift every index after it.
 *
 * Everything here runs on the message thread while the state is built; afterwards the members
 * are read directly (the parameters through their atomics).
 */
struct DrumVoicesParams : ParamGroup
{
    /** The choice texts of Velocity_Mode, in value order. */
    [[nodiscard]] static juce::StringArray velocityModeNames();

    /** Builds every voice group and the velocity parameters; the caller adds this group to parent. */
    explicit DrumVoicesParams (qlib::params::ParamHolder& parent);

    /** The group of a voice. */
    template <Voice V>
    [[nodiscard]] auto& getGroup() noexcept;

    // Declared, and so built, in the host's order.
    dsp::KickAParams kickA { *this };
    dsp::KickBParams kickB { *this };
    dsp::SnareAParams snareA { *this };
    dsp::SnareBParams snareB { *this };
    dsp::ClapParams clap { *this };
    dsp::HatAParams<0> hatA { *this };
    dsp::HatBParams<0> hatB { *this };
    dsp::HatBParams<1> hatOpen { *this };
    dsp::RideParams ride { *this };
    dsp::CrashParams crash { *this };
    dsp::TomParams<0> tomLow { *this };
    dsp::TomParams<2> tomHigh { *this };
    dsp::CongaParams<0> congaLow { *this };
    dsp::CongaParams<2> congaHigh { *this };
    dsp::RimParams rim { *this };
    dsp::BlockParams block { *this };
    dsp::CowbellParams cowbell { *this };
    dsp::TonalParams tonal { *this };

    // Registered after the voice groups.
    Param<qlib::params::EnumChoiceParameter<Velocity_Mode>> velocity_mode = unregistered.enumChoice ("velocity_mode", "velocity mode", Velocity_Mode::On, velocityModeNames());
    /** The floor a soft hit's level starts from while velocity_mode is On. */
    Param<FloatParameterBase> velocity_low_trigger = unregistered.twoDecimals ("velocity_low_trigger", "velocity low trigger", createLinearRange (0.1f, 0.5f), 0.25f);

    /**
     * The migration of stored values (apply_legacy_state_fixups), which the plug-in state
     * supplies. The kick a group's version-streaming callback forwards the loaded version to it,
     * with the kick a group; while it is empty, loading migrates nothing.
     */
    std::function<void (dsp::KickAParams&, const qlib::core::Version&)> legacyStateFixups;
};

template <Voice V>
auto& DrumVoicesParams::getGroup() noexcept
{
    // clang-format off
    if constexpr (V == Voice::Kick_A) return kickA;
    else if constexpr (V == Voice::Kick_B) return kickB;
    else if constexpr (V == Voice::Snare_A) return snareA;
    else if constexpr (V == Voice::Snare_B) return snareB;
    else if constexpr (V == Voice::High_Hat_Closed_A) return hatA;
    else if constexpr (V == Voice::High_Hat_Closed_B) return hatB;
    else if constexpr (V == Voice::High_Hat_Open) return hatOpen;
    else if constexpr (V == Voice::Tom_Low) return tomLow;
    else if constexpr (V == Voice::Tom_High) return tomHigh;
    else if constexpr (V == Voice::Clap) return clap;
    else if constexpr (V == Voice::Rimshot) return rim;
    else if constexpr (V == Voice::Conga_Low) return congaLow;
    else if constexpr (V == Voice::Conga_High) return congaHigh;
    else if constexpr (V == Voice::Ride) return ride;
    else if constexpr (V == Voice::Tonal) return tonal;
    else if constexpr (V == Voice::Cowbell) return cowbell;
    else if constexpr (V == Voice::Block) return block;
    else return crash;
    // clang-format on
}

/** The type of a voice's parameter group. */
template <Voice V>
using VoiceParamsOf = std::remove_reference_t<decltype (std::declval<DrumVoicesParams&>().getGroup<V>())>;

namespace detail
{
    template <std::size_t... I>
    constexpr bool groupsRunTheirTableChains (std::index_sequence<I...>) noexcept
    {
        return (std::is_same_v<decltype (VoiceParamsOf<(Voice) I>::chainParams), dsp::ChainParamsOf<voiceTable[I].chain>> && ...);
    }
} // namespace detail

static_assert (detail::groupsRunTheirTableChains (std::make_index_sequence<numVoices> {}),
               "every voice group holds the effect blocks of the chain the voice table gives it");
} // namespace quenz
