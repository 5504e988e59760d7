// Typing the text a parameter shows back into it, as into a host's text field, must give the
// value that text names: the float error of the host's normalised form must not cut a digit.
#include <parameters/ParamTextConversions.h>
#include <params/MetricText.h>
#include <state/ParamsState.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
TEST (TextRoundTrip, TypingAShownValueBackShowsTheSameNumber)
{
    const quenz::state::ParamsState params;
    std::mt19937 random { 9 };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };

    // A hundred random values of every float parameter: every kind, on every range it is used with.
    params.doForAllParameters ([&] (auto& parameter, std::size_t) {
        using P = std::remove_reference_t<decltype (parameter)>;
        if constexpr (std::is_same_v<P, qlib::params::FloatParameter>)
        {
            juce::AudioProcessorParameter& host = parameter;
            for (int i = 0; i < 100; ++i)
            {
                host.setValue (unit (random));
                const auto shown = host.getCurrentValueAsText();
                host.setValue (host.getValueForText (shown));
                const auto again = host.getCurrentValueAsText();
                // Where the rules write the typed number another way ("1.0 kHz" is 1000, shown
                // as "1000 Hz"), the new text still names the same number.
                if (again != shown)
                {
                    EXPECT_EQ (host.getValueForText (again), host.getValueForText (shown))
                        << parameter.paramID << ": typed \"" << shown << "\", shows \"" << again << "\"";
                }
            }
        }
    });
}

TEST (TextRoundTrip, FloatErrorNeitherCutsADigitNorCrossesALimit)
{
    using namespace quenz;
    const auto below = [] (float x) { return std::nextafter (x, 0.0f); };
    const auto above = [] (float x) { return std::nextafter (x, 2.0f * x); };
    EXPECT_EQ (freqToText (below (61.0f)), "61 Hz");
    EXPECT_EQ (freqToText (above (1000.0f)), "1000 Hz");
    EXPECT_EQ (tweakFreqToText (below (1000.0f)), "1.00k");
    EXPECT_EQ (gainToText (below (-22.0f)), "-22dB");
    EXPECT_EQ (timeMsToText (below (0.1f)), ".10 ms");
    EXPECT_EQ (timeMsToText (above (0.99f)), ".99 ms");
    EXPECT_EQ (timeMsToText (below (0.14f)), ".14 ms");
    EXPECT_EQ (timeMsToText (below (16.0f)), "16 ms");
    EXPECT_EQ (percentToText (below (0.59f)), "59%");
    EXPECT_EQ (percentToText (-0.0099998f), "-1%"); // a bipolar -1 % after the host's round trip
    EXPECT_EQ (qlib::params::metricToText (below (4.7e-8f), 0), "47 n");
    EXPECT_EQ (qlib::params::metricToText (below (1.0e-9f), 0), "1 n");

    // Values that are not a float error away keep the texts the rules give them.
    EXPECT_EQ (freqToText (60.99f), "60 Hz");
    EXPECT_EQ (percentToText (0.0099f), "0%");
    EXPECT_EQ (timeMsToText (0.0999f), ".09 ms");
}
} // namespace
