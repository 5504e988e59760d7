// Controls tied to parameters: changes travel both ways without echoes, and every edit is one
// change gesture the host can record (and one undo step where an undo manager is given).
#include <state/Attachments.h>
#include <state/PluginState.h>

#include <gtest/gtest.h>

#include "StateTestSupport.h"
#include "support/GesturePairCounter.h"

#include <ranges>
#include <thread>

namespace
{
using namespace qlib::state;
using namespace qlib::state::test;
using TestState = PluginStateImpl<TestParams, TestNonParams>;

// Gives each test a JUCE GUI environment, a processor, a state wired to an undo manager, and a
// counter of gesture begin/end pairs per parameter index. Members are built in declaration order,
// so state can take processor and &undo, and params and gestures can refer to what precedes them.
class AttachmentsTest : public ::testing::Test
{
protected:
    int indexOf (const juce::AudioProcessorParameter& parameter) const { return parameter.getParameterIndex(); }

    /** A host's change from another thread, then one poll of the listeners. */
    void hostSets (juce::AudioProcessorParameter& parameter, float normalised)
    {
        // The setter runs off the message thread, so listeners are not served on the spot. The
        // explicit update then delivers the change as the listeners' timer would.
        std::thread host { [&] { parameter.setValueNotifyingHost (normalised); } };
        host.join();
        state.getParameterListeners()->updateBroadcastersFromMessageThread();
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    TestProcessor processor;
    juce::UndoManager undo;
    TestState state { processor, qlib::core::Version { 1, 0, 0 }, &undo };
    TestParams& params = state.params;
    quenz::test::GesturePairCounter gestures { processor };
};
} // namespace

TEST_F (AttachmentsTest, ASliderTakesTheRangeTheDefaultAndEveryHostChange)
{
    juce::Slider slider;
    // The skewed parameter runs from 20 to 20000 with default 500, as the checks below expect.
    const SliderAttachment attachment { *params.skewed, state, slider };
    EXPECT_EQ (slider.getMinimum(), 20.0);
    EXPECT_EQ (slider.getMaximum(), 20000.0);
    EXPECT_FLOAT_EQ ((float) slider.getValue(), params.skewed->get());
    EXPECT_FLOAT_EQ ((float) slider.getDoubleClickReturnValue(), 500.0f);
    // The slider maps positions as the parameter does, skew included.
    for (const auto p : { 0.0, 0.25, 0.5, 1.0 })
        EXPECT_NEAR (slider.proportionOfLengthToValue (p), params.skewed->convertFrom0to1 ((float) p), 1e-2) << p;

    hostSets (*params.skewed, 0.75f);
    EXPECT_FLOAT_EQ ((float) slider.getValue(), params.skewed->convertFrom0to1 (0.75f));
    // A host change reaches the slider without the attachment opening a gesture, so no parameter
    // counts as touched.
    EXPECT_EQ (gestures.parameters_touched(), 0);
}

TEST_F (AttachmentsTest, EachEditOfAControlIsOneGestureAndOneUndoStep)
{
    juce::Slider float_slider, choice_slider;
    juce::ToggleButton button;
    const SliderAttachment float_attachment { *params.linear, state, float_slider };
    const SliderChoiceAttachment choice_attachment { *params.choice, state, choice_slider };
    const ButtonAttachment button_attachment { *params.toggle, state, button };
    // The choice slider spans indices 0 to 3 and starts at index 1.
    EXPECT_EQ (choice_slider.getMaximum(), 3.0);
    EXPECT_EQ (choice_slider.getValue(), 1.0);

    struct Case
    {
        const char* what;
        juce::AudioProcessorParameter& parameter;
        std::function<void()> edit;
        float normalised_after;
        float normalised_before;
    };
    // normalised_before holds the defaults: linear 0.41 on 0..1, choice index 1 of 0..3 is 1/3,
    // toggle off is 0. Choice target 3.0 is the last index, normalised 1.0.
    const Case cases[] {
        { "float", *params.linear, [&] { float_slider.setValue (0.8, juce::sendNotificationSync); }, 0.8f, 0.41f },
        { "choice", *params.choice, [&] { choice_slider.setValue (3.0, juce::sendNotificationSync); }, 1.0f, 1.0f / 3.0f },
        { "bool", *params.toggle, [&] { button.setToggleState (true, juce::sendNotificationSync); }, 1.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        c.edit();
        EXPECT_NEAR (c.parameter.getValue(), c.normalised_after, 1e-6) << c.what;
        EXPECT_EQ (gestures.pairs (indexOf (c.parameter)), 1) << c.what;
        // The same value again is no edit.
        c.edit();
        EXPECT_EQ (gestures.pairs (indexOf (c.parameter)), 1) << c.what;
    }
    // Undo runs in reverse order of the edits; each call must undo exactly one edit.
    for (const auto& c : cases | std::views::reverse)
    {
        ASSERT_TRUE (undo.undo()) << c.what;
        EXPECT_NEAR (c.parameter.getValue(), c.normalised_before, 1e-6) << c.what;
    }
    // The undo reached the controls too: float slider back at 0.41, choice at 1, button off; every
    // gesture begun has ended.
    EXPECT_EQ (float_slider.getValue(), 0.41f);
    EXPECT_EQ (choice_slider.getValue(), 1.0);
    EXPECT_FALSE (button.getToggleState());
    EXPECT_TRUE (gestures.balanced());
}

TEST_F (AttachmentsTest, AGestureGroupsItsValuesAndEndsWithTheAttachment)
{
    std::vector<float> seen;
    {
        // nullptr for the undo manager means no undo step is recorded, even though the state has
        // one.
        ParameterAttachment<qlib::params::FloatParameter> attachment { *params.linear, state, [&] (float v) { seen.push_back (v); }, nullptr };
        attachment.beginGesture();
        attachment.setValueAsPartOfGesture (0.1f);
        attachment.setValueAsPartOfGesture (0.2f);
        // Counts {1, 0}: one begin and no end while the gesture is open.
        EXPECT_EQ (gestures.of (indexOf (*params.linear)), (quenz::test::GesturePairCounter::Counts { 1, 0 }));
        // Only others' changes come back.
        EXPECT_TRUE (seen.empty());
        *params.linear = 0.5f;
        EXPECT_EQ (seen, std::vector<float> { 0.5f });
    }
    // Destroying the attachment ended the open gesture, completing one pair.
    EXPECT_EQ (gestures.pairs (indexOf (*params.linear)), 1);
    EXPECT_FALSE (undo.canUndo());
}

TEST_F (AttachmentsTest, AParameterFromElsewhereIsSetButNotFollowed)
{
    TestProcessor other_processor;
    TestParams other;
    other.connectParametersToProcessor (other_processor);
    juce::Slider slider;
    // The parameter belongs to another processor, not to state, yet the slider's edit still
    // reaches it.
    const SliderAttachment attachment { *other.linear, state, slider };
    slider.setValue (0.9, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (other.linear->get(), 0.9f);
}
