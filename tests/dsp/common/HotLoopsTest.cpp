// The hot loops' two builds against each other: the busy kit rendered with the baseline loops
// and with the x86-64-v3 ones gives the same samples, bit for bit, at each rate and block size.
// Every case renders three of the busy kit's settings (the defaults and random ones); together
// the cases cover each setting at least once.
#include "support/BusyKit.h"
#include "support/ProcessorRenders.h"

#include <dsp/common/HotLoops.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr double wideRunSeconds = 0.25; // two 16th notes: the sanitizer build checks the same paths at a fraction of the speed
#else
constexpr double wideRunSeconds = 0.5; // four 16th notes: every voice hit, sounding and ringing over block ends
#endif
constexpr int wideRunSettings = 3; // per case
constexpr int busyKitSettings = 21; // the defaults and the 20 random settings of the busy kit

struct WideLoopsCase
{
    double sampleRate;
    int blockSize;
    int index; // the case's place in the table: which settings it renders
};

std::vector<WideLoopsCase> wideLoopsCases()
{
    std::vector<WideLoopsCase> cases;
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto blockSize : { 32, 256, 1024 })
            cases.push_back ({ rate, blockSize, (int) cases.size() });
    return cases;
}

std::string wideLoopsNameOf (const WideLoopsCase& c)
{
    return std::to_string ((int) c.sampleRate) + "Hz_" + std::to_string (c.blockSize);
}

std::string wideLoopsCaseName (const ::testing::TestParamInfo<WideLoopsCase>& info)
{
    return wideLoopsNameOf (info.param);
}

/** What a failing case prints: its name rather than its bytes. */
[[maybe_unused]] void PrintTo (const WideLoopsCase& c, std::ostream* os)
{
    *os << wideLoopsNameOf (c);
}

/** The loops' choice for one render; the default choice again afterwards. */
class WideLoopsChoice
{
public:
    explicit WideLoopsChoice (bool wide) { quenz::hotloops::useWide (wide); }
    ~WideLoopsChoice() { quenz::hotloops::useWide (quenz::hotloops::available()); }
    WideLoopsChoice (const WideLoopsChoice&) = delete;
    WideLoopsChoice& operator= (const WideLoopsChoice&) = delete;
};

std::vector<float> renderWith (bool wide, const quenz::test::BusyKitRun& run)
{
    const WideLoopsChoice choice { wide };
    EXPECT_EQ (quenz::hotloops::wide(), wide);
    return quenz::test::renderBusyKit (run);
}

class WideLoops : public ::testing::TestWithParam<WideLoopsCase>
{
};
} // namespace

TEST_P (WideLoops, RenderTheBusyKitBitForBitAsTheBaselineLoops)
{
    if (! quenz::hotloops::available())
        GTEST_SKIP() << "this processor has no x86-64-v3";

    const auto& c = GetParam();
    for (int j = 0; j < wideRunSettings; ++j)
    {
        const quenz::test::BusyKitRun run { c.sampleRate, c.blockSize, (wideRunSettings * c.index + j) % busyKitSettings, wideRunSeconds };
        const auto baseline = renderWith (false, run);
        const auto wide = renderWith (true, run);
        ASSERT_EQ (baseline.size(), wide.size());

        // Bit for bit: a NaN (should one come) equals itself here, and -0 differs from +0.
        if (const auto differs = quenz::test::firstDifferentSample (baseline, wide); differs >= 0)
        {
            const auto first = (std::size_t) differs;
            const auto length = (std::size_t) (run.seconds * run.sampleRate);
            const auto blockFloats = baseline.size() / ((length + (std::size_t) run.blockSize - 1) / (std::size_t) run.blockSize);
            const auto inBlock = first % blockFloats;
            ADD_FAILURE() << "setting " << run.setting << ": block " << first / blockFloats << ", channel " << inBlock / (std::size_t) run.blockSize
                          << ", sample " << inBlock % (std::size_t) run.blockSize << ": " << baseline[first] << " against " << wide[first];
        }
    }
}

INSTANTIATE_TEST_SUITE_P (BusyKit, WideLoops, ::testing::ValuesIn (wideLoopsCases()), wideLoopsCaseName);
