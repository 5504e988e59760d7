#pragma once

#include <cstdint>

namespace qlib::params
{
/**
 * What a CLAP host may ask a parameter about modulation.
 *
 * The CLAP wrapper looks for this interface on every parameter: a parameter that
 * supports monophonic modulation receives the host's modulation value (an offset
 * in the normalised domain) through applyMonophonicModulation. Nothing here is
 * polyphonic: a drum voice has one value per parameter. Defaults say "no
 * modulation", which is what switches and choices report.
 */
class ModParameterMixin
{
public:
    virtual ~ModParameterMixin() = default;

    [[nodiscard]] virtual bool supportsMonophonicModulation() { return false; }
    [[nodiscard]] virtual bool supportsPolyphonicModulation() { return false; }

    /** The host's modulation offset, normalised. Called on the audio thread. */
    virtual void applyMonophonicModulation (double /*modulationValue*/) {}

    virtual void applyPolyphonicModulation (std::int32_t /*noteId*/,
                                            std::int16_t /*portIndex*/,
                                            std::int16_t /*channel*/,
                                            std::int16_t /*key*/,
                                            double /*modulationValue*/) {}

protected:
    ModParameterMixin() = default;
    ModParameterMixin (const ModParameterMixin&) = default;
    ModParameterMixin& operator= (const ModParameterMixin&) = default;
};
} // namespace qlib::params
