#pragma once

#include <dsp/effects/FixedVoiceEffectsChain.h>
#include <dsp/SmoothedBufferValue.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quenz::test
{
/** What a RecordingEffect is built on: its settings and where it writes down what happens to it. */
struct RecordingEffectParams
{
    std::string name = "effect";
    std::size_t bytesPerSample = 4; // reported by prepare and taken from the arena by process
    float gain = 1.0f; // applied through an arena-backed smoother
    FloatParameterBase* amount = nullptr;
    Array<TweakParams, 6> sections;

    std::vector<std::string>* log = nullptr; // "name:operation" lines
    std::vector<std::size_t> arenaLevelsAtEntry; // the scratch fill level each process call started from
    int numDestroyed = 0;
};

/** An effect that writes down its calls and uses scratch memory the way real effects do. */
class RecordingEffect : public dsp::VoiceEffect
{
public:
    explicit RecordingEffect (RecordingEffectParams& p)
        : params (p)
    {
    }
    ~RecordingEffect() override
    {
        ++params.numDestroyed;
        note ("destroyed");
    }

    [[nodiscard]] std::string_view getName() const override { return params.name; }

    std::uint64_t prepare (double sampleRate, int maxBlockSize) override
    {
        note ("prepare");
        gainSmoother.prepare (sampleRate, maxBlockSize, false);
        gainSmoother.reset (params.gain);
        const auto n = (std::size_t) maxBlockSize;
        return qlib::core::scratchBytes<float> (n) + qlib::core::scratchBytes<std::byte> (extraBytesPerSample() * n);
    }

    void reset() override
    {
        note ("reset");
        gainSmoother.reset (params.gain);
    }

    void idleRefresh() override
    {
        note ("idleRefresh");
        gainSmoother.reset (params.gain);
    }

    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override
    {
        note ("process");
        params.arenaLevelsAtEntry.push_back (arena.getBytesUsed());

        const auto n = block.getNumSamples();
        gainSmoother.process (params.gain, n, arena);
        (void) arena.allocateBytes (extraBytesPerSample() * (std::size_t) n, qlib::core::scratchAlignment);

        if (const auto* gains = gainSmoother.getSmoothedBuffer())
            for (int ch = 0; ch < block.getNumChannels(); ++ch)
                for (int i = 0; i < n; ++i)
                    block.getWritePointer (ch)[i] *= gains[i];
    }

    [[nodiscard]] AmountParameters getAmountParameters() const override
    {
        AmountParameters amounts;
        if (params.amount != nullptr)
            amounts.push_back (params.amount);
        return amounts;
    }

    [[nodiscard]] Array<TweakParams, 6> getParameterSection() const override { return params.sections; }

private:
    /** What the effect takes beyond its smoother's piece of one float per sample. */
    [[nodiscard]] std::size_t extraBytesPerSample() const noexcept { return params.bytesPerSample > 4 ? params.bytesPerSample - 4 : 0; }

    void note (const char* what)
    {
        // The log is only written outside allocation-free tests (it allocates).
        if (params.log != nullptr)
            params.log->push_back (params.name + ":" + what);
    }

    RecordingEffectParams& params;
    qlib::dsp::SmoothedBufferValue<float> gainSmoother;
};

/** What a PieceTakingEffect is built on. */
struct PieceTakingEffectParams
{
    int numPieces = 3; // scratch pieces of one sample per block sample, each reported and taken
    float gain = 0.5f;
    int numStarvedBlocks = 0; // blocks in which a piece came back null (and the block passed unchanged)
};

/**
 * An effect that scales its block through several scratch pieces of Sample (float, or double
 * for an effect that works in double precision), as a filter with state buffers does.
 */
template <typename Sample = float>
class PieceTakingEffect : public dsp::VoiceEffect
{
public:
    explicit PieceTakingEffect (PieceTakingEffectParams& p)
        : params (p)
    {
    }

    [[nodiscard]] std::string_view getName() const override { return "pieces"; }

    std::uint64_t prepare (double, int maxBlockSize) override
    {
        return (std::uint64_t) params.numPieces * qlib::core::scratchBytes<Sample> ((std::size_t) maxBlockSize);
    }

    void reset() override {}

    void process (const qlib::dsp::BufferView<float>& block, qlib::core::ArenaAllocatorView arena) override
    {
        const auto n = block.getNumSamples();
        const Sample* gains = nullptr;
        for (int piece = 0; piece < params.numPieces; ++piece)
        {
            auto* samples = arena.allocate<Sample> ((std::size_t) n, qlib::core::scratchAlignment);
            if (samples == nullptr)
            {
                ++params.numStarvedBlocks;
                return;
            }
            std::fill_n (samples, n, (Sample) params.gain);
            gains = samples;
        }
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
                block.getWritePointer (ch)[i] *= (float) gains[i];
    }

private:
    PieceTakingEffectParams& params;
};

/** A second type, so chains can hold several distinct effect types. */
class OtherRecordingEffect : public RecordingEffect
{
public:
    using RecordingEffect::RecordingEffect;
};

/** An effect whose calibration section goes after all others, as the transient shaper's does. */
class LastSectionEffect : public RecordingEffect
{
public:
    static constexpr bool sectionComesLast = true;
    using RecordingEffect::RecordingEffect;
};
} // namespace quenz::test
