#pragma once

#include "parameters/blocks/CompressorParams.h"
#include "parameters/blocks/CymbalEQParams.h"
#include "parameters/blocks/DisperserParams.h"
#include "parameters/blocks/ExciterParams.h"
#include "parameters/blocks/FilterParams.h"
#include "parameters/blocks/RingModParams.h"
#include "parameters/blocks/SaturationParams.h"
#include "parameters/blocks/SubharmonicsParams.h"
#include "parameters/blocks/TiltEQParams.h"
#include "parameters/blocks/TransientShaperParams.h"
#include "parameters/blocks/TransistorDriveParams.h"
#include "parameters/blocks/VoiceTable.h"

/**
 * The effect-block parameters of a voice: one block per effect of the voice's fixed effect
 * chain, members in chain order, so the chain is placed on the structure member by member
 * (placeChainOn) and its effects follow from the blocks' kinds (VoiceChains.h).
 *
 * These are aggregates: a voice group initialises each block in place, by name, with its
 * unregistered parameter factory and its defaults by name:
 *     SubharmonicsChainParams chainParams {
 *         .subharmonics = { unregistered, { .amount = 0.45f, .depth = 0.7f, ... } },
 *         .exciter = { unregistered, { .mix = 0.4f, .tone = 550.01f, .drive = 0.5f, .depth = 0.33f } },
 *         ...
 *         .filter = { unregistered },
 *     };
 * If a block throws while being built, the blocks before it are destroyed again.
 *
 * The structures register nothing: several voices list the blocks in an order that is not the
 * chain order (the host order is an external interface), so each voice group registers them in
 * its own order with one call, addBlocks (chainParams.disperser, chainParams.exciter, ...).
 */
namespace quenz::dsp
{
/** Kick a and kick b. */
struct SubharmonicsChainParams
{
    SubharmonicsParams subharmonics;
    ExciterParams exciter;
    TiltEQParams tilt;
    SaturationParams saturation;
    TransientShaperParams transientShaper;
    FilterParams filter;
};

/** Snare a, snare b, clap, rim and block. */
struct DisperserChainParams
{
    DisperserParams disperser;
    ExciterParams exciter;
    SaturationParams saturation;
    TransientShaperParams transientShaper;
    CompressorParams compressor;
    FilterParams filter;
};

/**
 * The ring-mod chain comes in two layouts: the hats run the ring modulator into an exciter
 * and a tilt EQ, the cymbal-like voices (ride, crash, cowbell) into a tilt EQ and a cymbal EQ.
 */
enum class RingModChainLayout
{
    Hat,
    Cymbal,
};

template <RingModChainLayout Layout>
struct RingModChainParams;

/** Hat a, hat b and hat op. */
template <>
struct RingModChainParams<RingModChainLayout::Hat>
{
    RingModParams ringMod;
    ExciterParams exciter;
    TiltEQParams tilt;
    SaturationParams saturation;
    TransientShaperParams transientShaper;
    FilterParams filter;
};

/** Ride, crash and cowbell. */
template <>
struct RingModChainParams<RingModChainLayout::Cymbal>
{
    RingModParams ringMod;
    TiltEQParams tilt;
    CymbalEQParams cymbalEQ;
    SaturationParams saturation;
    TransientShaperParams transientShaper;
    FilterParams filter;
};

/** Tom low, tom high, conga low, conga high and tonal. */
struct DriveChainParams
{
    ExciterParams exciter;
    TransistorDriveParams transistorDrive;
    SaturationParams saturation;
    TransientShaperParams transientShaper;
    CompressorParams compressor;
    FilterParams filter;
};

/** The effect-block structure of each chain type of the voice table. */
template <VoiceChainType Type>
struct ChainParamsOfType;

template <>
struct ChainParamsOfType<VoiceChainType::Subharmonics>
{
    using type = SubharmonicsChainParams;
};

template <>
struct ChainParamsOfType<VoiceChainType::Disperser>
{
    using type = DisperserChainParams;
};

template <>
struct ChainParamsOfType<VoiceChainType::Drive>
{
    using type = DriveChainParams;
};

template <>
struct ChainParamsOfType<VoiceChainType::HatRingMod>
{
    using type = RingModChainParams<RingModChainLayout::Hat>;
};

template <>
struct ChainParamsOfType<VoiceChainType::CymbalRingMod>
{
    using type = RingModChainParams<RingModChainLayout::Cymbal>;
};

template <VoiceChainType Type>
using ChainParamsOf = typename ChainParamsOfType<Type>::type;
} // namespace quenz::dsp
