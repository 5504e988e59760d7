#include "TransistorDriveEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace quenz::dsp
{
namespace
{
    constexpr double highPassHz = 16.0;

    /** Silence runs through the effect for at least this many samples, and this long at 48 kHz. */
    constexpr int driveWarmUpSamples = 5000;
    constexpr double warmUpRate = 48000.0;
} // namespace

qlib::dsp::FirstOrderCoefficients<float> TransistorDriveEffect::outputHighPass (double sampleRate) noexcept
{
    const auto c = qlib::dsp::FirstOrderCoefficients<double>::highpass (highPassHz, sampleRate);
    return { (float) c.b0, (float) c.b1, (float) c.a1 };
}

TransistorDriveEffect::TransistorDriveEffect (const TransistorDriveParams& driveParams)
    : params (driveParams)
{
    constexpr float halfPi = std::numbers::pi_v<float> / 2.0f;
    dryGain.setParameterHandle (params.amount.get());
    dryGain.mappingFunction = [] (float amount) { return std::sin ((1.0f - amount * amount) * halfPi); };
    wetGain.setParameterHandle (params.amount.get());
    wetGain.mappingFunction = [] (float amount) { return std::sin (amount * amount * halfPi); };
    for (auto* smoother : { &dryGain, &wetGain })
        smoother->setRampLength (0.025);
}

bool TransistorDriveEffect::isOn() const noexcept
{
    return params.amount->getCurrentValue() > 0.0f;
}

std::uint64_t TransistorDriveEffect::prepare (double sampleRate, int newMaxBlockSize)
{
    maxBlockSize = std::max (newMaxBlockSize, 1);
    stageCoefficients = transistorstage::Coefficients<float>::at (sampleRate);
    highPass = outputHighPass (sampleRate);
    highPassState = 0.0f;
    dryGain.prepare (sampleRate, maxBlockSize, false);
    wetGain.prepare (sampleRate, maxBlockSize, false);
    bypass.setState (isOn());

    // The dry signal, one gain buffer and the bypass's copy of the block can be held at once.
    const auto scratch = 3 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);

    // Run silence from the state a new effect has until the stages, the coupling filter of the
    // second and the output high-pass (about 15 Hz each, in cascade) have come to rest: the same
    // time at any rate. Where the stages come to rest depends, in its last bits, on where they
    // start; started from whatever the effect last played, a restart of the audio would leave
    // them (and every hit after it) a little off a fresh instance's.
    for (auto& stage : stages)
        stage = {};
    highPassState = 0.0f;
    restingVoltage = 0.0f;
    const bool wasWarmingUp = std::exchange (warmingUp, true);
    const auto warmUpLength = std::max ((double) driveWarmUpSamples, driveWarmUpSamples * sampleRate / warmUpRate);
    std::vector<float> silence ((std::size_t) maxBlockSize);
    qlib::core::ArenaAllocator warmUpScratch { scratch + 32 };
    for (double done = 0.0; done < warmUpLength; done += maxBlockSize)
    {
        std::fill (silence.begin(), silence.end(), 0.0f);
        warmUpScratch.clear();
        processPiece ({ silence.data(), maxBlockSize }, warmUpScratch);
    }
    for (std::size_t i = 0; i < 2; ++i)
        settled[i] = stages[i];
    // From here on the high-pass sees only the second stage's movement away from where it rests:
    // at rest its input, and so its state, is exactly 0.
    restingVoltage = stages[1].v;
    warmingUp = wasWarmingUp;

    reset();
    return scratch;
}

void TransistorDriveEffect::reset()
{
    dryGain.reset();
    wetGain.reset();
    for (std::size_t i = 0; i < 2; ++i)
        stages[i] = settled[i];
    highPassState = 0.0f;
    bypass.setState (isOn());
}

void TransistorDriveEffect::idleRefresh()
{
    dryGain.reset();
    wetGain.reset();
}

void TransistorDriveEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    if (block.isEmpty() || maxBlockSize == 0) // nothing to do, or not prepared yet
        return;

    // Pieces of at most the prepared size: the scratch report is sized for it.
    hotloops::run ([&] { qlib::dsp::processInPieces (block, maxBlockSize, arena, [&] (const qlib::dsp::BufferView<float>& piece) { processPiece (piece, arena); }); });
}

void TransistorDriveEffect::processUntilLanes (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena, VoiceLanes& lanes)
{
    if (block.isEmpty() || maxBlockSize == 0)
        return;

    // A longer block runs in pieces, each of which needs its stages before the next one starts.
    if (block.getNumSamples() > maxBlockSize)
    {
        process (block, arena);
        return;
    }

    hotloops::run ([&] {
        if (open (block, arena) && ! lanes.drive.queue (lanePiece()))
            DriveLanes::runAlone (lanePiece());
    });
}

void TransistorDriveEffect::processAfterLanes (const qlib::dsp::BufferView<float>&, qlib::core::ArenaAllocatorView arena)
{
    if (openPiece.dry != nullptr)
        hotloops::run ([&] { close (arena); });
}

std::uint64_t TransistorDriveEffect::getLanesHeldBytes() const
{
    // The dry signal and, in a block where the effect switches, the bypass's copy.
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) maxBlockSize);
}

void TransistorDriveEffect::processPiece (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    if (! open (piece, arena))
        return;
    DriveLanes::runAlone (lanePiece());
    close (arena);
}

bool TransistorDriveEffect::open (const qlib::dsp::BufferView<float>& piece, qlib::core::ArenaAllocatorView arena) noexcept
{
    const int n = piece.getNumSamples();
    const bool on = isOn();
    if (! qlib::dsp::scratchPiecesFit (arena, on != bypass.getState() ? 3 : 2, n))
        return false;

    // Off and already off: nothing to do (but the warm-up settles the stages at amount 0 too).
    if (! bypass.processBlockIn (piece, on, arena) && ! warmingUp)
        return false;

    float* x = piece.getWritePointer (0);
    float* dry = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    {
        const auto frame = arena.createFrame();
        dryGain.process (n, arena);
        const float* gain = dryGain.getSmoothedBuffer();
        for (int i = 0; i < n; ++i)
            dry[i] = x[i] * gain[i];
    }

    const float inputGain = params.inputGain;
    for (int i = 0; i < n; ++i)
        x[i] *= inputGain;
    openPiece = { piece, dry, on };
    return true;
}

DriveLanes::Piece TransistorDriveEffect::lanePiece() noexcept
{
    return { &stageCoefficients, stages, &highPass, &highPassState, restingVoltage, openPiece.piece.getWritePointer (0), openPiece.piece.getNumSamples() };
}

void TransistorDriveEffect::close (qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto& piece = openPiece.piece;
    const int n = piece.getNumSamples();
    float* x = piece.getWritePointer (0);
    const float* dry = openPiece.dry;
    {
        const auto frame = arena.createFrame();
        wetGain.process (n, arena);
        const float* gain = wetGain.getSmoothedBuffer();
        for (int i = 0; i < n; ++i)
            x[i] = x[i] * gain[i] + dry[i];
    }

    bypass.processBlockOut (piece, openPiece.on);
    openPiece = {};
}

AmountParameters TransistorDriveEffect::getAmountParameters() const
{
    return { params.amount.get() };
}
} // namespace quenz::dsp
