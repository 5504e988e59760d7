#include "support/StandardVoiceChecks.h"
#include "support/VoiceParamsTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <utility>

// Every slot's voice against the standard checks. A slot still held by its silent placeholder
// runs the checks that need no sound; a voice model, as it lands, takes its row over with its
// own factory, its sound and any likeness it needs.
TEST (EveryVoiceSlot, PassesTheStandardVoiceChecks)
{
    quenz::test::VoiceParamsTree tree;
    std::array<qlib::params::ParamHolder*, quenz::numVoices> groups {};
    [&]<std::size_t... I> (std::index_sequence<I...>) {
        ((groups[I] = &tree.voices.getGroup<(quenz::Voice) I>()), ...);
    }(std::make_index_sequence<quenz::numVoices> {});

    // The slots whose models have landed: their own tests run the checks with sound.
    constexpr std::array modelled { quenz::Voice::Kick_A, quenz::Voice::Kick_B, quenz::Voice::Clap, quenz::Voice::Rimshot, quenz::Voice::Block,
                                    quenz::Voice::Tom_Low, quenz::Voice::Tom_High, quenz::Voice::Conga_Low, quenz::Voice::Conga_High,
                                    quenz::Voice::Tonal, quenz::Voice::High_Hat_Closed_A, quenz::Voice::High_Hat_Closed_B,
                                    quenz::Voice::High_Hat_Open, quenz::Voice::Cowbell, quenz::Voice::Ride, quenz::Voice::Crash };

    for (std::size_t i = 0; i < quenz::numVoices; ++i)
    {
        const auto slot = (quenz::Voice) i;
        if (std::find (modelled.begin(), modelled.end(), slot) != modelled.end())
            continue;
        quenz::test::runStandardVoiceChecks ({ .slot = slot,
                                               .make = quenz::test::silentVoiceOf (slot, tree.voices),
                                               .parameters = groups[i],
                                               .sounds = false });
    }
}
