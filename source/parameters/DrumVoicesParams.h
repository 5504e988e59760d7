#pragma once

#include "FloatParameterBase.h"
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

#include <functional>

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
struct DrumVoicesParams : qlib::params::ParamHolder
{
    /** The choice texts of Velocity_Mode, in value order. */
    [[nodiscard]] static juce::StringArray velocityModeNames();

    /** Builds every voice group and the velocity parameters; the caller adds this group to parent. */
    explicit DrumVoicesParams (qlib::params::ParamHolder& parent);

    // Declared, and so built, in the host's order.
    dsp::KickAParams kickA;
    dsp::KickBParams kickB;
    dsp::SnareAParams snareA;
    dsp::SnareBParams snareB;
    dsp::ClapParams clap;
    dsp::HatAParams<0> hatA;
    dsp::HatBParams<0> hatB;
    dsp::HatBParams<1> hatOpen;
    dsp::RideParams ride;
    dsp::CrashParams crash;
    dsp::TomParams<0> tomLow;
    dsp::TomParams<2> tomHigh;
    dsp::CongaParams<0> congaLow;
    dsp::CongaParams<2> congaHigh;
    dsp::RimParams rim;
    dsp::BlockParams block;
    dsp::CowbellParams cowbell;
    dsp::TonalParams tonal;

    qlib::core::OptionalPointer<qlib::params::EnumChoiceParameter<Velocity_Mode>> velocity_mode;
    /** The floor a soft hit's level starts from while velocity_mode is On. */
    qlib::core::OptionalPointer<FloatParameterBase> velocity_low_trigger;

    /**
     * The migration of stored values (apply_legacy_state_fixups), which the plug-in state
     * supplies. The kick a group's version-streaming callback forwards the loaded version to it,
     * with the kick a group; while it is empty, loading migrates nothing.
     */
    std::function<void (dsp::KickAParams&, const qlib::core::Version&)> legacyStateFixups;
};
} // namespace quenz
