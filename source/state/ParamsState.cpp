/*
 * Builds the root parameter group and hands the drum voices group the kick a length migration
 * before any group is added.
 */
#include "ParamsState.h"

#include "StateMigration.h"

namespace quenz::state
{
ParamsState::ParamsState()
    : qlib::params::ParamHolder (std::string_view {}, true)
{
    drumVoices.legacyStateFixups = [] (dsp::KickAParams& kickA, const qlib::core::Version& version) {
        apply_legacy_state_fixups (*kickA.length, version);
    };

    // The order of this call sets the host's parameter indices.
    add (drumVoices, humanizer, swing, mixer);
}

ParamsState::~ParamsState() = default;
} // namespace quenz::state
