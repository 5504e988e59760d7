#pragma once

#include "BlockNaming.h"
#include "parameters/FloatParameterKinds.h"

#include <params/ParamHolder.h>

#include <memory>

namespace quenz::dsp
{
/**
 * The transient shaper's settings, for all eighteen voices.
 *
 * Constructor: TransientShaperParams (idPrefix, displayPrefix, trans, pump, speed)
 * - idPrefix: StringLiteral, the voice prefix joined with "transients_";
 * - displayPrefix: StringLiteral, the voice's name;
 * - then the float defaults of trans, pump and speed.
 * Members (construction and registration order): trans, pump, speed, all unipolar percents.
 * "speed" is shown as "env" ("snare a transient shaper env").
 *
 * The block registers nothing; the voice's builder does (registerParameters).
 */
struct TransientShaperParams
{
    template <std::size_t N, std::size_t M>
    TransientShaperParams (const qlib::core::StringLiteral<N>& idPrefix,
                           const qlib::core::StringLiteral<M>& displayPrefix,
                           float transDefault,
                           float pumpDefault,
                           float speedDefault)
        : trans (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "trans"),
                                                     naming::makeName (displayPrefix, " transient shaper transients"),
                                                     transDefault,
                                                     false)),
          pump (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "pump"),
                                                    naming::makeName (displayPrefix, " transient shaper pump"),
                                                    pumpDefault,
                                                    false)),
          speed (std::make_unique<PercentParameter> (naming::makeID (idPrefix, "speed"),
                                                     naming::makeName (displayPrefix, " transient shaper env"),
                                                     speedDefault,
                                                     false))
    {
    }

    /** Adds the members to the voice's group in the host's order: trans, pump, speed. */
    void registerParameters (qlib::params::ParamHolder& group) { group.add (trans, pump, speed); }

    qlib::core::OptionalPointer<PercentParameter> trans;
    qlib::core::OptionalPointer<PercentParameter> pump;
    qlib::core::OptionalPointer<PercentParameter> speed;
};
} // namespace quenz::dsp
