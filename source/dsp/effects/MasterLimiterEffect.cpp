#include "MasterLimiterEffect.h"

#include <dsp/BlockPieces.h>
#include <dsp/PeakScan.h>
#include <dsp/common/FastMath.h>
#include <dsp/common/HotLoops.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace quenz::dsp
{
namespace
{
    /** The side-chain high-pass's Q: a second-order Butterworth section. */
    constexpr float sideChainQ = 0.7071068f;

    /** The gain computer's knee for one block. */
    struct Knee
    {
        float lower = 1.0f; // at or below: gain 1
        float upper = 1.0f; // at or above: the 2:1 slope; between: the knee's curve
        float halfWidth = 0.0f; // dB
        float factor = 0.0f; // dB of gain per dB² into the knee (0 for a hard knee, whose knee is empty)
    };

    Knee makeKnee (float widthDb) noexcept
    {
        Knee knee;
        knee.lower = dbGain (-0.5f * widthDb);
        knee.upper = dbGain (0.5f * widthDb);
        knee.halfWidth = 0.5f * widthDb;
        // −(y²) / (4 W) dB: divided by the width only where the knee holds any level, so that no
        // lane below carries an infinity or a NaN at a hard knee (or one too narrow for a float).
        knee.factor = widthDb > 0.0f && knee.lower < knee.upper ? -0.5f / (2.0f * widthDb) : 0.0f;
        return knee;
    }

    /**
     * 2^k for a whole k from the exponent field, 0 below the normal range: FastMath's powerOfTwo
     * and splitExponent with masks instead of branches, so that the loop over them vectorises.
     */
    inline float powerOfTwoLane (std::int32_t k) noexcept
    {
        const auto biased = k + 127;
        const auto normal = (std::uint32_t) 0 - (std::uint32_t) (biased > 0);
        return std::bit_cast<float> (((std::uint32_t) biased << 23) & normal);
    }

    /** The whole part (one less for negative x) and the fraction of x. */
    inline fastmath::SplitExponent splitExponentLane (float x) noexcept
    {
        const auto k = (std::int32_t) x - (std::int32_t) (x < 0.0f);
        return { k, x - (float) k };
    }

    /**
     * a where condition holds, else b, chosen on the bits. The gain computer selects this way
     * throughout: a float selection lets the compiler move the arithmetic of each side behind a
     * branch (it may not compute a float operation the program skips), and the loop no longer
     * vectorises.
     */
    inline float selectLane (bool condition, float a, float b) noexcept
    {
        const auto mask = (std::uint32_t) 0 - (std::uint32_t) condition;
        return std::bit_cast<float> ((std::bit_cast<std::uint32_t> (a) & mask) | (std::bit_cast<std::uint32_t> (b) & ~mask));
    }

    /**
     * The gain for one envelope value e ≥ 0, with every region computed and one selected: the
     * same arithmetic as dbGain, gainToDb and fastPow (e, −0.5) wherever their region is
     * selected, and finite in the lanes that are not, so four values vectorise as one.
     */
    inline float gainFor (float e, const Knee& knee) noexcept
    {
        // Inside the knee: dbGain (y × factor × y) with y = W / 2 + gainToDb (e). The exponent is
        // limited to where the float conversions are defined; in the knee it lies in [−1, 0].
        const auto rawDb = fastLog2 (e) * fastmath::log2ToDb;
        const auto db = selectLane (rawDb < fastmath::floorDb, fastmath::floorDb, rawDb);
        const auto y = knee.halfWidth + db;
        auto x = y * knee.factor * y * fastmath::dbToExponent;
        x = selectLane (x > -127.0f, x, -127.0f);
        x = selectLane (x < 127.0f, x, 127.0f);
        const auto [k, f] = splitExponentLane (x);
        const auto inKnee = ((fastmath::exp2C1 * f + fastmath::exp2C0) * f + 1.0f) * powerOfTwoLane (k);

        // Above the knee: e^−0.5 through the cubic log2 and 2^x. The cubic log2 of any e lies
        // within [−128, 129], so the exponent stays within [−126, 64].
        const auto rawP = -0.5f * fastLog2Cubic (e);
        const auto p = selectLane (rawP < -126.0f, -126.0f, rawP);
        const auto [i, t] = splitExponentLane (p);
        const auto above = (1.0f + fastmath::exp2Cubic1 * t + (fastmath::exp2Cubic3 * t + fastmath::exp2Cubic2) * (t * t)) * powerOfTwoLane (i);

        return selectLane (e <= knee.lower, 1.0f, selectLane (e < knee.upper, inKnee, above));
    }

    /** The side chain's state, bit for bit. */
    inline std::array<std::uint32_t, 3> stateBits (float envelope, float s1, float s2) noexcept
    {
        return { std::bit_cast<std::uint32_t> (envelope), std::bit_cast<std::uint32_t> (s1), std::bit_cast<std::uint32_t> (s2) };
    }

    /** Replaces every envelope value by its gain, four at a time and the rest one by one. */
    void computeGains (float* values, int numSamples, const Knee& knee) noexcept
    {
        int n = 0;
        for (; n + 4 <= numSamples; n += 4)
        {
            std::array<float, 4> lanes;
            for (std::size_t j = 0; j < 4; ++j)
                lanes[j] = gainFor (values[n + (int) j], knee);
            std::copy (lanes.begin(), lanes.end(), values + n);
        }
        for (; n < numSamples; ++n)
            values[n] = gainFor (values[n], knee);
    }
} // namespace

MasterLimiterEffect::MasterLimiterEffect (const MasterLimiterParams& limiterParams)
    : params (limiterParams)
{
    drive.setParameterHandle (params.drive.get());
    drive.mappingFunction = [this] (float driveDb) { return dbGain (driveDb + params.driveOffset->getHumanizedValue()); };
    sideChainCutoff.setParameterHandle (params.hpf.get());
}

std::uint64_t MasterLimiterEffect::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = (float) newSampleRate;
    release = {};
    preparedBlockSize = std::max (maxBlockSize, 0);
    envelope = 0.0f;
    sideChainFilter = {};
    drive.prepare (newSampleRate, preparedBlockSize, false);
    sideChainCutoff.prepare (newSampleRate, preparedBlockSize, false);
    return 2 * qlib::core::scratchBytes<float> ((std::size_t) preparedBlockSize);
}

void MasterLimiterEffect::reset()
{
    sideChainFilter.s1 = 0.0f;
    sideChainFilter.s2 = 0.0f;
    envelope = 0.0f;
}

void MasterLimiterEffect::process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena)
{
    hotloops::run ([&] { qlib::dsp::processInPieces (block, preparedBlockSize, arena, [&] (const auto& piece) { processPiece (piece, arena); }); });
}

void MasterLimiterEffect::processPiece (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto n = block.getNumSamples();
    if (! qlib::dsp::scratchPiecesFit (arena, 2, n))
        return;

    // Silence in, silence out: every gain below is finite and not negative while the state is
    // finite, and ±0 times such a gain is the same ±0. Only the state moves on, as the zeros drive it.
    if (qlib::dsp::isSilent (block) && std::isfinite (envelope) && std::isfinite (sideChainFilter.s1) && std::isfinite (sideChainFilter.s2))
    {
        drive.advance (n);
        followSideChain (nullptr, n, arena);
        return;
    }

    applyDrive (block, arena);

    // The side chain: the mean of the driven channels.
    auto* sideChain = arena.allocate<float> ((std::size_t) n, qlib::core::scratchAlignment);
    std::copy_n (block.getReadPointer (0), n, sideChain);
    if (block.getNumChannels() > 1)
    {
        for (int ch = 1; ch < block.getNumChannels(); ++ch)
        {
            const auto* samples = block.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
                sideChain[i] += samples[i];
        }
        const auto scale = 1.0f / (float) block.getNumChannels();
        for (int i = 0; i < n; ++i)
            sideChain[i] *= scale;
    }

    followSideChain (sideChain, n, arena);
    computeGains (sideChain, n, makeKnee (params.knee->getHumanizedValue()));

    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getWritePointer (ch);
        for (int i = 0; i < n; ++i)
            samples[i] *= sideChain[i];
    }

    if (std::isnan (envelope))
        reset();
}

void MasterLimiterEffect::applyDrive (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) noexcept
{
    const auto frame = arena.createFrame();
    const auto n = block.getNumSamples();
    drive.process (n, arena);
    const auto* ramp = drive.getSmoothedBuffer();
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getWritePointer (ch);
        if (drive.isSmoothing())
        {
            for (int i = 0; i < n; ++i)
                samples[i] *= ramp[i];
        }
        else
        {
            const auto gain = drive.getCurrentValue();
            for (int i = 0; i < n; ++i)
                samples[i] *= gain;
        }
    }
}

void MasterLimiterEffect::followSideChain (float* samples, int numSamples, qlib::core::ArenaAllocatorView arena) noexcept
{
    using Coefficients = qlib::dsp::StateVariableCoefficients<float>;
    constexpr auto highPass = qlib::dsp::StateVariableFilterType::highpass;

    const auto frame = arena.createFrame();
    sideChainCutoff.process (numSamples, arena);
    const auto cutoff = sideChainCutoff.getCurrentValue();

    // Instant attack; release towards the level with the coefficient of a one-pole filter whose
    // time constant is the release time.
    const auto releaseMs = params.release->getHumanizedValue();
    if (releaseMs != release.milliseconds)
        release = { releaseMs, 1.0f - std::exp (-1.0f / (releaseMs * sampleRate * 0.001f)) };
    const auto step = release.step;

    // The high-pass and the envelope in one pass: two recursions that overlap.
    auto e = envelope;
    auto s1 = sideChainFilter.s1;
    auto s2 = sideChainFilter.s2;
    const auto follow = [&] (auto&& filter) {
        if (samples != nullptr)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const auto level = std::abs (filter (samples[i], i));
                e = level > e ? level : e + (level - e) * step;
                samples[i] = e;
            }
            return;
        }

        // Silence. With the same coefficients for every sample, the state after a sample is a
        // function of the state before it alone: once a sample leaves the state as it was (at
        // rest, or where the steps have become too small to move a float), so do all the rest.
        const auto fixedCoefficients = ! sideChainCutoff.isSmoothing();
        for (int i = 0; i < numSamples; ++i)
        {
            const auto before = stateBits (e, s1, s2);
            const auto level = std::abs (filter (0.0f, i));
            e = level > e ? level : e + (level - e) * step;
            if (fixedCoefficients && stateBits (e, s1, s2) == before)
                break;
        }
    };

    if (sideChainCutoff.isSmoothing())
    {
        const auto* cutoffs = sideChainCutoff.getSmoothedBuffer();
        follow ([&] (float x, int i) { return qlib::dsp::processStateVariableSample<highPass> (Coefficients::design (cutoffs[i], sideChainQ, sampleRate), x, s1, s2); });
        sideChainFilter.coefficients = Coefficients::design (cutoff, sideChainQ, sampleRate);
        sideChainFilter.cutoff = cutoff;
    }
    else if (cutoff <= params.hpf->getNormalisableRange().start)
    {
        // Off at the bottom of the range: the side chain passes as it is, and the filter starts
        // from rest when it is turned up again.
        s1 = s2 = 0.0f;
        follow ([] (float x, int) { return x; });
    }
    else
    {
        if (cutoff != sideChainFilter.cutoff)
        {
            sideChainFilter.coefficients = Coefficients::design (cutoff, sideChainQ, sampleRate);
            sideChainFilter.cutoff = cutoff;
        }
        const auto c = sideChainFilter.coefficients;
        follow ([&] (float x, int) { return qlib::dsp::processStateVariableSample<highPass> (c, x, s1, s2); });
    }

    envelope = e;
    sideChainFilter.s1 = s1;
    sideChainFilter.s2 = s2;
}
} // namespace quenz::dsp
