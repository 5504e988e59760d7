/*
 * Checks that the parameter tree holds every FloatParameter at exactly its plain default when
 * fresh, after resetParameters, and after deserializing a state without any member, even for
 * defaults that no normalised value reaches. countDefaults walks the tree and reports each float
 * off its default as a failure.
 */
#include <state/ParamsState.h>
#include <state/ParameterValues.h>

#include <gtest/gtest.h>

#include <random>
#include <type_traits>

namespace
{
/** How many float parameters differ from their plain default, and how many parameters there are. */
struct DefaultsCount
{
    // Every parameter of every kind.
    int parameters = 0;
    // Only parameters whose type is exactly FloatParameter; derived types are not counted.
    int floats = 0;
    int floatsOffDefault = 0;
};

DefaultsCount countDefaults (const quenz::state::ParamsState& params)
{
    DefaultsCount count;
    params.doForAllParameters ([&count] (auto& parameter, std::size_t) {
        ++count.parameters;
        using P = std::remove_cvref_t<decltype (parameter)>;
        if constexpr (std::is_same_v<P, qlib::params::FloatParameter>)
        {
            ++count.floats;
            if (parameter.get() != parameter.getDefaultPlainValue())
            {
                ++count.floatsOffDefault;
                // Each float off its default fails the test, naming its id and both values.
                ADD_FAILURE() << parameter.paramID << ": " << parameter.get() << " instead of " << parameter.getDefaultPlainValue();
            }
        }
    });
    return count;
}

TEST (ExactDefaults, ResettingTheWholeTreeGivesEveryFloatExactlyItsDefault)
{
    quenz::state::ParamsState params;
    const auto fresh = countDefaults (params);
    EXPECT_EQ (fresh.parameters, 1041);
    EXPECT_GT (fresh.floats, 0);
    EXPECT_EQ (fresh.floatsOffDefault, 0);

    // Some defaults no normalised value reaches: only an exact store brings those back.
    int unreachable = 0;
    params.doForAllParameters ([&unreachable] (auto& parameter, std::size_t) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype (parameter)>, qlib::params::FloatParameter>)
            if (const auto d = parameter.getDefaultPlainValue(); parameter.convertFrom0to1 (parameter.convertTo0to1 (d)) != d)
                ++unreachable;
    });
    EXPECT_GT (unreachable, 0);
    RecordProperty ("defaults_no_normalised_value_reaches", unreachable);

    // A fixed seed, so the random values are the same on every run.
    std::mt19937 random { 11 };
    std::uniform_real_distribution<float> unit { 0.0f, 1.0f };
    params.doForAllParameters ([&] (juce::AudioProcessorParameter& parameter, std::size_t) {
        parameter.setValueNotifyingHost (unit (random));
    });

    // Passing needs each float's exact plain default, which a normalised store cannot give for the
    // unreachable ones counted above.
    qlib::state::resetParameters (params);
    EXPECT_EQ (countDefaults (params).floatsOffDefault, 0);

    // A state without any member resets the same way.
    params.doForAllParameters ([&] (juce::AudioProcessorParameter& parameter, std::size_t) {
        parameter.setValueNotifyingHost (unit (random));
    });
    // An empty object lacks every member, so each parameter must fall back to its default.
    qlib::state::deserializeParameters (params, nlohmann::json::object());
    EXPECT_EQ (countDefaults (params).floatsOffDefault, 0);
}
} // namespace
