/*
 * Supplies the lane kernel that DriveLanes gives its Batch base. Drive::run gathers the
 * coefficients, both stage states, the high-pass settings and the high-pass state of Lanes queued
 * pieces into vectors, one voice per lane. It then runs every sample through the two transistor
 * stages, subtracts the resting voltage and applies the first-order high-pass. Afterwards it
 * writes the states back to the pieces.
 */
#include "DriveLanes.h"

namespace quenz::dsp
{
namespace
{
    using transistorstage::Coefficients;
    using transistorstage::State;

    /** The drive of Lanes pieces (Lanes 1: one piece, in floats), the first count of them kept. */
    struct Drive
    {
        template <typename F, int Lanes>
        [[gnu::always_inline]] static void run (const DriveLanePiece* pieces, int count) noexcept
        {
            // Each gather builds one vector with one lane per piece, taking the given field from
            // pieces[0] to pieces[Lanes − 1].
            const auto gather = [pieces] (auto field) { return floatlanes::gather<F, Lanes> (pieces, field); };
            Coefficients<F> c;
            c.a1 = gather ([] (const auto& p) { return p.stageCoefficients->a1; });
            c.b0 = gather ([] (const auto& p) { return p.stageCoefficients->b0; });
            c.b1 = gather ([] (const auto& p) { return p.stageCoefficients->b1; });
            c.conductance = gather ([] (const auto& p) { return p.stageCoefficients->conductance; });
            c.linearConductance = gather ([] (const auto& p) { return p.stageCoefficients->linearConductance; });
            c.linearSlope = gather ([] (const auto& p) { return p.stageCoefficients->linearSlope; });
            State<F> first, second;
            first.v = gather ([] (const auto& p) { return p.stages[0].v; });
            first.z = gather ([] (const auto& p) { return p.stages[0].z; });
            first.ic = gather ([] (const auto& p) { return p.stages[0].ic; });
            second.v = gather ([] (const auto& p) { return p.stages[1].v; });
            second.z = gather ([] (const auto& p) { return p.stages[1].z; });
            second.ic = gather ([] (const auto& p) { return p.stages[1].ic; });
            const F hb0 = gather ([] (const auto& p) { return p.highPass->b0; });
            const F hb1 = gather ([] (const auto& p) { return p.highPass->b1; });
            const F ha1 = gather ([] (const auto& p) { return p.highPass->a1; });
            const F resting = gather ([] (const auto& p) { return p.restingVoltage; });
            F state = gather ([] (const auto& p) { return *p.highPassState; });

            // The length of pieces[0] is used for every piece, and samples are read and written in
            // all Lanes pieces, so every piece in a group must have that length and valid samples.
            const int n = pieces[0].numSamples;
            for (int i = 0; i < n; ++i)
            {
                F x;
                for (int k = 0; k < Lanes; ++k)
                    x[k] = pieces[k].samples[i];
                // Same order as runAlone (first stage, second stage, resting voltage off), so each
                // lane matches the voice run alone.
                const F driven = transistorstage::step (c, second, transistorstage::step (c, first, x)) - resting;
                const F y = hb0 * driven + state;
                // Transposed form: y = b0·x + s, then s = b1·x − a1·y.
                state = hb1 * driven - ha1 * y;
                for (int k = 0; k < Lanes; ++k)
                    pieces[k].samples[i] = y[k];
            }

            // Only the first count lanes get their state back; results in the other lanes are
            // dropped.
            for (int k = 0; k < count; ++k)
            {
                pieces[k].stages[0] = { first.v[k], first.z[k], first.ic[k] };
                pieces[k].stages[1] = { second.v[k], second.z[k], second.ic[k] };
                *pieces[k].highPassState = state[k];
            }
        }
    };
} // namespace

// Passing Drive as a type lets Batch instantiate Drive::run for each lane count it uses.
DriveLanes::DriveLanes()
    : Batch (std::type_identity<Drive> {})
{
}
} // namespace quenz::dsp
