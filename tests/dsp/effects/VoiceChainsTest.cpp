// The five voice chains on the plug-in's real voice tree: all eighteen fit the voices' object
// arena together, each reports its sections and amounts as the editor shows them, prepares for
// its hungriest effect, and plays the same whatever the host's block size.

#include "VoiceEffectBlocks.h"

#include <dsp/effects/VoiceChains.h>
#include <dsp/voices/DrumVoices.h>

#include <support/EffectRig.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

/** Places voice V's chain in objects on the blocks of its group's chainParams, in their order. */
template <Voice V>
dsp::VoiceEffect* placeChainOf (DrumVoicesParams& voices, qlib::core::ArenaAllocator& objects)
{
    return dsp::placeChainOn<dsp::VoiceChainOfSlot<V>> (objects, voices.getGroup<V>().chainParams);
}

/** Every voice's chain, placed in construction order, as the voices will place them. */
std::vector<dsp::VoiceEffect*> placeEveryChain (DrumVoicesParams& voices, qlib::core::ArenaAllocator& objects)
{
    std::vector<dsp::VoiceEffect*> chains;
    [&]<std::size_t... I> (std::index_sequence<I...>) {
        (chains.push_back (placeChainOf<voiceConstructionOrder[I]> (voices, objects)), ...);
    }(std::make_index_sequence<numVoices> {});
    return chains;
}

/** The chains live in the arena: only their destructors run. */
struct PlacedChains
{
    PlacedChains()
        : chains (placeEveryChain (blocks.voices, objects))
    {
    }
    ~PlacedChains()
    {
        for (auto* chain : chains)
            chain->~VoiceEffect();
    }

    /** The chain of a voice slot. */
    dsp::VoiceEffect& of (Voice voice) const
    {
        return *chains[(std::size_t) getVoiceFacts (voice).constructionPosition];
    }

    VoiceEffectBlocks blocks;
    qlib::core::ArenaAllocator objects { dsp::defaultVoiceObjectArenaBytes };
    std::vector<dsp::VoiceEffect*> chains;
};

template <std::size_t... I>
constexpr std::size_t placedBytesOfEveryChain (std::index_sequence<I...>)
{
    return (dsp::placedChainBytes<dsp::VoiceChainOfSlot<(Voice) I>> + ...);
}

/** What the editor shows of each chain type: its sections, and its amounts by identifier suffix. */
struct ChainReport
{
    std::vector<std::string> sections;
    std::vector<std::string> amountSuffixes;
};

const std::map<VoiceChainType, ChainReport>& chainReports()
{
    static const std::map<VoiceChainType, ChainReport> reports {
        { VoiceChainType::Subharmonics,
          { { "Subharmonics", "Exciter", "Tilt", "Saturation", "Filter", "Transient Shaper" },
            { "sub_amount", "exciter_mix", "tilt_tilt", "sat_saturation" } } },
        { VoiceChainType::Disperser,
          { { "Dispersion", "Exciter", "Saturation", "Compressor", "Filter", "Transient Shaper" },
            { "disperser_dispersion", "exciter_mix", "sat_saturation", "compressor_amount" } } },
        { VoiceChainType::Drive,
          { { "Exciter", "Saturation", "Compressor", "Filter", "Transient Shaper" },
            { "exciter_mix", "sat_amount", "sat_saturation", "compressor_amount" } } },
        { VoiceChainType::HatRingMod,
          { { "Ring Mod", "Exciter", "Tilt", "Saturation", "Filter", "Transient Shaper" },
            { "ring_mod_ringmod", "exciter_mix", "tilt_tilt", "sat_saturation" } } },
        { VoiceChainType::CymbalRingMod,
          { { "Ring Mod", "Tilt", "Shape", "Saturation", "Filter", "Transient Shaper" },
            { "ring_mod_ringmod", "tilt_tilt", "cymbal_eq_amount", "sat_saturation" } } },
    };
    return reports;
}

/** One voice of each chain type. */
constexpr std::array<Voice, 5> oneVoicePerChain { Voice::Kick_A, Voice::Snare_A, Voice::Tom_Low, Voice::High_Hat_Closed_A, Voice::Crash };
} // namespace

TEST (VoiceChains, TheChainsOfAllEighteenVoicesFitTheObjectArenaTogether)
{
    // The voices' arena grows beyond 108000 bytes only for voices that place more.
    EXPECT_LE (placedBytesOfEveryChain (std::make_index_sequence<numVoices> {}), dsp::defaultVoiceObjectArenaBytes);

    PlacedChains placed;
    EXPECT_EQ (placed.chains.size(), numVoices);
    EXPECT_LE (placed.objects.getBytesUsed(), dsp::defaultVoiceObjectArenaBytes);
}

TEST (VoiceChains, EachChainReportsItsSectionsWithTheTransientShaperLastAndItsAmountsInOrder)
{
    PlacedChains placed;
    for (const auto& facts : voiceTable)
    {
        const auto& chain = placed.of (facts.voice);
        const auto& expected = chainReports().at (facts.chain);
        EXPECT_EQ (chain.getName(), "Fixed Effects Chain");

        std::vector<std::string> sections;
        for (const auto& section : chain.getParameterSection())
            sections.emplace_back (section.name);
        EXPECT_EQ (sections, expected.sections) << facts.displayName;

        std::vector<std::string> amounts, expectedAmounts;
        for (const auto* amount : chain.getAmountParameters())
            amounts.push_back (amount->getParameterID().toStdString());
        for (const auto& suffix : expected.amountSuffixes)
            expectedAmounts.push_back (std::string { facts.parameterPrefix } + suffix);
        EXPECT_EQ (amounts, expectedAmounts) << facts.displayName;
    }
}

TEST (VoiceChains, PrepareReportsTheLargestNeedOfItsEffects)
{
    PlacedChains placed;
    const auto effectNeeds = [] (auto& chain) {
        return [&]<std::size_t... I> (std::index_sequence<I...>) {
            return std::vector<std::uint64_t> { chain.template get<I>()->prepare (48000.0, 512)... };
        }(std::make_index_sequence<std::remove_reference_t<decltype (chain)>::numEffects> {});
    };
    const auto check = [&]<Voice V>() {
        auto& chain = static_cast<dsp::VoiceChainOfSlot<V>&> (placed.of (V));
        const auto needs = effectNeeds (chain);
        EXPECT_EQ (chain.prepare (48000.0, 512), *std::max_element (needs.begin(), needs.end())) << getVoiceFacts (V).displayName;
        EXPECT_LT (*std::min_element (needs.begin(), needs.end()), *std::max_element (needs.begin(), needs.end()));
    };
    check.template operator()<Voice::Kick_A>();
    check.template operator()<Voice::Snare_A>();
    check.template operator()<Voice::Tom_Low>();
    check.template operator()<Voice::High_Hat_Closed_A>();
    check.template operator()<Voice::Crash>();
}

TEST (VoiceChains, WithTheirEffectsWorkingTheChainsPlayTheSameWhateverTheBlockSize)
{
    // Every amount at 0.5 but the saturation's: its fade-in after a reset spans the first block,
    // and its hysteresis remembers how long that block was.
    const auto input = mix (decayingSine (180.0, 48000.0, 14400, 0.3, 0.8), noiseBurst (14400, 0, 240, 7, 0.3));
    for (const auto voice : oneVoicePerChain)
    {
        std::vector<std::vector<float>> outputs;
        for (const int split : { 1, 17, 512 })
        {
            PlacedChains placed;
            auto& chain = placed.of (voice);
            for (auto* amount : chain.getAmountParameters())
                amount->setPlainValueExact (amount->getParameterID().endsWith ("sat_saturation") ? 0.0f : 0.5f);
            EffectRig rig { chain };
            chain.reset();
            outputs.push_back (rig.process (input, split));
            EXPECT_LE (rig.mostBytesUsed, rig.reportedBytes);
        }
        EXPECT_NE (outputs[0], input);
        EXPECT_EQ (outputs[1], outputs[0]) << getVoiceFacts (voice).displayName;
        EXPECT_EQ (outputs[2], outputs[0]) << getVoiceFacts (voice).displayName;
    }
}

TEST (VoiceChains, AnIdleChainStartsItsNextSoundAsIfRefreshedEveryBlock)
{
    // An idle voice refreshes its chain every block, and the chain skips a refresh while no
    // parameter changed. The next sound must start from the same state as after refreshing every
    // effect in full every block, also when a parameter changed in any of the ways the host, the
    // editor and the humanizer write them.
    const auto hit = mix (decayingSine (180.0, 48000.0, 2048, 0.3, 0.05), noiseBurst (2048, 0, 240, 7, 0.3));
    struct Change
    {
        const char* what;
        void (*write) (FloatParameterBase&);
    };
    const Change changes[] {
        { "nothing", [] (FloatParameterBase&) {} },
        { "host value", [] (FloatParameterBase& p) { static_cast<juce::AudioProcessorParameter&> (p).setValue (0.8f); } },
        { "exact value", [] (FloatParameterBase& p) { p.setPlainValueExact (p.convertFrom0to1 (0.3f)); } },
        { "modulation", [] (FloatParameterBase& p) { p.applyMonophonicModulation (0.2); } },
        { "humanize offset", [] (FloatParameterBase& p) { p.humanizeOffset = -0.1f; } },
    };
    const auto render = [&]<Voice V> (const Change& change, bool refreshInFull) {
        PlacedChains placed;
        auto& chain = static_cast<dsp::VoiceChainOfSlot<V>&> (placed.of (V));
        for (auto* amount : chain.getAmountParameters())
            amount->setPlainValueExact (amount->convertFrom0to1 (0.5f));
        EffectRig rig { chain };
        chain.reset();
        auto output = rig.process (hit, 256);
        chain.reset(); // the voice went idle
        for (int block = 0; block < 8; ++block)
        {
            if (block == 4)
                for (auto* amount : chain.getAmountParameters())
                    change.write (*amount);
            if (refreshInFull)
                [&]<std::size_t... I> (std::index_sequence<I...>) {
                    (chain.template get<I>()->idleRefresh(), ...);
                }(std::make_index_sequence<dsp::VoiceChainOfSlot<V>::numEffects> {});
            else
                chain.idleRefresh();
        }
        const auto next = rig.process (hit, 256);
        output.insert (output.end(), next.begin(), next.end());
        return output;
    };
    const auto check = [&]<Voice V>() {
        const auto name = getVoiceFacts (V).displayName;
        const auto unchanged = render.template operator()<V> (changes[0], true);
        for (const auto& change : changes)
        {
            const auto refreshed = render.template operator()<V> (change, true);
            EXPECT_EQ (render.template operator()<V> (change, false), refreshed) << name << ", " << change.what;
            if (&change != &changes[0])
            {
                EXPECT_NE (refreshed, unchanged) << name << ", " << change.what << " is heard";
            }
        }
    };
    check.template operator()<Voice::Kick_A>();
    check.template operator()<Voice::Snare_A>();
    check.template operator()<Voice::Tom_Low>();
    check.template operator()<Voice::High_Hat_Closed_A>();
    check.template operator()<Voice::Crash>();
}
