/*
 * Checks that the gesture counter, built after two parameters are added, counts complete begin/end
 * pairs per parameter index and reports balance.
 */
#include <gtest/gtest.h>

#include "support/GesturePairCounter.h"
#include "support/TestProcessor.h"

TEST (GesturePairCounter, CountsBeginsAndEndsPerParameter)
{
    quenz::test::TestProcessor processor;
    auto* a = new juce::AudioParameterFloat (juce::ParameterID { "a", 1 }, "a", 0.0f, 1.0f, 0.5f);
    auto* b = new juce::AudioParameterFloat (juce::ParameterID { "b", 1 }, "b", 0.0f, 1.0f, 0.5f);
    processor.addParameter (a);
    processor.addParameter (b);

    const quenz::test::GesturePairCounter counter { processor };
    for (int i = 0; i < 2; ++i)
    {
        a->beginChangeGesture();
        a->setValueNotifyingHost (0.25f);
        a->endChangeGesture();
    }
    EXPECT_EQ (counter.pairs (0), 2);
    EXPECT_EQ (counter.pairs (1), 0);
    EXPECT_TRUE (counter.balanced());

    // A gesture left open is no pair.
    b->beginChangeGesture();
    // A begin without its end counts as −1 for that parameter and makes the counter unbalanced.
    EXPECT_EQ (counter.pairs (1), -1);
    EXPECT_FALSE (counter.balanced());
    EXPECT_EQ (counter.parameters_touched(), 2);
}
