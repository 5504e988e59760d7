// The voice sends, measured on the reverb's input bus they feed: level, glide and activity, the
// low and high cut against their Butterworth prototypes, summing, and the block rules. Every
// block runs under the allocation guard.

#include <dsp/effects/SendEffectsRack.h>
#include <dsp/effects/VoiceSend.h>
#include <parameters/MixerParams.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <params/ParamHolder.h>

#include <libs/dsp/FilterResponse.h>
#include <support/AllocationGuard.h>
#include <support/AudioAnalysis.h>
#include <support/ParamSetters.h>
#include <support/TestSignals.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

namespace
{
using namespace quenz;
using namespace quenz::test;

constexpr std::size_t numSends = 2;

/** What the sends put on the bus, and in which blocks they raised the reverb's flag. */
struct BusRecord
{
    // Sized to the whole render and starting at zero, so every send adds its block straight into
    // these samples.
    Stereo bus;
    // One entry per block of a render: whether the reverb was active once all the sends of that
    // block had run.
    std::vector<bool> flags;
};

/** Two voices' sends into one rack, on the plug-in's mixer parameters, fed the way the mixer does. */
struct SendRig
{
    // Registers both voice channels and the mixer under one root, then prepares at the test rate
    // with blocks of up to 512.
    SendRig()
    {
        root.add (*channels[0], *channels[1], mixer);
        prepare();
    }

    // Called again by tests to clear the sends' filters; each send reports the scratch bytes it
    // needs, and the arena takes the largest of them plus 64 bytes.
    void prepare (double sampleRate = testRate, int maxBlockSize = 512)
    {
        std::size_t bytes = 0;
        for (auto& send : sends)
            bytes = std::max (bytes, (std::size_t) send.prepare (sampleRate, maxBlockSize));
        scratch.reset (bytes + 64);
        // render uses this as its block size unless it is given another.
        preparedBlockSize = maxBlockSize;
    }

    dsp::VoiceSendParams& sendParams (std::size_t voice) { return channels[voice]->send; }

    /**
     * Runs each voice's stereo block (the send i gets inputs[i]) block by block into a zeroed
     * bus, clearing the reverb's flag before every block as the mixer does.
     */
    BusRecord render (const std::vector<Stereo>& inputs, int blockSize = 0)
    {
        // A block size of zero or below means the prepared one.
        blockSize = blockSize > 0 ? blockSize : preparedBlockSize;
        // The length comes from the first voice's left side, so inputs must not be empty and every
        // voice must be at least this long.
        const auto total = inputs[0].left.size();
        BusRecord record { { std::vector<float> (total), std::vector<float> (total) }, {} };
        auto& reverb = rack.getReverb();
        // The last block takes what is left: 4800 samples at 512 give nine full blocks and one of
        // 192.
        for (std::size_t start = 0; start < total; start += (std::size_t) blockSize)
        {
            const auto n = (int) std::min ((std::size_t) blockSize, total - start);
            float* busChannels[] { record.bus.left.data() + start, record.bus.right.data() + start };
            // The bus view points into the record at this block's start, so sends write straight
            // into the result.
            reverb.inputBus = qlib::dsp::BufferView<float> { busChannels, 2, n };
            // Cleared before each block, so the flag recorded below shows only what this block's
            // sends did.
            reverb.active = false;
            // Voice i feeds sends[i], so no more than numSends voices may be given.
            for (std::size_t i = 0; i < inputs.size(); ++i)
            {
                // The send works on a copy, so that the comparison after it can show the voice's
                // samples were not written.
                auto voice = inputs[i];
                float* voiceChannels[] { voice.left.data() + start, voice.right.data() + start };
                // Each send starts from an empty scratch arena.
                scratch.clear();
                {
                    // Only process runs under the guard; the copies and checks around it may
                    // allocate.
                    const AllocationGuard guard;
                    sends[i].process (scratch, qlib::dsp::BufferView<float> { voiceChannels, 2, n });
                }
                EXPECT_EQ (voice.left, inputs[i].left); // the voice's block is left as it was
                EXPECT_EQ (voice.right, inputs[i].right);
            }
            record.flags.push_back (reverb.active);
        }
        return record;
    }

    // A single voice drives only sends[0]; the second send never runs.
    BusRecord render (const Stereo& input, int blockSize = 0) { return render (std::vector<Stereo> { input }, blockSize); }

    /** The send's gain in dB at each frequency: a sine on both sides, read in the second half. */
    std::vector<double> responseDb (const std::vector<double>& frequencies)
    {
        std::vector<double> gains;
        // 0.3 s of tone. Only the part from 0.15 s on is read, so that the filters' start does not
        // count.
        const auto n = (std::size_t) (0.3 * testRate);
        for (const auto f : frequencies)
        {
            prepare(); // clears the filters
            const auto tone = sine (f, testRate, n, 0.25);
            const auto bus = render (Stereo { tone, tone }).bus.left;
            // The tone's amplitude at f on the left side, over the input's 0.25, in dB.
            gains.push_back (quenz::test::gainToDb (amplitudeAt (segment (bus, testRate, 0.15), testRate, f) / 0.25));
        }
        return gains;
    }

    // Each voice's parameters get their own id prefix and name.
    static std::unique_ptr<dsp::VoiceMixerParams> makeChannel (qlib::params::ParamHolder& parent, std::size_t i)
    {
        return i == 0 ? std::make_unique<dsp::VoiceMixerParams> (parent, qlib::core::StringLiteral { "va_mixer_" }, qlib::core::StringLiteral { "voice a" })
                      : std::make_unique<dsp::VoiceMixerParams> (parent, qlib::core::StringLiteral { "vb_mixer_" }, qlib::core::StringLiteral { "voice b" });
    }

    qlib::params::ParamHolder root;
    // Members are built in the order they are declared: the root and channels come first, then the
    // mixer, the arena, the rack that is placed in it, and last the sends that refer to all of
    // them.
    std::array<std::unique_ptr<dsp::VoiceMixerParams>, numSends> channels { makeChannel (root, 0), makeChannel (root, 1) };
    dsp::MixerParams mixer { root };
    // Exactly the rack's placed bytes; the last test shows that 16 bytes fewer throw.
    qlib::core::ArenaAllocator objects { dsp::SendEffectsRack::placedObjectBytes };
    dsp::SendEffectsRack rack { mixer.sendEffects, objects };
    // Each send reads its own voice's send parameters, and both read the shared send-effects
    // parameters and feed the one rack.
    std::array<dsp::VoiceSend, numSends> sends { dsp::VoiceSend { &channels[0]->send, mixer.sendEffects, rack },
                                                 dsp::VoiceSend { &channels[1]->send, mixer.sendEffects, rack } };
    qlib::core::ArenaAllocator scratch;
    int preparedBlockSize = 512;
};

// The right side at half the left (0.8 on the left gives 0.4 on the right), so a swap or mix of
// the sides would show.
Stereo panned (const std::vector<float>& signal)
{
    Stereo s { signal, signal };
    for (auto& x : s.right)
        x *= 0.5f;
    return s;
}
} // namespace

TEST (VoiceSend, AtTheBottomOfItsRangeASendAddsNothingAndLeavesTheReverbIdle)
{
    SendRig rig;
    ASSERT_EQ (rig.sendParams (0).level->getHumanizedValue(), -45.0f); // the default
    const auto record = rig.render (panned (whiteNoise (4800, 1, 0.5)));
    // Exact zeros: at its lowest level a send adds nothing at all, not merely a small amount.
    EXPECT_EQ (peak (record.bus.left), 0.0f);
    EXPECT_EQ (peak (record.bus.right), 0.0f);
    for (const auto flag : record.flags)
        EXPECT_FALSE (flag);
}

TEST (VoiceSend, AtZeroDbWithTheCutsAtTheirEndsASendAddsAnAlmostUnfilteredCopyOfEachSide)
{
    SendRig rig;
    setPlain (rig.sendParams (0).level, 0.0f);
    // Both cuts at the ends of their ranges, which still leaves up to 0.02 dB of droop at 100 Hz
    // and 10 kHz.
    setPlain (rig.mixer.sendEffects.lowCut, 20.0f);
    setPlain (rig.mixer.sendEffects.highCut, 20000.0f);
    for (const auto db : rig.responseDb ({ 100.0, 1000.0, 10000.0 }))
        EXPECT_NEAR (db, 0.0, 0.02);

    // Clears the filters and state left over from responseDb's last tone.
    rig.prepare();
    const auto voice = panned (toneBurst (1000.0, testRate, 4800, 0, 4800, 0.8));
    const auto record = rig.render (voice);
    // Each side's RMS against its own input's, so the half-level right side is checked too.
    EXPECT_NEAR (rms (record.bus.left) / rms (voice.left), 1.0, 0.01);
    EXPECT_NEAR (rms (record.bus.right) / rms (voice.right), 1.0, 0.01);
    for (const auto flag : record.flags)
        EXPECT_TRUE (flag);
}

TEST (VoiceSend, TheCutsLieOnSecondOrderButterworthPrototypes)
{
    using qlib::dsp::test::prototypeFrequency;
    const struct
    {
        float lowCut, highCut;
    } cases[] = { { 180.01f, 9000.0f }, { 1000.0f, 20000.0f }, { 20.0f, 2000.0f } };
    const std::vector<double> frequencies { 40.0, 120.0, 180.0, 500.0, 1000.0, 3000.0, 9000.0, 15000.0 };
    for (const auto& c : cases)
    {
        // A fresh rig per case, so no state carries over between cases.
        SendRig rig;
        setPlain (rig.sendParams (0).level, 0.0f);
        setPlain (rig.mixer.sendEffects.lowCut, c.lowCut);
        setPlain (rig.mixer.sendEffects.highCut, c.highCut);
        const auto measured = rig.responseDb (frequencies);
        for (std::size_t i = 0; i < frequencies.size(); ++i)
        {
            const auto low = prototypeFrequency (frequencies[i], c.lowCut, testRate);
            const auto high = prototypeFrequency (frequencies[i], c.highCut, testRate);
            // Each cut is the second-order Butterworth transfer, s²/(s²+√2s+1) for the high-pass
            // and 1/(s²+√2s+1) for the low-pass, evaluated at the value prototypeFrequency gives
            // for that frequency and cutoff; the send must match their product within 0.1 dB.
            const auto highPass = low * low / (low * low + std::numbers::sqrt2 * low + 1.0);
            const auto lowPass = 1.0 / (high * high + std::numbers::sqrt2 * high + 1.0);
            EXPECT_NEAR (measured[i], qlib::dsp::test::decibels (highPass * lowPass), 0.1) << c.lowCut << " " << c.highCut << " at " << frequencies[i];
        }
    }
}

TEST (VoiceSend, RaisedFromTheBottomTheSendGlidesInFromSilenceOverAFiftiethOfASecondAndWakesTheReverbAtOnce)
{
    SendRig rig;
    setPlain (rig.mixer.sendEffects.lowCut, 20.0f);
    const auto tone = sine (1000.0, testRate, 9600, 0.5);
    // Still at the default bottom level, the first render leaves the reverb idle.
    EXPECT_FALSE (rig.render (Stereo { tone, tone }).flags[0]);

    setPlain (rig.sendParams (0).level, 0.0f);
    const auto record = rig.render (Stereo { tone, tone });
    // The flag is already up in the first block, while the level has only begun to rise.
    EXPECT_TRUE (record.flags[0]);

    // The level of each millisecond against the tone's: a straight line from 0 to 1 over 50 ms.
    for (const double ms : { 0.5, 12.5, 25.5, 37.5 })
        EXPECT_NEAR (rms (segment (record.bus.left, testRate, (ms - 0.5) * 0.001, 0.001)) / (0.5 / std::numbers::sqrt2), ms / 50.0, 0.02) << ms;
    // From 60 ms on, for 100 ms, the glide is over and the gain holds at 1.
    EXPECT_NEAR (rms (segment (record.bus.left, testRate, 0.06, 0.1)) / (0.5 / std::numbers::sqrt2), 1.0, 0.005);
}

TEST (VoiceSend, AtTheBottomASendKeepsNothingOfTheVoiceSoARiseStartsAsFromAReset)
{
    // A loud, low voice at the bottom, then a rise: the bus hears the same as from a send that
    // was just prepared, as though the bottom had lasted for ever.
    const auto before = panned (mix (sine (50.0, testRate, 4800, 0.9), whiteNoise (4800, 4, 0.5)));
    const auto after = panned (mix (sine (80.0, testRate, 9600, 0.7), whiteNoise (9600, 5, 0.3)));
    // Both block sizes are checked, and 100 does not divide 512.
    for (const int blockSize : { 512, 100 })
    {
        // played runs the loud voice at the bottom level first, while fresh starts from its
        // preparation.
        SendRig played, fresh;
        EXPECT_EQ (peak (played.render (before, blockSize).bus.left), 0.0f);
        for (auto* rig : { &played, &fresh })
            setPlain (rig->sendParams (0).level, -10.0f);
        const auto expected = fresh.render (after, blockSize).bus;
        const auto heard = played.render (after, blockSize).bus;
        // Sample-for-sample equality: nothing from the loud stretch at the bottom shows in the
        // rise.
        EXPECT_EQ (heard.left, expected.left) << blockSize;
        EXPECT_EQ (heard.right, expected.right) << blockSize;
        // The first half millisecond stays below 0.01.
        EXPECT_LT (peak (segment (heard.left, testRate, 0.0, 0.0005)), 0.01); // the glide starts from silence
        EXPECT_GT (rms (segment (heard.left, testRate, 0.1, 0.1)), 0.03);
    }
}

TEST (VoiceSend, ALevelSnappedWhileTheVoiceIsIdleStartsTheNextHitWithoutAGlide)
{
    // Idle blocks snap the level every block: each new level, one hit after another, starts at once.
    SendRig rig;
    setPlain (rig.mixer.sendEffects.lowCut, 20.0f);
    const auto tone = sine (1000.0, testRate, 4800, 0.5);
    for (const auto levelDb : { -6.0f, -20.0f, -3.0f })
    {
        setPlain (rig.sendParams (0).level, levelDb);
        // snapLevel is called twice by hand, standing in for the idle blocks between hits.
        rig.sends[0].snapLevel();
        rig.sends[0].snapLevel();
        const auto bus = rig.render (Stereo { tone, tone }).bus.left;
        // RMS over 1–3 ms after the hit, in dB against the tone's: already within 0.1 dB of the
        // new level, so there is no glide to sit through.
        EXPECT_NEAR (quenz::test::gainToDb (rms (segment (bus, testRate, 0.001, 0.002)) / (0.5 / std::numbers::sqrt2)), levelDb, 0.1);
    }
}

TEST (VoiceSend, SeveralVoicesSumOnTheBus)
{
    const auto a = panned (noiseBurst (4800, 0, 2400, 3, 0.5));
    const auto b = Stereo { sine (440.0, testRate, 4800, 0.3), sine (660.0, testRate, 4800, 0.3) };
    const auto alone = [] (int voice, const Stereo& input) {
        SendRig rig;
        setPlain (rig.sendParams ((std::size_t) voice).level, -3.0f);
        // Prepared after the level is set, in the same order as the rig both below, so that the
        // two start alike.
        rig.prepare();
        // The other voice gets silence but is still processed, so each render runs both sends in
        // every block, as together does.
        std::vector<Stereo> inputs { Stereo { std::vector<float> (4800), std::vector<float> (4800) }, Stereo { std::vector<float> (4800), std::vector<float> (4800) } };
        inputs[(std::size_t) voice] = input;
        return rig.render (inputs).bus;
    };
    const auto onlyA = alone (0, a);
    const auto onlyB = alone (1, b);

    SendRig both;
    setPlain (both.sendParams (0).level, -3.0f);
    setPlain (both.sendParams (1).level, -3.0f);
    both.prepare();
    std::vector<Stereo> inputs { a, b };
    const auto together = both.render (inputs).bus;
    for (std::size_t i = 0; i < together.left.size(); ++i)
    {
        // Exact equality rests on the bus starting at zero and each send adding its block in turn.
        ASSERT_EQ (together.left[i], onlyA.left[i] + onlyB.left[i]) << i;
        ASSERT_EQ (together.right[i], onlyA.right[i] + onlyB.right[i]) << i;
    }
}

TEST (VoiceSend, ABlockLongerThanPreparedRunsInPieces)
{
    const auto voice = panned (noiseBurst (4096, 0, 4096, 8, 0.5));
    SendRig blocks, whole;
    for (auto* rig : { &blocks, &whole })
    {
        setPlain (rig->sendParams (0).level, -10.0f);
        // Prepared for blocks of 256 at -10 dB; the switch to 0 dB that follows makes a glide
        // across the pieces.
        rig->prepare (testRate, 256);
    }
    setPlain (blocks.sendParams (0).level, 0.0f); // a glide across the pieces too
    setPlain (whole.sendParams (0).level, 0.0f);
    const auto expected = blocks.render (voice).bus;

    auto& reverb = whole.rack.getReverb();
    Stereo bus { std::vector<float> (4096), std::vector<float> (4096) };
    float* busChannels[] { bus.left.data(), bus.right.data() };
    // One 4096-sample bus and one process call, sixteen times the prepared block size.
    reverb.inputBus = qlib::dsp::BufferView<float> { busChannels, 2, 4096 };
    auto input = voice;
    float* voiceChannels[] { input.left.data(), input.right.data() };
    {
        const AllocationGuard guard;
        whole.sends[0].process (whole.scratch, qlib::dsp::BufferView<float> { voiceChannels, 2, 4096 });
    }
    EXPECT_EQ (bus.left, expected.left);
    EXPECT_EQ (bus.right, expected.right);
    // After the call the scratch arena holds nothing, so the send gives back everything it took.
    EXPECT_EQ (whole.scratch.getBytesUsed(), 0u);
}

TEST (VoiceSend, EmptyBlocksChangeNothing)
{
    const auto voice = panned (noiseBurst (4096, 0, 4096, 8, 0.5));
    SendRig plain, interrupted;
    for (auto* rig : { &plain, &interrupted })
    {
        setPlain (rig->sendParams (0).level, -10.0f);
        rig->prepare();
        setPlain (rig->sendParams (0).level, 0.0f);
    }
    const auto expected = plain.render (voice).bus;

    // Before every block: a block without samples and one without channels.
    auto& reverb = interrupted.rack.getReverb();
    float dummy = 0.0f;
    // Both channels point at one sample; it is still 0 at the end, so the empty blocks never wrote
    // through them.
    float* dummyChannels[] { &dummy, &dummy };
    Stereo output;
    for (std::size_t start = 0; start < voice.left.size(); start += 512)
    {
        Stereo untouched { std::vector<float> (512), std::vector<float> (512) };
        float* busChannels[] { untouched.left.data(), untouched.right.data() };
        reverb.inputBus = qlib::dsp::BufferView<float> { busChannels, 2, 512 };
        reverb.active = false;
        auto block = Stereo { { voice.left.begin() + (long) start, voice.left.begin() + (long) start + 512 },
                              { voice.right.begin() + (long) start, voice.right.begin() + (long) start + 512 } };
        // First a block with two channels and no samples, then one with 512 samples and no
        // channels.
        interrupted.sends[0].process (interrupted.scratch, qlib::dsp::BufferView<float> { dummyChannels, 2, 0 });
        interrupted.sends[0].process (interrupted.scratch, qlib::dsp::BufferView<float> { dummyChannels, 0, 512 });
        // Neither empty block touches the bus or wakes the reverb.
        ASSERT_EQ (peak (untouched.left), 0.0f);
        ASSERT_FALSE (reverb.active);

        // Each call renders exactly one 512-sample block, like plain's, and its part is appended
        // to the output.
        const auto part = interrupted.render (block).bus;
        output.left.insert (output.left.end(), part.left.begin(), part.left.end());
        output.right.insert (output.right.end(), part.right.begin(), part.right.end());
    }
    // The interrupted output matches plain's sample for sample, so the empty blocks left the
    // filters and the glide where they were.
    EXPECT_EQ (output.left, expected.left);
    EXPECT_EQ (output.right, expected.right);
    EXPECT_EQ (dummy, 0.0f);
}

TEST (VoiceSend, CutsAboveWhatTheRateHoldsAreLimitedBelowNyquist)
{
    SendRig rig;
    setPlain (rig.sendParams (0).level, 0.0f);
    setPlain (rig.mixer.sendEffects.lowCut, 1000.0f);
    setPlain (rig.mixer.sendEffects.highCut, 20000.0f);
    // At 8 kHz Nyquist is 4 kHz, far below the 20 kHz high cut.
    rig.prepare (8000.0, 512);
    const auto bus = rig.render (panned (whiteNoise (8000, 2, 0.9))).bus.left;
    for (const auto x : bus)
        ASSERT_TRUE (std::isfinite (x));
    // The output is finite and sound still passes: RMS above 0.1 and peaks below 4.
    EXPECT_GT (rms (bus), 0.1);
    EXPECT_LT (peak (bus), 4.0f);
}

TEST (SendEffectsRack, PlacesTheReverbWithinItsReportAtAnyFillLevel)
{
    qlib::params::ParamHolder root;
    dsp::MixerParams mixer { root };
    for (const std::size_t fill : { 0u, 1u, 8u, 15u })
    {
        qlib::core::ArenaAllocator objects { fill + dsp::SendEffectsRack::placedObjectBytes };
        (void) objects.allocate<std::byte> (fill, 1);
        dsp::SendEffectsRack rack { mixer.sendEffects, objects };
        // The reverb must land on a 16-byte boundary whatever came before it.
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (&rack.getReverb()) % 16, 0u);
        // After placing the rack, the arena has used no more than it holds.
        EXPECT_LE (objects.getBytesUsed(), objects.getTotalNumBytes());
    }
    qlib::core::ArenaAllocator tooSmall { dsp::SendEffectsRack::placedObjectBytes - 16 };
    // Sixteen bytes short of placedObjectBytes, building the rack throws std::bad_alloc.
    EXPECT_THROW (dsp::SendEffectsRack (mixer.sendEffects, tooSmall), std::bad_alloc);
}
