/*
 * Renders snare A from three generators: two low modes (coupled-form sines whose pitch jumps at
 * the hit and decays back, with a fourth-power amplitude envelope), two gliding sawtooth high
 * modes gated by an eighth-power envelope, and the snare noise. Each generator copies its state
 * into a Run with beginRun, steps it per sample, and writes it back with endRun; skipping endRun
 * after a loop discards that block's progress. renderRepitched steps all three recursions in one
 * pass, then applies both asinh stages, then the 80 Hz high-pass and the soft clip. The low modes
 * need one scratch block beside the noise's two, and prepareRepitched reports that block.
 */
#include "SnareVoiceA.h"

#include <dsp/common/BlockMath.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>

#include <cmath>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float twoPi = 2.0f * pi;

    // Scaled asinh grows roughly like a logarithm for large inputs, so loud mode sums are
    // compressed instead of clipped.
    void asinhInPlace (float* x, int n, float scale) noexcept
    {
        for (int i = 0; i < n; ++i)
            x[i] = scale * asinhPrecise (x[i]);
    }
} // namespace

//==============================================================================
void SnareLowModes::prepare (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    reset();
}

void SnareLowModes::reset() noexcept
{
    u = v = 0.0f;
    mode1 = {};
    mode2 = {};
}

SnareLowModes::Run SnareLowModes::beginRun() const noexcept
{
    // Size moves the first mode geometrically from range at size 0 to baseFrequency at size 1;
    // with the defaults, size 0.5 gives 150 · (250 / 150)^0.5 ≈ 193.6 Hz, and f2 = 1.95 · 193.6 ≈
    // 377.6 Hz.
    const auto f1 = baseFrequency * std::pow (range / baseFrequency, 1.0f - size);
    // lastG starts at -1, so on the first sample the comparison fails for any G other than -1 and
    // both w are set from this run's f1 and f2.
    return { .pitch = EnvelopeFollower::of (env, 2.5f * env, sampleRate),
             .amplitude = EnvelopeFollower::of (0.01f, ring, sampleRate),
             .f1 = f1,
             .f2 = offset * f1,
             .mod = mod,
             .radiansPerHz = pi / sampleRate,
             .lastG = -1.0f,
             .mode1 = mode1,
             .mode2 = mode2,
             .u = u,
             .v = v };
}

void SnareLowModes::endRun (const Run& run) noexcept
{
    mode1 = run.mode1;
    mode2 = run.mode2;
    u = run.u;
    v = run.v;
}

float SnareLowModes::Run::processSample (float t) noexcept
{
    // The coefficients follow the pitch envelope sample by sample, but only while it moves the
    // pitch at all: once 1 + mod · v rounds to 1 they stay put.
    pitch.step (v, t);
    const auto G = 1.0f + mod * v;
    if (G != lastG)
    {
        // With radiansPerHz = π / fs, f1 = 193.6 Hz, G = 1 and fs = 48000 give w = 2 sin (0.01267)
        // ≈ 0.0253.
        mode1.w = 2.0f * std::sin (radiansPerHz * f1 * G);
        mode2.w = 2.0f * std::sin (radiansPerHz * f2 * G);
        lastG = G;
    }
    // The output is read before the update, and the second mode sounds at a quarter of the first.
    const auto y = mode1.y + 0.25f * mode2.y;
    for (auto* m : { &mode1, &mode2 })
    {
        // y uses the x just updated; this order keeps the coupled-form recursion a stable,
        // non-growing oscillation for |w| < 2.
        m->x = m->x + m->w * m->y;
        m->y = m->y - m->w * m->x;
    }
    amplitude.step (u, t);
    // The amplitude is u to the fourth power, which sharpens the envelope's release.
    const auto u2 = u * u;
    return u2 * u2 * y;
}

void SnareLowModes::process (const float* trigger, float* out, int numSamples) noexcept
{
    auto run = beginRun();
    for (int i = 0; i < numSamples; ++i)
        out[i] = run.processSample (trigger[i]);
    endRun (run);
    // The asinh runs after the recursion so the loop itself stays free of it; 0.75 matches the
    // scale renderRepitched uses.
    asinhInPlace (out, numSamples, 0.75f);
}

//==============================================================================
void SnareExtraModes::prepare (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto* saw : { &saw1, &saw2 })
    {
        saw->phase = 0.0f;
        // Each saw's frequency glides over 0.05 s (50 ms) whenever a new target is set.
        saw->frequency.reset (sampleRate, 0.05);
    }
    // From their construction frequency the saws glide to these over the first 50 ms.
    saw1.frequency.setTargetValue (186.0f);
    saw2.frequency.setTargetValue (335.0f);
    envelope = 0.0f;
}

void SnareExtraModes::reset() noexcept
{
    for (auto* saw : { &saw1, &saw2 })
    {
        saw->phase = 0.0f;
        // Snaps each saw to its target, so no glide follows a reset.
        saw->frequency.setCurrentAndTargetValue (saw->frequency.getTargetValue());
    }
    envelope = 0.0f;
}

void SnareExtraModes::restart() noexcept
{
    // The sample rate is unchanged; restart returns the saws and envelope to the state prepare
    // leaves, then applies reset on top.
    prepare (sampleRate);
    reset();
}

SnareExtraModes::Run SnareExtraModes::beginRun() noexcept
{
    // Targets are set at each block's start, so a changed osc control glides from wherever the saw
    // currently is.
    saw1.frequency.setTargetValue (osc1);
    saw2.frequency.setTargetValue (osc2);
    return { *this, EnvelopeFollower::of (0.01f, decay, sampleRate), twoPi / sampleRate, envelope };
}

float SnareExtraModes::Run::processSample (float trigger) noexcept
{
    auto h = 0.0f;
    for (auto* saw : { &modes.saw1, &modes.saw2 })
    {
        // (phase - π) / π runs from -1 to 1 over a period; it is read before the phase advances,
        // and the two saws sum to the range -2 to 2.
        h += (saw->phase - pi) / pi;
        saw->phase += radiansPerHz * saw->frequency.getNextValue();
        // One subtraction wraps the phase only while the per-sample increment stays below 2π, that
        // is, below the sample rate.
        if (saw->phase >= twoPi)
            saw->phase -= twoPi;
    }
    // The gate is k^8, built by squaring three times.
    const auto k = follower.step (envelope, trigger);
    const auto k2 = k * k;
    const auto k4 = k2 * k2;
    return k4 * k4 * h;
}

void SnareExtraModes::process (const float* trigger, float* out, int numSamples) noexcept
{
    // The saws and the envelope first, a chunk at a time; then the chunk's asinh side by side.
    const auto gain = dbGain (level);
    // Chunks of 64 keep the gated samples in a stack buffer, whatever numSamples is. The result is
    // added into out, so out must already hold the low modes.
    constexpr int chunk = 64;
    float gated[chunk];
    auto run = beginRun();
    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);
        for (int i = 0; i < n; ++i)
            gated[i] = run.processSample (trigger[start + i]);
        for (int i = 0; i < n; ++i)
            out[start + i] += gain * 0.25f * asinhPrecise (gated[i]);
    }
    endRun (run);
}

//==============================================================================
Array<TweakParams, 6> SnareVoiceA::getParameterSections() const
{
    const auto& p = params;
    return {
        TweakParams { "noise", { p.noise_cutoff.get(), p.noise_sizzle.get(), p.noise_attack.get(), p.noise_q.get() } },
        TweakParams { "low modes", { p.modes01_range.get(), p.modes01_m1mult.get(), p.modes01_pitch.get(), p.modes01_pitchspeed.get() } },
        TweakParams { "high modes", { p.exmodes_f0.get(), p.exmodes_f1.get(), p.exmodes_decay.get(), p.exmodes_level.get() } },
    };
}

void SnareVoiceA::readNoiseSettings() noexcept
{
    noise.cutoff = params.noise_cutoff->getHumanizedValue();
    noise.release = params.noise_decay->getHumanizedValue();
    noise.drive = params.noise_sizzle->getHumanizedValue();
    noise.level = params.noise_level->getHumanizedValue();
    noise.attack = params.noise_attack->getHumanizedValue();
    noise.q = params.noise_q->getHumanizedValue();
}

void SnareVoiceA::readModeSettings() noexcept
{
    lowModes.range = params.modes01_range->getHumanizedValue();
    lowModes.offset = params.modes01_m1mult->getHumanizedValue();
    lowModes.mod = params.modes01_pitch->getHumanizedValue();
    lowModes.env = params.modes01_pitchspeed->getHumanizedValue();
    lowModes.size = params.snare_size->getHumanizedValue();
    lowModes.ring = params.snare_decay01->getHumanizedValue();
    extraModes.osc1 = params.exmodes_f0->getHumanizedValue();
    extraModes.osc2 = params.exmodes_f1->getHumanizedValue();
    extraModes.decay = params.exmodes_decay->getHumanizedValue();
    extraModes.level = params.exmodes_level->getHumanizedValue();
}

void SnareVoiceA::prepareRepitched (double sampleRate, int maxSourceBlock, int)
{
    readNoiseSettings();
    auto bytes = noise.prepare (sampleRate, maxSourceBlock);
    extraModes.prepare ((float) sampleRate);
    lowModes.prepare ((float) sampleRate);
    outputFilter.prepare ((float) sampleRate);
    // A Q of 0.70710677 (1/√2) gives the 80 Hz high-pass a Butterworth response.
    outputFilter.setParameters (80.0f, 0.70710677f);
    // The low modes' block beside the noise's two.
    bytes += qlib::core::scratchBytes<float> ((std::size_t) roundUpToFour (maxSourceBlock));
    repitchedArenaBytes = bytes;
}

void SnareVoiceA::resetRepitched()
{
    readNoiseSettings();
    noise.reset();
    lowModes.reset();
    extraModes.reset();
    outputFilter.reset();
}

void SnareVoiceA::restartVoice()
{
    // The frame's reset lets the noise run on from hit to hit and the high modes keep the
    // frequencies they last glided to; a fresh voice starts both from the beginning.
    Frame::reset();
    noise.restart();
    extraModes.restart();
}

void SnareVoiceA::idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena)
{
    // Keeps the repitch state and the noise advancing through blocks in which the voice is idle.
    refreshRepitch (numSamples, arena);
    readNoiseSettings();
    noise.idleRefresh (numSamples);
}

void SnareVoiceA::processVoiceRepitched (const qlib::dsp::BufferView<float>& block)
{
    hotloops::run ([&] { renderRepitched (block); });
}

void SnareVoiceA::renderRepitched (const qlib::dsp::BufferView<float>& block)
{
    const auto arena = getRepitchArena();
    const auto n = block.getNumSamples();
    auto* io = block.getWritePointer (0);
    readNoiseSettings();
    readModeSettings();

    // If the arena cannot supply this block, the voice returns with io exactly as it came in.
    auto* modes = arena.allocate<float> ((std::size_t) roundUpToFour (n), qlib::core::scratchAlignment);
    if (modes == nullptr)
        return;
    auto* sizzle = noise.beginBlock (n, arena);
    // Without the noise's scratch, only the two mode generators run, into modes, and the block
    // returns before the noise and the output filter.
    if (sizzle == nullptr)
    {
        lowModes.process (io, modes, n);
        extraModes.process (io, modes, n);
        return;
    }

    // The modes' and the sizzle's recursions side by side, one pass; the trigger sample, once
    // read, makes room for the gated saws. Then both asinh side by side.
    auto low = lowModes.beginRun();
    auto high = extraModes.beginRun();
    auto sizzling = noise.beginRun();
    for (int i = 0; i < n; ++i)
    {
        // The trigger is read before io[i] is overwritten with the gated saws, which lets io serve
        // as the high modes' buffer.
        const auto trigger = io[i];
        modes[i] = low.processSample (trigger);
        io[i] = high.processSample (trigger);
        sizzle[i] = sizzling.processSample (sizzle[i], trigger);
    }
    lowModes.endRun (low);
    extraModes.endRun (high);
    noise.endRun (sizzling);

    const auto highGain = dbGain (extraModes.level);
    for (int i = 0; i < n; ++i)
        modes[i] = 0.75f * asinhPrecise (modes[i]) + highGain * 0.25f * asinhPrecise (io[i]);
    // finishBlock comes after noise.endRun and before sizzle is read below.
    noise.finishBlock (sizzle, n, arena);

    auto run = outputFilter.beginRun();
    for (int i = 0; i < n; ++i)
    {
        // The noise enters at a quarter level. The factor 2.5 and y / √(1 + y²) bound the output
        // within (-1, 1); for example, x = 0.4 gives y = 1 and an output of 0.707.
        const auto x = run.processSample (0.25f * sizzle[i] + modes[i]);
        const auto y = 2.5f * x;
        io[i] = y / std::sqrt (1.0f + y * y);
    }
    outputFilter.endRun (run);
}
} // namespace quenz::dsp
