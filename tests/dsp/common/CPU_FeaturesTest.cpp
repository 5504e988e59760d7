/*
 * Tests the CPU feature record by reading what it logs. logWhile runs the work under a fresh
 * Logger, then reads the messages back and deletes the file. One test forces every AVX and FMA3
 * combination and checks the ten logged lines, expecting AVX to be used only when both are set.
 * The other test checks that the shared record is reused while held and rebuilt after release.
 */
#include <gtest/gtest.h>

#include <plugin/Logger.h>
#include <plugin/Paths.h>
#include <dsp/common/CPU_Features.h>

#include "support/LogReading.h"

using quenz::CPU_Features;

namespace
{
juce::StringArray logWhile (const std::function<void()>& work)
{
    qlib::plugin::LogFileParams params;
    params.logFileSubDir = "CpuTest";
    params.logFileNameRoot = "Cpu_";
    params.checkForCrashes = false;
    juce::File file;
    {
        qlib::plugin::Logger logger { params };
        file = logger.getLogFile();
        work();
    }
    auto messages = quenz::test::readLogMessages (file);
    file.deleteFile();
    return messages;
}
} // namespace

TEST (CPU_Features, LogsEveryFeatureAndNeedsBothAvxAndFma3)
{
    struct Case
    {
        bool avx, fma3, expectAvx;
    };
    for (const auto c : { Case { true, true, true }, Case { true, false, false }, Case { false, true, false }, Case { false, false, false } })
    {
        CPU_Features::Flags flags;
        // Only SSE and SSE2 are set, and the expected lines need every other untouched flag to log
        // FALSE.
        flags.sse = flags.sse2 = true;
        flags.avx = c.avx;
        flags.fma3 = c.fma3;

        std::shared_ptr<CPU_Features> record;
        const auto messages = logWhile ([&] { record = CPU_Features::make_and_log (flags); });
        EXPECT_EQ (record->useAVX, c.expectAvx);

        // The block is found by its first line, so other logger output before it does not matter.
        const auto first = quenz::test::findMessage (messages, "CPU supports SSE: ");
        ASSERT_GE (first, 0);
        const juce::StringArray expected {
            "CPU supports SSE: TRUE",
            "CPU supports SSE2: TRUE",
            "CPU supports SSE3: FALSE",
            "CPU supports SSE4.1: FALSE",
            "CPU supports SSE4.2: FALSE",
            juce::String ("CPU supports AVX: ") + (c.avx ? "TRUE" : "FALSE"),
            "CPU supports AVX2: FALSE",
            juce::String ("CPU supports FMA3: ") + (c.fma3 ? "TRUE" : "FALSE"),
            "CPU supports FMA4: FALSE",
            juce::String ("Using AVX-acceleration for selected DSP: ") + (c.expectAvx ? "TRUE" : "FALSE"),
        };
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ (messages[first + i], expected[i]);
    }
}

TEST (CPU_Features, OneSharedRecordWhileAnyHolderLives)
{
    juce::StringArray messages = logWhile ([] {
        auto first = CPU_Features::get_shared_instance();
        auto second = CPU_Features::get_shared_instance();
        EXPECT_EQ (first.get(), second.get());
        // A count of 2 means the shared instance keeps no owning reference of its own.
        EXPECT_EQ (first.use_count(), 2);
        first.reset();
        second.reset();
        // Every holder gone: the next caller makes (and logs) a new record.
        auto third = CPU_Features::get_shared_instance();
    });

    int count = 0;
    for (const auto& m : messages)
        count += m.startsWith ("Using AVX-acceleration for selected DSP: ") ? 1 : 0;
    // Two records were made: the first one, and a new one after both holders released it.
    EXPECT_EQ (count, 2);
}
