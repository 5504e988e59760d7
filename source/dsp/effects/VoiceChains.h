#pragma once

#include "CompressorEffect.h"
#include "CymbalEQEffect.h"
#include "DisperserEffect.h"
#include "ExciterEffect.h"
#include "FilterEffect.h"
#include "FixedVoiceEffectsChain.h"
#include "RingModEffect.h"
#include "SaturationEffect.h"
#include "SubharmonicsEffect.h"
#include "TiltEQEffect.h"
#include "TransientShaperEffect.h"
#include "TransistorDriveEffect.h"

#include <parameters/blocks/VoiceTable.h>
#include <parameters/voices/ChainParams.h>

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace quenz::dsp
{
/**
 * The voices' fixed effect chains come from their parameter structures (ChainParams.h): for each
 * block, in member (= chain) order, the effect built on that kind of block. Every chain lists
 * the transient shaper's section last.
 */

/** Every effect of the voice chains, each built on its own kind of parameter block. */
using VoiceChainEffects = std::tuple<SubharmonicsEffect,
                                     DisperserEffect,
                                     RingModEffect,
                                     ExciterEffect,
                                     TransistorDriveEffect,
                                     TiltEQEffect,
                                     CymbalEQEffect,
                                     SaturationEffect,
                                     TransientShaperEffect,
                                     CompressorEffect,
                                     FilterEffect>;

namespace detail
{
    template <typename Block, typename... Effects>
    consteval std::size_t indexOfEffectOn (std::type_identity<std::tuple<Effects...>>)
    {
        constexpr bool builds[] { std::is_constructible_v<Effects, const Block&>... };
        std::size_t found = sizeof...(Effects);
        for (std::size_t i = 0; i < sizeof...(Effects); ++i)
            if (builds[i])
                found = found == sizeof...(Effects) ? i : sizeof...(Effects) + 1;
        return found;
    }

    template <typename Block>
    struct EffectOnBlock
    {
        static constexpr std::size_t index = indexOfEffectOn<Block> (std::type_identity<VoiceChainEffects> {});
        static_assert (index < std::tuple_size_v<VoiceChainEffects>, "exactly one voice effect is built on each kind of block");
        using type = std::tuple_element_t<index, VoiceChainEffects>;
    };

    /** The chain on a chain parameter structure's six blocks, in member order. */
    template <typename ChainParams>
    auto chainOn (ChainParams& blocks)
    {
        auto& [a, b, c, d, e, f] = blocks;
        return std::type_identity<FixedVoiceEffectsChain<typename EffectOnBlock<std::remove_cvref_t<decltype (a)>>::type,
                                                         typename EffectOnBlock<std::remove_cvref_t<decltype (b)>>::type,
                                                         typename EffectOnBlock<std::remove_cvref_t<decltype (c)>>::type,
                                                         typename EffectOnBlock<std::remove_cvref_t<decltype (d)>>::type,
                                                         typename EffectOnBlock<std::remove_cvref_t<decltype (e)>>::type,
                                                         typename EffectOnBlock<std::remove_cvref_t<decltype (f)>>::type>> {};
    }
} // namespace detail

/** The effect a voice chain runs on a block of this kind. */
template <typename Block>
using EffectOn = typename detail::EffectOnBlock<Block>::type;

/** The chain that runs on a chain parameter structure (placed with placeChainOn / tryPlaceChainOn). */
template <typename ChainParams>
using VoiceChainOn = typename decltype (detail::chainOn (std::declval<ChainParams&>()))::type;

/** The chain of each chain type of the voice table. */
template <VoiceChainType Type>
using VoiceChainOf = VoiceChainOn<ChainParamsOf<Type>>;

/** The chain a voice slot runs, from the voice table. */
template <Voice Slot>
using VoiceChainOfSlot = VoiceChainOf<getVoiceFacts (Slot).chain>;
} // namespace quenz::dsp
