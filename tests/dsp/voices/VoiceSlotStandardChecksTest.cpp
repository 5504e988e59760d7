#include "support/StandardVoiceChecks.h"

#include <parameters/DrumVoicesParams.h>

#include <gtest/gtest.h>

namespace
{
/** Each voice's parameter group, in voice index order. */
std::array<qlib::params::ParamHolder*, quenz::numVoices> groupsOf (quenz::DrumVoicesParams& p)
{
    return { &p.kickA, &p.kickB, &p.snareA, &p.snareB, &p.hatA, &p.hatB, &p.hatOpen, &p.tomLow, &p.tomHigh,
             &p.clap, &p.rim, &p.congaLow, &p.congaHigh, &p.ride, &p.tonal, &p.cowbell, &p.block, &p.crash };
}
} // namespace

// Every slot's voice against the standard checks. A slot still held by its silent placeholder
// runs the checks that need no sound; a voice model, as it lands, takes its row over with its
// own factory, its sound and any likeness it needs.
TEST (EveryVoiceSlot, PassesTheStandardVoiceChecks)
{
    qlib::params::ParamHolder root;
    quenz::DrumVoicesParams params { root };
    root.add (params);
    const auto groups = groupsOf (params);

    for (std::size_t i = 0; i < quenz::numVoices; ++i)
    {
        const auto slot = (quenz::Voice) i;
        quenz::test::runStandardVoiceChecks ({ .slot = slot,
                                               .make = quenz::test::silentVoiceOf (slot),
                                               .parameters = groups[i],
                                               .sounds = false });
    }
}
