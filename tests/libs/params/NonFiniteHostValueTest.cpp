// A host that sends NaN or an infinity through the parameter interface changes nothing, whatever
// the kind of parameter: a continuous one, a circuit value, a choice, an enumeration, a switch.
#include "PlainText.h"

#include <params/BoolParameter.h>
#include <params/ChoiceParameter.h>
#include <params/EnumChoiceParameter.h>
#include <params/FloatParameter.h>
#include <params/MetricParameter.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace
{
using qlib::params::test::plainNumber;
using qlib::params::test::plainText;

enum class NonFiniteRouting
{
    Main,
    Bus_1,
    Bus_2
};

/** One kind of parameter, made with a value away from both its default and its range's ends. */
struct NonFiniteKind
{
    const char* name;
    std::function<std::unique_ptr<juce::RangedAudioParameter>()> make;
};

const NonFiniteKind nonFiniteKinds[] {
    { "float",
      [] {
          auto p = std::make_unique<qlib::params::FloatParameter> (juce::ParameterID { "f", 1 }, "float", juce::NormalisableRange<float> { 20.0f, 2000.0f, 0.0f, 0.3f }, 100.0f, &plainText, &plainNumber);
          p->setPlainValueExact (1100.0f);
          return p;
      } },
    { "metric",
      [] {
          auto p = std::make_unique<qlib::params::MetricParameter> (juce::ParameterID { "m", 1 }, "metric", juce::NormalisableRange<float> { 1000.0f, 3000.0f }, 2000.0f, "F", 1);
          p->setPlainValueExact (2700.0f);
          return p;
      } },
    { "choice",
      [] {
          auto p = std::make_unique<qlib::params::ChoiceParameter> (juce::ParameterID { "c", 1 }, "choice", juce::StringArray { "a", "b", "c", "d" }, 0);
          p->setValueNotifyingHost (p->convertTo0to1 (2.0f));
          return p;
      } },
    { "enumeration",
      [] {
          auto p = std::make_unique<qlib::params::EnumChoiceParameter<NonFiniteRouting>> (juce::ParameterID { "e", 1 }, "routing", NonFiniteRouting::Bus_2, juce::StringArray { "Main", "Bus_1", "Bus_2" });
          p->setValueNotifyingHost (p->convertTo0to1 (1.0f));
          return p;
      } },
    { "switch",
      [] {
          auto p = std::make_unique<qlib::params::BoolParameter> (juce::ParameterID { "b", 1 }, "switch", false);
          p->setValueNotifyingHost (1.0f);
          return p;
      } },
    { "switch on by default",
      [] {
          auto p = std::make_unique<qlib::params::BoolParameter> (juce::ParameterID { "b2", 1 }, "switch", true);
          p->setValueNotifyingHost (0.0f);
          return p;
      } },
};

/** The two ways a host's value reaches a parameter: straight, or with the listeners told. */
const std::pair<const char*, std::function<void (juce::AudioProcessorParameter&, float)>> nonFiniteRoutes[] {
    { "setValue", [] (juce::AudioProcessorParameter& p, float v) { p.setValue (v); } },
    { "setValueNotifyingHost", [] (juce::AudioProcessorParameter& p, float v) { p.setValueNotifyingHost (v); } },
};

std::uint32_t nonFiniteBitsOf (float x) { return std::bit_cast<std::uint32_t> (x); }
} // namespace

TEST (NonFiniteHostValue, LeavesEveryKindOfParameterAsItWas)
{
    constexpr auto inf = std::numeric_limits<float>::infinity();
    for (const auto& kind : nonFiniteKinds)
    {
        for (const auto& [routeName, send] : nonFiniteRoutes)
        {
            for (const auto sent : { std::numeric_limits<float>::quiet_NaN(), inf, -inf })
            {
                const auto parameter = kind.make();
                juce::AudioProcessorParameter& asHost = *parameter;
                const auto before = asHost.getValue();
                const auto textBefore = asHost.getCurrentValueAsText();
                ASSERT_NE (before, asHost.getDefaultValue()) << kind.name;

                send (asHost, sent);

                EXPECT_EQ (nonFiniteBitsOf (asHost.getValue()), nonFiniteBitsOf (before)) << kind.name << ", " << routeName << " of " << sent;
                EXPECT_EQ (asHost.getCurrentValueAsText(), textBefore) << kind.name << ", " << routeName << " of " << sent;
            }
        }
    }
}

TEST (NonFiniteHostValue, FiniteValuesStillMoveEveryKind)
{
    // The guard refuses only what is not a number: the ends of the range still reach the ends.
    for (const auto& kind : nonFiniteKinds)
    {
        for (const auto target : { 0.0f, 1.0f })
        {
            const auto parameter = kind.make();
            juce::AudioProcessorParameter& asHost = *parameter;
            asHost.setValueNotifyingHost (target);
            EXPECT_FLOAT_EQ (asHost.getValue(), target) << kind.name;
        }
    }
}
