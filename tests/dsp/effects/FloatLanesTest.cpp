// The transistor drives and the transient shapers of several voices side by side, on lanes of
// floats (four, and eight where the CPU has AVX2): every voice's output is, bit for bit, the one
// it gives alone. Five drives (a group that fills four lanes and pads one, or pads three of
// eight) and eight shapers, through inputs that push the stages' exponent to its limits, and
// settings that switch the effects off and on halfway.
#include "VoiceEffectBlocks.h"

#include "support/TestSignals.h"

#include <dsp/effects/TransientShaperEffect.h>
#include <dsp/effects/TransistorDriveEffect.h>
#include <dsp/effects/VoiceLanes.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// 24000 samples make 50 pieces of 480. Halfway, at 12000, is the start of piece 25, so the check
// for half the length lands exactly on a piece boundary.
constexpr int floatLanesPieceSize = 480;
constexpr std::size_t floatLanesLength = 24000;

/** One voice's effect in a lane: its input and its settings at the start and from halfway on. */
template <typename Params>
struct FloatLaneCase
{
    std::string name;
    // These settings are shared by the voice's solo copy and its lane copy. The first and later
    // setters change them through this pointer, so both copies see the same change at the same
    // time.
    Params* params;
    std::vector<float> signal;
    std::function<void (Params&)> first, later;
};

// Members are built in the order they are declared, so the effect exists before the arena's size
// is worked out from it. That size is what prepare returns for one piece plus the bytes the effect
// holds for lanes.
template <typename Effect>
struct PreparedOnLanes
{
    template <typename Params>
    explicit PreparedOnLanes (const Params& params)
        : effect (params),
          arena ((std::size_t) effect.prepare (quenz::test::testRate, floatLanesPieceSize) + (std::size_t) effect.getLanesHeldBytes())
    {
    }

    Effect effect;
    qlib::core::ArenaAllocator arena;
};

// Samples are compared as bit patterns, so two NaNs with the same bits count as equal while +0 and
// -0 count as different. When no sample differs, the result is the shorter length, so a full 24000
// means every sample matched.
std::size_t firstDifferentSampleOf (const std::vector<float>& a, const std::vector<float>& b)
{
    std::size_t i = 0;
    while (i < std::min (a.size(), b.size()) && std::memcmp (&a[i], &b[i], sizeof (float)) == 0)
        ++i;
    return i;
}

/** Renders every case alone and on lanes of each count, in pieces, and compares every sample. */
template <typename Effect, typename Params>
void expectEveryLaneGivesItsVoiceAlone (const std::vector<FloatLaneCase<Params>>& cases)
{
    // Both lane counts start from freshly built effects and untouched copies of each signal.
    for (const auto lanes : { 4, 8 })
    {
        std::vector<std::unique_ptr<PreparedOnLanes<Effect>>> alone, onLanes;
        std::vector<std::vector<float>> aloneOut, lanesOut;
        for (const auto& c : cases)
        {
            // The first settings are applied before the effects are built, so both copies start
            // from the same values.
            c.first (*c.params);
            alone.push_back (std::make_unique<PreparedOnLanes<Effect>> (*c.params));
            onLanes.push_back (std::make_unique<PreparedOnLanes<Effect>> (*c.params));
            aloneOut.push_back (c.signal);
            lanesOut.push_back (c.signal);
        }
        quenz::dsp::VoiceLanes voiceLanes;
        voiceLanes.setLaneCount (lanes);
        // The lanes' scratch arena is sized for one piece and is reused for every piece.
        qlib::core::ArenaAllocator scratch { quenz::dsp::VoiceLanes::scratchBytes (floatLanesPieceSize) };

        for (std::size_t start = 0; start < floatLanesLength; start += floatLanesPieceSize)
        {
            // Later settings take effect from sample 12000, before that piece is processed.
            if (start == floatLanesLength / 2)
                for (const auto& c : cases)
                    c.later (*c.params);
            const auto pieceOf = [&] (std::vector<float>& out) { return qlib::dsp::BufferView<float> { out.data() + start, floatLanesPieceSize }; };
            for (std::size_t k = 0; k < cases.size(); ++k)
            {
                // The solo path clears its arena and processes the piece in one call. The lane
                // path clears only at the start of the piece and then splits the work into
                // processUntilLanes and processAfterLanes. Its arena is not cleared between those
                // two calls, so what the first half left there is still in place for the second.
                alone[k]->arena.clear();
                alone[k]->effect.process (pieceOf (aloneOut[k]), alone[k]->arena);
                onLanes[k]->arena.clear();
                onLanes[k]->effect.processUntilLanes (pieceOf (lanesOut[k]), onLanes[k]->arena, voiceLanes);
            }
            // One run serves every voice, after each voice has queued its piece.
            voiceLanes.run (scratch);
            for (std::size_t k = 0; k < cases.size(); ++k)
                onLanes[k]->effect.processAfterLanes (pieceOf (lanesOut[k]), onLanes[k]->arena);
        }

        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            EXPECT_EQ (firstDifferentSampleOf (lanesOut[k], aloneOut[k]), floatLanesLength) << lanes << " lanes: " << cases[k].name;
            // This also checks that the output differs from the input, so an effect that did
            // nothing cannot pass the bit-for-bit comparison.
            EXPECT_NE (lanesOut[k], cases[k].signal) << cases[k].name << ": the effect did not run";
        }
    }
}
} // namespace

TEST (FloatLanes, EveryDriveLaneGivesItsVoiceAloneThroughTheExponentsLimitsAndSwitches)
{
    using quenz::test::testRate;
    using Params = quenz::dsp::TransistorDriveParams;
    quenz::test::VoiceEffectBlocks blocks;
    auto& v = blocks.voices;
    // Each call returns a setter that stores the plain amount a. For example, amount (0.0f) and
    // amount (1.0f) give the cases that switch the effect off and on.
    const auto amount = [] (float a) { return [a] (Params& p) { quenz::test::setPlain (p.amount, a); }; };
    const auto kick = quenz::test::kickLike (floatLanesLength, 0.9);
    // Each case uses a different voice's parameters. If two cases shared one parameter set, their
    // setters would overwrite each other.
    const std::vector<FloatLaneCase<Params>> cases {
        { "a kick, then all drive", &v.tomLow.chainParams.transistorDrive, kick, amount (0.3f), amount (1.0f) },
        { "far beyond the stages' range: the exponent at its limits", &v.tomHigh.chainParams.transistorDrive, quenz::test::sine (80.0, testRate, floatLanesLength, 1.0e20), amount (1.0f), amount (0.6f) },
        { "noise bursts, switching off", &v.congaLow.chainParams.transistorDrive, quenz::test::mix (quenz::test::noiseBurst (floatLanesLength, 1000, 3000, 21, 0.8), quenz::test::noiseBurst (floatLanesLength, 13000, 500, 22, 2.0)), amount (0.7f), amount (0.0f) },
        { "off, then switching on", &v.congaHigh.chainParams.transistorDrive, quenz::test::sine (300.0, testRate, floatLanesLength, 0.5), amount (0.0f), amount (0.5f) },
        { "quiet high sine", &v.tonal.chainParams.transistorDrive, quenz::test::sine (9000.0, testRate, floatLanesLength, 0.01), amount (1.0f), amount (1.0f) },
    };
    expectEveryLaneGivesItsVoiceAlone<quenz::dsp::TransistorDriveEffect> (cases);
}

TEST (FloatLanes, EveryShaperLaneGivesItsVoiceAloneThroughRestsRestartsAndSpeeds)
{
    using quenz::test::testRate;
    using Params = quenz::dsp::TransientShaperParams;
    quenz::test::VoiceEffectBlocks blocks;
    auto& v = blocks.voices;
    // Returns a setter for the plain trans, pump and speed values. When a case's first and later
    // setters are equal, the settings do not change halfway.
    const auto shape = [] (float trans, float pump, float speed) {
        return [=] (Params& p) {
            quenz::test::setPlain (p.trans, trans);
            quenz::test::setPlain (p.pump, pump);
            quenz::test::setPlain (p.speed, speed);
        };
    };
    const auto kick = quenz::test::kickLike (floatLanesLength, 0.9);
    const auto bursts = quenz::test::mix (quenz::test::noiseBurst (floatLanesLength, 500, 800, 31, 0.9), quenz::test::noiseBurst (floatLanesLength, 14000, 800, 32, 0.3));
    // Eight cases are a whole multiple of both four and eight lanes.
    const std::vector<FloatLaneCase<Params>> cases {
        { "a kick, attack up", &v.kickA.chainParams.transientShaper, kick, shape (0.8f, 0.0f, 0.5f), shape (1.0f, 0.3f, 0.5f) },
        { "bursts, softened and fast", &v.snareA.chainParams.transientShaper, bursts, shape (0.3f, 1.0f, 1.0f), shape (0.3f, 1.0f, 0.0f) },
        { "resting at trans 0, then shaping", &v.clap.chainParams.transientShaper, bursts, shape (0.0f, 0.0f, 0.5f), shape (0.6f, 0.0f, 0.2f) },
        { "shaping, then resting", &v.hatA.chainParams.transientShaper, quenz::test::noiseBurst (floatLanesLength, 0, floatLanesLength, 33, 0.5), shape (0.7f, 0.5f, 0.8f), shape (0.0f, 0.0f, 0.8f) },
        { "loud low sine, slow", &v.tomLow.chainParams.transientShaper, quenz::test::sine (60.0, testRate, floatLanesLength, 8.0), shape (1.0f, 0.0f, 0.0f), shape (1.0f, 0.0f, 0.0f) },
        { "quiet high sine", &v.ride.chainParams.transientShaper, quenz::test::sine (11000.0, testRate, floatLanesLength, 0.001), shape (0.5f, 0.2f, 1.0f), shape (0.9f, 0.2f, 1.0f) },
        { "a late kick", &v.congaLow.chainParams.transientShaper, quenz::test::mix (quenz::test::kickLike (floatLanesLength, 0.0), quenz::test::noiseBurst (floatLanesLength, 9000, 300, 34, 1.0)), shape (0.4f, 0.7f, 0.6f), shape (0.4f, 0.7f, 0.6f) },
        { "silence between bursts", &v.tonal.chainParams.transientShaper, quenz::test::noiseBurst (floatLanesLength, 20000, 200, 35, 0.7), shape (0.9f, 0.1f, 0.3f), shape (0.9f, 0.1f, 0.3f) },
    };
    expectEveryLaneGivesItsVoiceAlone<quenz::dsp::TransientShaperEffect> (cases);
}
