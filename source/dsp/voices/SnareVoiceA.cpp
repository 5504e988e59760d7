#include "SnareVoiceA.h"

#include <dsp/common/BlockMath.h>
#include <dsp/common/FastMath.h>

#include <algorithm>

#include <cmath>
#include <numbers>

namespace quenz::dsp
{
namespace
{
    constexpr float pi = std::numbers::pi_v<float>;
    constexpr float twoPi = 2.0f * pi;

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

void SnareLowModes::process (const float* trigger, float* out, int numSamples) noexcept
{
    const auto f1 = baseFrequency * std::pow (range / baseFrequency, 1.0f - size);
    const auto f2 = offset * f1;
    const auto pitch = EnvelopeFollower::of (env, 2.5f * env, sampleRate);
    const auto amplitude = EnvelopeFollower::of (0.01f, ring, sampleRate);
    const auto radiansPerHz = pi / sampleRate;

    // The coefficients follow the pitch envelope sample by sample, but only while it moves the
    // pitch at all: once 1 + mod · v rounds to 1 they stay put.
    // The states in locals through the block.
    auto lastG = -1.0f;
    auto m1 = mode1;
    auto m2 = mode2;
    auto pitchLevel = v;
    auto level = u;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = trigger[i];
        pitch.step (pitchLevel, t);
        const auto G = 1.0f + mod * pitchLevel;
        if (G != lastG)
        {
            m1.w = 2.0f * std::sin (radiansPerHz * f1 * G);
            m2.w = 2.0f * std::sin (radiansPerHz * f2 * G);
            lastG = G;
        }
        const auto y = m1.y + 0.25f * m2.y;
        for (auto* m : { &m1, &m2 })
        {
            m->x = m->x + m->w * m->y;
            m->y = m->y - m->w * m->x;
        }
        amplitude.step (level, t);
        const auto u2 = level * level;
        out[i] = u2 * u2 * y;
    }
    mode1 = m1;
    mode2 = m2;
    v = pitchLevel;
    u = level;
    asinhInPlace (out, numSamples, 0.75f);
}

//==============================================================================
void SnareExtraModes::prepare (float newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto* saw : { &saw1, &saw2 })
    {
        saw->phase = 0.0f;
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
        saw->frequency.setCurrentAndTargetValue (saw->frequency.getTargetValue());
    }
    envelope = 0.0f;
}

void SnareExtraModes::process (const float* trigger, float* out, int numSamples) noexcept
{
    saw1.frequency.setTargetValue (osc1);
    saw2.frequency.setTargetValue (osc2);
    const auto follower = EnvelopeFollower::of (0.01f, decay, sampleRate);
    const auto gain = dbGain (level);
    const auto radiansPerHz = twoPi / sampleRate;

    // The saws and the envelope first, a chunk at a time; then the chunk's asinh side by side.
    constexpr int chunk = 64;
    float gated[chunk];
    auto e = envelope;
    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);
        for (int i = 0; i < n; ++i)
        {
            auto h = 0.0f;
            for (auto* saw : { &saw1, &saw2 })
            {
                h += (saw->phase - pi) / pi;
                saw->phase += radiansPerHz * saw->frequency.getNextValue();
                if (saw->phase >= twoPi)
                    saw->phase -= twoPi;
            }
            const auto k = follower.step (e, trigger[start + i]);
            const auto k2 = k * k;
            const auto k4 = k2 * k2;
            gated[i] = k4 * k4 * h;
        }
        for (int i = 0; i < n; ++i)
            out[start + i] += gain * 0.25f * asinhPrecise (gated[i]);
    }
    envelope = e;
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

void SnareVoiceA::idleRefresh (int numSamples, qlib::core::ArenaAllocatorView arena)
{
    refreshRepitch (numSamples, arena);
    readNoiseSettings();
    noise.idleRefresh (numSamples);
}

void SnareVoiceA::processVoiceRepitched (const qlib::dsp::BufferView<float>& block)
{
    const auto arena = getRepitchArena();
    const auto n = block.getNumSamples();
    auto* io = block.getWritePointer (0);
    readNoiseSettings();
    readModeSettings();

    auto* modes = arena.allocate<float> ((std::size_t) roundUpToFour (n), qlib::core::scratchAlignment);
    if (modes == nullptr)
        return;
    lowModes.process (io, modes, n);
    extraModes.process (io, modes, n);

    const auto* sizzle = noise.process (io, n, arena);
    if (sizzle == nullptr)
        return;

    auto run = outputFilter.beginRun();
    for (int i = 0; i < n; ++i)
    {
        const auto x = run.processSample (0.25f * sizzle[i] + modes[i]);
        const auto y = 2.5f * x;
        io[i] = y / std::sqrt (1.0f + y * y);
    }
    outputFilter.endRun (run);
}
} // namespace quenz::dsp
