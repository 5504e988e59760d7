#pragma once

#include <core/Version.h>
#include <parameters/FloatParameterBase.h>
#include <params/ParamHolder.h>

namespace quenz::state
{
/** States and presets older than this stored kick a's length on another scale. */
inline constexpr qlib::core::Version kickALengthRescaleVersion { 0, 2, 23 };

/**
 * The one migration of stored values: for a version older than 0.2.23, kick a's length
 * ("kick_a_length", 0 to 1) is multiplied by 1.5384616 (1 / 0.65 in single precision) and set
 * as a plain value, which the range limits to 1; the host is notified when it changes.
 * Newer versions leave it alone. Scaled is the stored value: the humanize offset and the
 * host's modulation are passing variations that must not be written into the project.
 * Runs once per load; running it twice scales twice.
 */
void apply_legacy_state_fixups (FloatParameterBase& kickALength, const qlib::core::Version& version);

/**
 * Installs apply_legacy_state_fixups as the version callback of the kick a group; the tree's
 * version pass then offers it the version of every state and preset loaded.
 */
void install_legacy_state_fixups (qlib::params::ParamHolder& kickAGroup, FloatParameterBase& kickALength);
} // namespace quenz::state
