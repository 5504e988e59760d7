/*
 * Scales kick a's stored length for older versions, either when called directly or through the
 * kick a group's version callback.
 */
#include "StateMigration.h"

#include <state/ParameterValues.h>

namespace quenz::state
{
void apply_legacy_state_fixups (FloatParameterBase& kickALength, const qlib::core::Version& version)
{
    // Only strictly older versions scale: 0.2.22 is scaled, while 0.2.23 and later return here.
    if (! (version < kickALengthRescaleVersion))
        return;

    constexpr float lengthScale = 1.5384616f;
    qlib::state::setPlainValue (kickALength, kickALength.get() * lengthScale);
}

void install_legacy_state_fixups (qlib::params::ParamHolder& kickAGroup, FloatParameterBase& kickALength)
{
    // The length parameter is captured by reference, so it must outlive the group's callback.
    kickAGroup.versionStreamingCallback = [&kickALength] (const qlib::core::Version& version) {
        apply_legacy_state_fixups (kickALength, version);
    };
}
} // namespace quenz::state
