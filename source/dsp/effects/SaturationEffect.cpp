#include "SaturationEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/FilterDesign.h>
#include <dsp/common/FastMath.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

namespace quenz::dsp
{
namespace
{
    constexpr float shelfCutoffHz = 200.0f;
    constexpr float dcBlockerHz = 45.0f;
    constexpr float silenceThreshold = 1.0e-9f;
    constexpr int maxFadeInSamples = 32;

    /** The scratch of a piece: the amount at twice the rate, the dry copy, the make-up and bass gains, and one more gain buffer at a time. */
    constexpr std::size_t pieceScratchBytes (std::size_t numSamples) noexcept
    {
        return qlib::core::scratchBytes<float> (2 * numSamples) + 4 * qlib::core::scratchBytes<float> (numSamples);
    }

    float driveGainFor (float amount) noexcept
    {
        return dbGain (4.0f * std::pow (amount, 1.5f));
    }

    /**
     * mapping, remembering its last argument and result: the smoothers map their parameter on every
     * block and every reset, and the parameter seldom moves, while the mapping costs powers.
     */
    auto remembering (float (*mapping) (float)) noexcept
    {
        return [mapping, argument = std::numeric_limits<float>::quiet_NaN(), result = 0.0f] (float x) mutable {
            if (std::bit_cast<std::uint32_t> (x) != std::bit_cast<std::uint32_t> (argument))
            {
                argument = x;
                result = mapping (x);
            }
            return result;
        };
    }

    /** x[i] ← x[i] × gain[i]. */
    void multiply (float* x, const float* gain, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            x[i] *= gain[i];
    }
} // namespace

//==============================================================================
SaturationEffect::SaturationEffect (const SaturationParams& saturationParams)
    : params (saturationParams)
{
    saturation.setParameterHandle (params.saturation.get());

    driveGain.setParameterHandle (params.saturation.get());
    driveGain.mappingFunction = remembering (driveGainFor);

    makeUpGain.setParameterHandle (params.saturation.get());
    makeUpGain.mappingFunction = remembering ([] (float amount) {
        return (1.25f / ((1.0f - amount) * 1.25f + 0.5f)) / std::pow (driveGainFor (amount), 0.1f);
    });

    dryGain.setRampLength (0.025);
    wetGain.setRampLength (0.025);

    bias.setParameterHandle (params.bias.get());
    bias.setRampLength (0.25);
    bias.mappingFunction = [] (float setting) { return 0.03f * setting * setting; };

    // The boost in dB is the setting scaled by the amount as it stands when the target is taken.
    bassGain.setParameterHandle (params.bassboost.get());
    bassGain.mappingFunction = [this] (float boostDb) { return dbGain (boostDb * saturation.getCurrentValue()); };
}

SaturationEffect::~SaturationEffect() = default;

std::size_t SaturationEffect::scratchBytesFor (int numSamples) const noexcept
{
    return pieceScratchBytes ((std::size_t) numSamples);
}

std::uint64_t SaturationEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::max (newMaxBlockSize, 1);
    sampleRate = newSampleRate;

    halfBand.clear();
    hysteresis.prepare (2.0 * sampleRate);
    hysteresis.clear();

    // The amount first: the bass gain's mapping reads it.
    saturation.prepare (2.0 * sampleRate, 2 * maxBlockSize, false);
    for (auto* smoother : { &driveGain, &makeUpGain, &dryGain, &wetGain, &bias })
        smoother->prepare (sampleRate, maxBlockSize, false);
    bassGain.prepare (sampleRate, maxBlockSize, false);

    shelf.g0 = qlib::dsp::prewarpedTan (shelfCutoffHz, (float) sampleRate);
    shelf.clear();
    shelf.setGain (bassGain.getCurrentValue());

    dcCoefficient = 1.0 / (1.0 + (double) qlib::dsp::prewarpedTan (dcBlockerHz, (float) sampleRate));
    dcState = 0.0;

    // No rest is known at the new rate: the states cleared, kept for no settings, until the
    // reset below has the rest found before the first sound.
    keepRest();
    rest.key = {};
    loopState = LoopState::moved;
    reset();
    return scratchBytesFor (maxBlockSize);
}

void SaturationEffect::reset()
{
    resetState (true);
}

SaturationEffect::RestKey SaturationEffect::currentRestKey() const noexcept
{
    return { saturation.getCurrentValue(), bias.getCurrentValue(), bassGain.getCurrentValue() };
}

bool SaturationEffect::needsNewRest() const noexcept
{
    // Only a wet path in use needs its rest; at amount 0 the effect's own reset clears it anyway.
    return maxBlockSize > 0 && saturation.getCurrentValue() != 0.0f && ! (currentRestKey() == rest.key);
}

void SaturationEffect::keepRest() noexcept
{
    rest = { currentRestKey(), hysteresis, halfBand.upStates, halfBand.downStates, halfBand.downDelay, shelf.ic1, shelf.ic2, dcState };
}

void SaturationEffect::restoreRest() noexcept
{
    hysteresis = rest.hysteresis;
    halfBand.upStates = rest.upStates;
    halfBand.downStates = rest.downStates;
    halfBand.downDelay = rest.downDelay;
    shelf.ic1 = rest.shelfIc1;
    shelf.ic2 = rest.shelfIc2;
    dcState = rest.dcState;
}

void SaturationEffect::findRest() noexcept
{
    // Silence in: the path's input is the bias's offset, driven, as open gives it. Each stage
    // rests where the one before leaves it: the up paths' sections where their recursions keep
    // that constant; the loop settled under it (the field the up paths pass at rest), set to
    // follow on from the field they give; the down paths under the loop's output; the shelf's
    // integrators at its input (no band, the low path at the input); the blocker's state at the
    // shelf's output, so that it passes exactly 0. Where a section's float recursion has no
    // resting point for that constant, it ripples in its last bit, and the loop with it.
    const float input = (0.0f + bias.getCurrentValue()) * driveGain.getCurrentValue();
    const auto field = halfBand.restUp (input);
    const auto magnetisation = (float) saturationloop::settleLoop (hysteresis, (double) input, saturation.getCurrentValue());
    hysteresis.h1 = (double) field.delayed;
    const float output = halfBand.restDown ({ magnetisation, magnetisation });

    shelf.setGain (bassGain.getCurrentValue());
    shelf.ic1 = 0.0f;
    shelf.ic2 = output * makeUpGain.getCurrentValue();
    dcState = (double) shelf.processSample (shelf.ic2); // the shelf's output at rest, which leaves its states as they are
    keepRest();
    loopState = LoopState::resting;
}

void SaturationEffect::restBeforeRunning() noexcept
{
    if (loopState != LoopState::restDue)
        return;
    if (needsNewRest())
    {
        findRest();
    }
    else
    {
        restoreRest();
        loopState = LoopState::resting;
    }
}

void SaturationEffect::resetState (bool full) noexcept
{
    // The amount first: the bass gain's mapping reads it.
    if (full)
        saturation.reset();
    bias.reset();
    driveGain.reset();
    makeUpGain.reset();
    bassGain.reset();

    // A reset starts the next sound from rest: from cleared states the loop would first swing
    // towards where the bias holds it, a click at the sound's start, which a sound at a block's
    // first sample would meet and a sound later in the block would have left behind in the
    // silence before it. The rest follows the settings: when the amount, bias or bass boost
    // moved since it was found, it is found again (only while the wet path is in use), when the
    // next piece runs. At amount 0 the effect's own reset runs on every block; what nothing has
    // touched since needs nothing done.
    if (full)
    {
        if (needsNewRest())
        {
            loopState = LoopState::restDue;
        }
        else if (loopState != LoopState::resting)
        {
            restoreRest();
            loopState = LoopState::resting;
        }
        setGainsForAmount();
    }
    else
    {
        // Out of the way (the wet gain is 0): the wet path comes back through its crossfade and fade-in.
        if (loopState != LoopState::cleared)
        {
            hysteresis.clear();
            halfBand.clear();
            shelf.clear();
            dcState = rest.dcState;
            loopState = LoopState::cleared;
        }
        fadeInPending = true;
    }
}

void SaturationEffect::setGainsForAmount() noexcept
{
    const bool off = saturation.getCurrentValue() == 0.0f;
    dryGain.reset (off ? 1.0f : 0.0f);
    wetGain.reset (off ? 0.0f : 1.0f);
    // Only a wet path that comes back from off fades in. A sound that starts from silence with
    // the wet path in use has nothing to fade: a fade from the block's first sample would take
    // the attack of a hit that lands there, and only there.
    fadeInPending = off;
}

void SaturationEffect::idleRefresh()
{
    saturation.reset();
    bias.reset();
    driveGain.reset();
    makeUpGain.reset();
    bassGain.reset();

    // Settings changed while nothing sounds: the next sound starts from their rest, with the
    // wet path as the amount has it (no crossfade: there is nothing to fade from), wherever in
    // its block it comes. The rest is found when that sound comes, once, not in every block
    // that a host's automation moves a setting in. That holds also where the effect had taken
    // itself out at amount 0 (its loop cleared) and the amount rose while nothing sounded.
    if (loopState != LoopState::moved && needsNewRest())
        loopState = LoopState::restDue;
    setGainsForAmount();
}

void SaturationEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    if (block.isEmpty() || maxBlockSize == 0) // nothing to do, or not prepared yet
        return;
    restBeforeRunning();

    // Pieces of at most the prepared size: the scratch report is sized for it.
    qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const qlib::dsp::BufferView<float>& piece) { processPiece (piece, arena); });
}

void SaturationEffect::processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes)
{
    if (block.isEmpty() || maxBlockSize == 0)
        return;
    restBeforeRunning();

    // A longer block runs in pieces, each of which needs its loop before the next one starts.
    if (block.getNumSamples() > maxBlockSize)
    {
        process (block, arena);
        return;
    }

    if (open (block, arena) && ! lanes.saturation.queue (loopPiece()))
        saturationloop::runLoopAlone (loopPiece());
}

void SaturationEffect::processAfterLanes (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView arena)
{
    if (openPiece.samples != nullptr)
        close (arena);
}

std::uint64_t SaturationEffect::getLanesHeldBytes() const
{
    // The amount at twice the rate, the dry copy and the make-up and bass gains.
    return qlib::core::scratchBytes<float> (2 * (std::size_t) maxBlockSize) + 3 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void SaturationEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    if (! open (piece, arena))
        return;
    saturationloop::runLoopAlone (loopPiece());
    close (arena);
}

bool SaturationEffect::open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const int n = piece.getNumSamples();
    const int m = 2 * n;
    if (! qlib::dsp::scratchPiecesFit (arena, { m, n, n, n, n }))
        return false;

    saturation.process (m, arena);
    const float* amounts = saturation.getSmoothedBuffer();

    // A whole block at amount 0 fades to dry; once faded, the effect resets and stays out of the way.
    bool off = false;
    if (amounts[0] == 0.0f && amounts[m - 1] == 0.0f)
    {
        if (wetGain.getCurrentValue() == 0.0f)
        {
            resetState (false);
            return false;
        }
        off = true;
    }

    loopState = LoopState::moved;
    float* x = piece.getWritePointer (0);
    float* dry = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    // The gains of the loop's tail, taken now and held with the dry copy until it has run.
    makeUpGain.process (n, arena);
    bassGain.process (n, arena);
    const bool bassGainMoves = bassGain.isSmoothing();
    if (! bassGainMoves)
        shelf.setGain (bassGain.getCurrentValue());
    loopTail = {
        .makeUps = makeUpGain.isSmoothing() ? makeUpGain.getSmoothedBuffer() : nullptr,
        .makeUpValue = makeUpGain.getCurrentValue(),
        .bassGains = bassGainMoves ? bassGain.getSmoothedBuffer() : nullptr,
        .shelf = &shelf,
        .dcState = &dcState,
        .dcCoefficient = dcCoefficient,
    };
    {
        const auto frame = arena.createFrame();
        dryGain.process (off ? 1.0f : 0.0f, n, arena);
        const float* gain = dryGain.getSmoothedBuffer();
        for (int i = 0; i < n; ++i)
            dry[i] = x[i] * gain[i];
    }
    {
        const auto frame = arena.createFrame();
        bias.process (n, arena);
        const float* offset = bias.getSmoothedBuffer();
        for (int i = 0; i < n; ++i)
            x[i] += offset[i];
    }
    {
        const auto frame = arena.createFrame();
        driveGain.process (n, arena);
        multiply (x, driveGain.getSmoothedBuffer(), n);
    }

    openPiece = { x, dry, n, off };
    return true;
}

saturationloop::LoopPiece SaturationEffect::loopPiece() noexcept
{
    // The loop's parameters once per block, or per sample while the amount ramps.
    return {
        .hysteresis = &hysteresis,
        .filters = &halfBand,
        .samples = openPiece.samples,
        .numSamples = openPiece.numSamples,
        .amounts = saturation.isSmoothing() ? saturation.getSmoothedBuffer() : nullptr,
        .amount = saturation.getCurrentValue(),
        .tail = &loopTail,
    };
}

void SaturationEffect::close (qlib::core::ArenaAllocatorView arena) noexcept
{
    float* x = openPiece.samples;
    const float* dry = openPiece.dry;
    const int n = openPiece.numSamples;
    const bool off = openPiece.off;
    openPiece = {};

    // Gate the tail: what stays below this is rounding noise of the blocker, not sound.
    if (loopTail.largest < silenceThreshold)
        std::fill_n (x, n, 0.0f);

    {
        const auto frame = arena.createFrame();
        wetGain.process (off ? 0.0f : 1.0f, n, arena);
        multiply (x, wetGain.getSmoothedBuffer(), n);
    }

    if (fadeInPending)
    {
        const int length = std::min (maxFadeInSamples, n);
        for (int i = 0; i < length; ++i)
            x[i] *= (float) i / (float) length;
        fadeInPending = false;
    }

    for (int i = 0; i < n; ++i)
        x[i] += dry[i];
}

AmountParameters SaturationEffect::getAmountParameters() const
{
    return { params.saturation.get() };
}

Array<TweakParams, 6> SaturationEffect::getParameterSection() const
{
    return { TweakParams { "Saturation", { params.bias.get(), params.bassboost.get() } } };
}
} // namespace quenz::dsp
