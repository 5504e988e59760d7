#include <algorithm>
#include <cmath>
#include <dsp/voices/circuits/PulseShaper.h>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

namespace
{
using namespace quenz::dsp;

constexpr float sampleRate = 48000.0f;

/** A block of zeros with a rectangular trigger pulse of the given length starting at `start`. */
std::vector<float> pulseBlock (int length, int start, int pulseLength, float level = 1.0f)
{
    std::vector<float> block (static_cast<std::size_t> (length), 0.0f);
    for (int n = start; n < std::min (length, start + pulseLength); ++n)
        block[static_cast<std::size_t> (n)] = level;
    return block;
}

/** Rest value of the diode's leakage: -Is (Rload || Rbleed) with the kick values. */
constexpr double restLoadVoltage = -2.52e-9 * (4700.0 * 100.0e3 / (4700.0 + 100.0e3));

struct KickShaper : ::testing::Test
{
    KickPulseShaper shaper;

    void SetUp() override
    {
        shaper.prepare (sampleRate);
        shaper.setCutoff (1800.0f);
        auto silence = pulseBlock (4800, 0, 0);
        shaper.process (silence.data(), static_cast<int> (silence.size()));
    }
};

TEST_F (KickShaper, SettlesAtTheOffsetCorrectedRestValue)
{
    EXPECT_NEAR (shaper.circuit.Rload.voltage(), restLoadVoltage, 1e-11);
    EXPECT_NEAR (restLoadVoltage, -pulseShaperRestOffset, 1e-11);

    auto block = pulseBlock (512, 0, 0);
    shaper.process (block.data(), static_cast<int> (block.size()));
    const float expected = 2.0f * (shaper.circuit.Rload.voltage() + pulseShaperRestOffset);
    for (const float sample : block)
    {
        EXPECT_EQ (sample, expected);
        EXPECT_LT (std::abs (sample), 1e-10f);
    }
}

TEST_F (KickShaper, AnswersAPulseOneSampleLate)
{
    constexpr int start = 100;
    auto block = pulseBlock (512, start, 48);
    shaper.process (block.data(), static_cast<int> (block.size()));

    EXPECT_EQ (block[start - 1], block[0]);
    EXPECT_EQ (block[start], block[0]); // the circuit has the pulse, the output does not yet
    EXPECT_GT (block[start + 1], 0.1f);
}

TEST_F (KickShaper, PassesThePulseAndClipsTheUndershoot)
{
    auto block = pulseBlock (960, 100, 48); // a 1 ms trigger pulse
    shaper.process (block.data(), static_cast<int> (block.size()));

    const auto [low, high] = std::minmax_element (block.begin(), block.end());
    // The pulse reverse-biases the diode and reaches Rload; the undershoot after it forward-biases
    // the diode, which holds it near a diode drop (doubled by the output rule).
    EXPECT_GT (*high, 0.5f);
    EXPECT_LT (*low, -0.2f);
    EXPECT_GT (*low, -0.6f);
    EXPECT_LT (high - block.begin(), low - block.begin());

    // The coupling capacitor lets the click die away; back at rest the output returns to 0.
    auto tail = pulseBlock (4800, 0, 0);
    shaper.process (tail.data(), static_cast<int> (tail.size()));
    EXPECT_LT (std::abs (tail.back()), 1e-6f);
}

TEST_F (KickShaper, InputLowPassSoftensTheClick)
{
    auto bright = pulseBlock (400, 100, 48);
    shaper.process (bright.data(), static_cast<int> (bright.size()));

    KickPulseShaper dull;
    dull.prepare (sampleRate);
    dull.setCutoff (100.0f);
    auto settle = pulseBlock (4800, 0, 0);
    dull.process (settle.data(), static_cast<int> (settle.size()));
    auto soft = pulseBlock (400, 100, 48);
    dull.process (soft.data(), static_cast<int> (soft.size()));

    EXPECT_LT (*std::max_element (soft.begin(), soft.end()), 0.5f * *std::max_element (bright.begin(), bright.end()));
}

TEST_F (KickShaper, ResetClearsTheLowPassAndTheCapacitor)
{
    auto block = pulseBlock (120, 100, 20);
    shaper.process (block.data(), static_cast<int> (block.size()));
    shaper.reset();

    KickPulseShaper fresh;
    fresh.prepare (sampleRate);
    fresh.setCutoff (1800.0f);
    fresh.circuit.Rload.incident (shaper.circuit.Rload.getIncidentWave()); // the one-sample lag

    auto a = pulseBlock (300, 50, 48);
    auto b = a;
    shaper.process (a.data(), static_cast<int> (a.size()));
    fresh.process (b.data(), static_cast<int> (b.size()));
    for (std::size_t n = 0; n < a.size(); ++n)
        ASSERT_EQ (a[n], b[n]) << n;
}

TEST (KickShaperInput, SettlingLeavesTheShaperAtRest)
{
    // A cleared capacitor relaxes over the first samples; a settled one stays where it is.
    KickPulseShaper shaper;
    shaper.prepare (sampleRate);
    shaper.setCutoff (1800.0f);
    shaper.settle (4800);

    auto block = pulseBlock (512, 0, 0);
    shaper.process (block.data(), static_cast<int> (block.size()));
    for (const float sample : block)
    {
        EXPECT_EQ (sample, block[0]);
        EXPECT_LT (std::abs (sample), 1e-10f);
    }
}

TEST (KickShaperInput, ACutoffBeyondTheFilterLimitIsHeldAtIt)
{
    // 20 kHz at 22.05 kHz lies beyond Nyquist, where the pre-warped low-pass would diverge; the
    // shaper runs at 0.49 fs instead, with a pulse as loud as the kicks ever send (+24 dB).
    constexpr float lowRate = 22050.0f;
    std::vector<std::vector<float>> outputs;
    for (const float cutoff : { 20000.0f, 0.49f * lowRate })
    {
        KickPulseShaper shaper;
        shaper.prepare (lowRate);
        shaper.setCutoff (cutoff);
        auto block = pulseBlock (2205, 100, 22, 15.85f);
        shaper.process (block.data(), static_cast<int> (block.size()));
        outputs.push_back (block);
    }

    EXPECT_EQ (outputs[0], outputs[1]);
    for (const float sample : outputs[0])
        ASSERT_TRUE (std::isfinite (sample) && std::abs (sample) < 100.0f) << sample;
    EXPECT_GT (*std::max_element (outputs[0].begin(), outputs[0].end()), 1.0f);
}

TEST (TonalShaper, SharesTheKickValuesAndOutputRuleWithoutTheLowPass)
{
    TonalPulseShaper shaper;
    shaper.prepare (sampleRate);
    auto silence = pulseBlock (4800, 0, 0);
    shaper.process (silence.data(), static_cast<int> (silence.size()));
    EXPECT_LT (std::abs (silence.back()), 1e-10f);

    auto block = pulseBlock (200, 60, 48);
    shaper.process (block.data(), static_cast<int> (block.size()));
    EXPECT_EQ (block[60], silence.back());
    // Without the input low-pass the unfiltered edge reaches Rload whole.
    EXPECT_GT (block[61], 1.5f);
}

TEST (TomsShaper, NeverGoesNegative)
{
    TomsPulseShaper shaper;
    shaper.prepare (sampleRate);

    std::vector<float> block (4800, 0.0f);
    for (std::size_t n = 0; n < block.size(); ++n)
        block[n] = (n % 700) < 48 ? 2.0f : 0.0f; // repeated hits, each followed by an undershoot
    shaper.process (block.data(), static_cast<int> (block.size()));

    EXPECT_GE (*std::min_element (block.begin(), block.end()), 0.0f);
    EXPECT_GT (*std::max_element (block.begin(), block.end()), 1.0f);
}

template <typename Circuit>
void expectLoopsGiveTheTreesSamples (Circuit& tree, Circuit& looped)
{
    // Hits of several levels and widths with rests long enough for the shortcut at rest.
    std::vector<float> x (12000, 0.0f);
    for (const auto& [start, length, level] : { std::tuple { 10, 48, 1.0f }, std::tuple { 3000, 200, 4.0f },
                                                std::tuple { 7000, 24, -2.0f }, std::tuple { 9000, 48, 0.3f } })
        for (int n = start; n < start + length; ++n)
            x[static_cast<std::size_t> (n)] = level;

    for (std::size_t start = 0; start < x.size(); start += 256)
    {
        auto loop = looped.beginLoop();
        for (std::size_t n = start; n < std::min (x.size(), start + 256); ++n)
            ASSERT_EQ (loop.processSample (looped, x[n]), tree.processSample (x[n])) << "sample " << n;
        looped.endLoop (loop);
    }
    for (int n = 0; n < 100; ++n)
        ASSERT_EQ (looped.processSample (0.0f), tree.processSample (0.0f)) << "after the loops, sample " << n;
}

TEST (PulseShaperCircuit, LoopsGiveTheTreesSamples)
{
    // The kick values with the shapers' omega, and the block voice's load and bleed with the
    // refined omega.
    {
        PulseShaperWDF<PulseShaperOmega> tree { kickPulseShaperValues }, looped { kickPulseShaperValues };
        tree.prepare (sampleRate);
        looped.prepare (sampleRate);
        expectLoopsGiveTheTreesSamples (tree, looped);
    }
    {
        constexpr PulseShaperValues values { 4700.0f, 100.0e3f, 15.0e-9f, 0.029f, 2.52e-9f, 0.0492701f };
        PulseShaperWDF<qlib::wdf::Omega::Omega> tree { values }, looped { values };
        for (auto* circuit : { &tree, &looped })
        {
            circuit->prepare (sampleRate);
            circuit->setLoadResistance (6666667.0f);
            circuit->setBleedResistance (1333333376.0f);
        }
        expectLoopsGiveTheTreesSamples (tree, looped);
    }
}

TEST (PulseShaperCircuit, PrepareAtAnotherRateKeepsTheRestValue)
{
    PulseShaperWDF<PulseShaperOmega> circuit { kickPulseShaperValues };
    circuit.prepare (96000.0f);
    EXPECT_FLOAT_EQ (circuit.Ccouple.getPortResistance(), 1.0f / (1.029f * 15.0e-9f * 96000.0f));
    float v = 0.0f;
    for (int n = 0; n < 9600; ++n)
        v = circuit.processSample (0.0f);
    EXPECT_NEAR (v, restLoadVoltage, 1e-11);
}
} // namespace
