/*
 * Shapes the attack of a mono voice block by block. open smooths the trans and pump controls,
 * takes two envelope buffers from the arena and builds the peak followers. ShaperLanes then fills
 * the envelopes, either alone or beside other voices. close turns the envelopes into a per-sample
 * gain on channel 0. The levels fast and slow carry across blocks, and openPiece holds a piece
 * between open and close, so each successful open needs its close before the next open.
 */
#include "TransientShaperEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/PeakFollower.h>
#include <dsp/common/HotLoops.h>
#include <dsp/common/VectorMath.h>

#include <algorithm>
#include <cmath>

namespace quenz::dsp
{
std::uint64_t TransientShaperEffect::prepare (double newSampleRate, int newMaxBlockSize)
{
    sampleRate = (float) newSampleRate;
    maxBlockSize = std::max (newMaxBlockSize, 1);
    transSmoother.prepare (newSampleRate, maxBlockSize, false);
    pumpSmoother.prepare (newSampleRate, maxBlockSize, false);
    // idleRefresh starts both glides at the current control values, so a freshly prepared effect
    // does not glide in from a stale value.
    idleRefresh();
    fast = slow = 0.0f;
    envelopesResting = false;
    // Four block-sized buffers: the two smoothed controls and the two envelopes, all held at once.
    return 4 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void TransientShaperEffect::reset()
{
    transSmoother.reset();
    pumpSmoother.reset();
    fast = slow = 0.0f;
    envelopesResting = false;
}

void TransientShaperEffect::idleRefresh()
{
    transSmoother.reset (params.trans->getHumanizedValue());
    pumpSmoother.reset (params.pump->getHumanizedValue());
}

void TransientShaperEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); }); });
}

void TransientShaperEffect::processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes)
{
    // A longer block runs in pieces, each of which needs its envelopes before the next one starts.
    if (block.isEmpty() || block.getNumSamples() > maxBlockSize)
    {
        process (block, arena);
        return;
    }

    hotloops::run ([&] {
        // When the lanes take no more pieces, the envelopes run at once; either way the gain waits
        // for processAfterLanes.
        if (open (block, arena) && ! lanes.shaper.queue (lanePiece()))
            ShaperLanes::runAlone (lanePiece());
    });
}

void TransientShaperEffect::processAfterLanes (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView)
{
    // Only a piece that open left waiting gets its gain; untouched blocks and failed allocations
    // leave samples null.
    if (openPiece.samples != nullptr)
        hotloops::run ([&] { close(); });
}

std::uint64_t TransientShaperEffect::getLanesHeldBytes() const
{
    // The two controls and the two envelopes.
    return 4 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void TransientShaperEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    if (! open (piece, arena))
        return;
    // The envelopes, a chain of dependent steps, sample by sample; then the gain four at a time.
    ShaperLanes::runAlone (lanePiece());
    close();
}

bool TransientShaperEffect::open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = piece.getNumSamples();
    transSmoother.process (params.trans->getHumanizedValue(), n, arena);
    pumpSmoother.process (params.pump->getHumanizedValue(), n, arena);
    const auto* trans = transSmoother.getSmoothedBuffer();
    const auto* pump = pumpSmoother.getSmoothedBuffer();
    if (trans == nullptr || pump == nullptr)
        return false;

    auto* x = piece.getWritePointer (0);
    // Checked after the smoothers ran, so a glide down to 0 is still shaped in full before the
    // effect rests.
    if (! transSmoother.isSmoothing() && transSmoother.getCurrentValue() == 0.0f)
    {
        // No shaping: the gain is exactly 1, and the envelopes rest.
        envelopesResting = true;
        return false;
    }

    // lanesFor rounds the length up so close can load whole vectors from the envelopes, while x is
    // read and written only for count samples.
    auto* fastEnvelope = arena.allocate<float> ((std::size_t) vectormath::lanesFor (n), qlib::core::scratchAlignment);
    auto* slowEnvelope = arena.allocate<float> ((std::size_t) vectormath::lanesFor (n), qlib::core::scratchAlignment);
    if (fastEnvelope == nullptr || slowEnvelope == nullptr)
        return false;
    if (envelopesResting)
    {
        restartEnvelopes (x, n);
        envelopesResting = false;
    }

    // Speed 0 gives 15 ms and speed 1 gives 1 ms; at 48 kHz and speed 0 the fast follower rises
    // over 720 samples and both fall over 36 000.
    const auto msPerUnit = std::pow (15.0f, 1.0f - params.speed->getHumanizedValue()); // T in ms
    const auto samplesPerUnit = sampleRate * msPerUnit * 0.001f;
    openPiece = { x,
                  n,
                  trans,
                  pump,
                  fastEnvelope,
                  slowEnvelope,
                  qlib::dsp::PeakFollower { samplesPerUnit, 50.0f * samplesPerUnit },
                  qlib::dsp::PeakFollower { 10.0f * samplesPerUnit, 50.0f * samplesPerUnit } };
    return true;
}

ShaperLanes::Piece TransientShaperEffect::lanePiece() noexcept
{
    return { openPiece.samples, openPiece.numSamples, openPiece.fastFollower, openPiece.slowFollower, &fast, &slow, openPiece.fastEnvelope, openPiece.slowEnvelope };
}

void TransientShaperEffect::close() noexcept
{
    using namespace vectormath;
    auto* x = openPiece.samples;
    const auto* trans = openPiece.trans;
    const auto* pump = openPiece.pump;
    const auto* fastEnvelope = openPiece.fastEnvelope;
    const auto* slowEnvelope = openPiece.slowEnvelope;
    forEachLanes (openPiece.numSamples, [&] (int i, int count) {
        // With f = 0.5, s = 0.2 and pump 0, d = 0.75 and d / √(1 + d²) = 0.6, so trans 0.5 gives a
        // gain of 1.3.
        const auto d = (load (fastEnvelope + i) - (loadLanes (pump + i, count, 0.0f) + 1.0f) * load (slowEnvelope + i)) * 2.5f;
        const auto gain = 1.0f + loadLanes (trans + i, count, 0.0f) * d / vectormath::sqrt (1.0f + d * d);
        storeLanes (x + i, loadLanes (x + i, count, 0.0f) * gain, count);
    });
    // Clearing it marks that no piece waits, so a second processAfterLanes does nothing.
    openPiece = {};
}

// An empty piece leaves both envelopes at 0.
void TransientShaperEffect::restartEnvelopes (const float* x, int numSamples) noexcept
{
    // Where both envelopes of a steady input at the block's first sample would have settled.
    fast = slow = numSamples > 0 ? std::abs (x[0]) : 0.0f;
}

Array<TweakParams, 6> TransientShaperEffect::getParameterSection() const
{
    return { TweakParams { "Transient Shaper", { params.trans.get(), params.pump.get(), params.speed.get() } } };
}
} // namespace quenz::dsp
