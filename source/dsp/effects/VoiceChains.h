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

namespace quenz::dsp
{
/**
 * The five fixed effect chains of the voices, effects in processing order. A voice places its
 * chain with placeEffectsChain on the members of its chainParams (ChainParams.h): one block per
 * effect, in the same order. Every chain lists the transient shaper's section last.
 */

/** Kick a and kick b. */
using SubharmonicsChain = FixedVoiceEffectsChain<SubharmonicsEffect, ExciterEffect, TiltEQEffect, SaturationEffect, TransientShaperEffect, FilterEffect>;

/** Snare a, snare b, clap, rim and block. */
using DisperserChain = FixedVoiceEffectsChain<DisperserEffect, ExciterEffect, SaturationEffect, TransientShaperEffect, CompressorEffect, FilterEffect>;

/** Tom low, tom high, conga low, conga high and tonal. */
using DriveChain = FixedVoiceEffectsChain<ExciterEffect, TransistorDriveEffect, SaturationEffect, TransientShaperEffect, CompressorEffect, FilterEffect>;

/** Hat a, hat b and hat op. */
using HatRingModChain = FixedVoiceEffectsChain<RingModEffect, ExciterEffect, TiltEQEffect, SaturationEffect, TransientShaperEffect, FilterEffect>;

/** Ride, crash and cowbell. */
using CymbalRingModChain = FixedVoiceEffectsChain<RingModEffect, TiltEQEffect, CymbalEQEffect, SaturationEffect, TransientShaperEffect, FilterEffect>;

/** The chain of each chain type of the voice table. */
template <VoiceChainType Type>
struct VoiceChainOfType;

template <>
struct VoiceChainOfType<VoiceChainType::Subharmonics>
{
    using type = SubharmonicsChain;
};

template <>
struct VoiceChainOfType<VoiceChainType::Disperser>
{
    using type = DisperserChain;
};

template <>
struct VoiceChainOfType<VoiceChainType::Drive>
{
    using type = DriveChain;
};

template <>
struct VoiceChainOfType<VoiceChainType::HatRingMod>
{
    using type = HatRingModChain;
};

template <>
struct VoiceChainOfType<VoiceChainType::CymbalRingMod>
{
    using type = CymbalRingModChain;
};

template <VoiceChainType Type>
using VoiceChainOf = typename VoiceChainOfType<Type>::type;

/** The chain a voice slot runs, from the voice table. */
template <Voice Slot>
using VoiceChainOfSlot = VoiceChainOf<getVoiceFacts (Slot).chain>;
} // namespace quenz::dsp
