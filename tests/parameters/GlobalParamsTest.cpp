/*
 * Checks the humanizer and swing groups on a shared root. It covers their names, parameter order,
 * table rows, value texts and the swing rhythm choice. It then checks that adding both groups to
 * the root places their parameters one after the other.
 */
#include "parameters/GlobalParams.h"

#include "support/ParamTableChecks.h"

#include <gtest/gtest.h>

namespace
{
using namespace quenz;
using namespace quenz::test;

struct GlobalParamsTest : ::testing::Test
{
    // Both groups take the root at construction but are not added to it until a test does so.
    qlib::params::ParamHolder root;
    HumanizerParams humanizer { root };
    SwingParams swing { root };
};

TEST_F (GlobalParamsTest, HumanizerGroupHoldsItsFourParametersInOrder)
{
    EXPECT_EQ (humanizer.getName(), "Humanizer");
    EXPECT_EQ (idsOf (humanizer), (std::vector<std::string> { "humanize", "humanize_time_x", "humanize_accent_x", "humanize_params_x" }));
    expectRows (humanizer,
                {
                    { "humanize", "- master humanize", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "humanize_time_x", "humanize time scale", Kind::Percent, 0.0f, 1.0f, linear(), 0.25f },
                    { "humanize_accent_x", "humanize accent scale", Kind::Plain, 0.0f, 1.2f, linear(), 0.4f },
                    { "humanize_params_x", "humanize parameters scale", Kind::Percent, 0.0f, 1.0f, linear(), 0.3f },
                });
    EXPECT_EQ (humanizer.humanize_accent_x->paramID, "humanize_accent_x");
}

TEST_F (GlobalParamsTest, AccentScaleShowsAndReadsPercentBeyondOneHundred)
{
    // The accent scale runs to 1.2 and still shows as a percent, so 1.2 reads 120%. A typed 150
    // would mean 1.5 and is limited to the range end, 1.2.
    expectTexts (humanizer, { { "humanize_accent_x", 1.2f, "120%" }, { "humanize_accent_x", 0.4f, "40%" }, { "humanize", 0.0f, "0%" } });
    expectParses (humanizer, { { "humanize_accent_x", 1.1f, "110" }, { "humanize_accent_x", 1.2f, "150" }, { "humanize_time_x", 0.5f, "50" } });
}

TEST_F (GlobalParamsTest, SwingGroupHoldsAmountAndRhythm)
{
    EXPECT_EQ (swing.getName(), "Swing");
    EXPECT_EQ (idsOf (swing), (std::vector<std::string> { "swing_amount", "swing_rhythm" }));
    expectRows (swing,
                {
                    { "swing_amount", "swing amount", Kind::Percent, 0.0f, 1.0f, linear(), 0.0f },
                    { "swing_rhythm", "swing_rhythm", Kind::EnumChoice, 0.0f, 1.0f, linear(), 1.0f },
                });

    auto& rhythm = *swing.swing_rhythm;
    EXPECT_EQ (rhythm.choices, (juce::StringArray { "1/8", "1/16" }));
    // The default of normalised 1 is the second choice, 1/16.
    EXPECT_EQ (rhythm.get(), SwingRhythm::Sixteenth);
    EXPECT_EQ (rhythm.getCurrentValueAsText(), "1/16");
    // getValueForText is reached through the base class reference. It gives the normalised value
    // that setValueNotifyingHost expects.
    const juce::AudioProcessorParameter& hostView = rhythm;
    rhythm.setValueNotifyingHost (hostView.getValueForText ("1/8"));
    EXPECT_EQ (rhythm.get(), SwingRhythm::Eighth);
}

TEST_F (GlobalParamsTest, GroupsOwnTheirParametersUntilTheProcessorTakesThem)
{
    EXPECT_FALSE (humanizer.humanize.isOwner());
    EXPECT_FALSE (swing.swing_rhythm.isOwner());
    EXPECT_EQ (humanizer.count(), 4);
    EXPECT_EQ (swing.count(), 2);

    // Added to the root in the state's order, they follow each other in the host's list.
    root.add (humanizer, swing);
    // Adding in this order concatenates the two groups' lists, humanizer first.
    EXPECT_EQ (idsOf (root), (std::vector<std::string> { "humanize", "humanize_time_x", "humanize_accent_x", "humanize_params_x", "swing_amount", "swing_rhythm" }));
}
} // namespace
