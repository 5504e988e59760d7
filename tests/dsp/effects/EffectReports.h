#pragma once

// What an effect tells its owner besides its sound: its name, its amount controls, and its
// sections of controls, each checked whole against what a test expects.

#include <dsp/effects/VoiceEffect.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quenz::test
{
using ParameterList = std::vector<const qlib::params::FloatParameter*>;

struct SectionReport
{
    std::string_view name;
    ParameterList params;
};

struct EffectReport
{
    std::string_view name;
    ParameterList amounts;
    std::vector<SectionReport> sections;
};

/** The parameters' identifiers, so that a failure names them rather than their addresses. */
inline std::string identifiersOf (const ParameterList& parameters)
{
    std::string text;
    for (const auto* parameter : parameters)
        text += (parameter != nullptr ? parameter->getParameterID().toStdString() : std::string { "null" }) + " ";
    return text;
}

inline void expectReport (const dsp::VoiceEffect& effect, const EffectReport& expected)
{
    EXPECT_EQ (effect.getName(), expected.name);
    const auto amounts = effect.getAmountParameters();
    const ParameterList amountList (amounts.begin(), amounts.end());
    EXPECT_EQ (amountList, expected.amounts) << "amounts " << identifiersOf (amountList) << "instead of " << identifiersOf (expected.amounts);
    const auto sections = effect.getParameterSection();
    ASSERT_EQ (sections.size(), expected.sections.size());
    for (std::size_t i = 0; i < sections.size(); ++i)
    {
        EXPECT_EQ (sections[i].name, expected.sections[i].name) << "section " << i;
        const ParameterList params (sections[i].params.begin(), sections[i].params.end());
        EXPECT_EQ (params, expected.sections[i].params) << "section " << i << " holds " << identifiersOf (params) << "instead of "
                                                        << identifiersOf (expected.sections[i].params);
    }
}
} // namespace quenz::test
