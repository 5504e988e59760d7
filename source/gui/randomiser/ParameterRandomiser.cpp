/*
 * Randomises drum-voice float parameters under a table of per-parameter rules.
 * collect_voice_parameters gathers a voice's synth, effect-amount, send and, on request,
 * calibration parameters into a Parameter_List, adding null entries where the voice has no effect
 * chain. randomize_parameters walks such a list with one thread-local juce::Random: for each
 * calibration entry a coin may send it to its default, and every other entry gets a value from the
 * first rule whose key matches, or a uniform draw over its full range. A rule chooses between two
 * outcomes, and an outcome sets a uniform, shaped, fixed, default, near-default or drive-bounded
 * value in a range that may be narrowed. seed_randomiser makes the draws repeatable on the calling
 * thread.
 */
#include "ParameterRandomiser.h"

#include <dsp/ApproximatelyEqual.h>
#include <dsp/effects/VoiceEffect.h>
#include <dsp/voices/DrumVoice.h>
#include <parameters/blocks/VoiceMixerParams.h>
#include <plugin/Logger.h>
#include <state/State.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace quenz::gui
{
namespace
{
    using Action = Rule_Action;
    using Choice = Rule_Choice;

    // start and end replace the parameter's range bounds in plain units; an empty one keeps the
    // parameter's own bound.
    constexpr Rule_Outcome uniform (std::optional<float> start = {}, std::optional<float> end = {})
    {
        return { Action::uniform, start, end, 0.0f };
    }

    // The power is the exponent applied to the normalised draw: above 1 it favours the low end of
    // the range, below 1 the high end.
    constexpr Rule_Outcome shaped (float power, std::optional<float> start = {})
    {
        return { Action::shaped, start, {}, power };
    }

    // The value is stored as is, in plain units.
    constexpr Rule_Outcome fixed (float value) { return { Action::fixed, {}, {}, value }; }

    constexpr Rule_Outcome toDefault { Action::to_default };

    // Exact rules match only an identical identifier; holding rules match any identifier that
    // contains the key.
    constexpr Randomiser_Rule exact (std::string_view key, Choice choice, float threshold, Rule_Outcome first, Rule_Outcome second = {})
    {
        return { key, false, choice, threshold, first, second };
    }

    constexpr Randomiser_Rule holding (std::string_view key, Choice choice, float threshold, Rule_Outcome first, Rule_Outcome second = {})
    {
        return { key, true, choice, threshold, first, second };
    }

    constexpr Randomiser_Rule always (std::string_view key, Rule_Outcome outcome) { return exact (key, Choice::always, 0.0f, outcome); }
    // The first outcome is taken with probability threshold, the second otherwise; the default
    // second is a uniform draw over the full range.
    constexpr Randomiser_Rule below (std::string_view key, float threshold, Rule_Outcome first, Rule_Outcome second = uniform())
    {
        return exact (key, Choice::below, threshold, first, second);
    }
    // Each outcome has an even chance.
    constexpr Randomiser_Rule coin (std::string_view key, Rule_Outcome first, Rule_Outcome second = uniform())
    {
        return exact (key, Choice::coin, 0.0f, first, second);
    }

    // A plain uniform draw over the whole range turns many voices into noise or silence. These
    // rules keep most draws where the voices sound like drums: lower kick pitches, usable decays,
    // filters mostly left at their defaults, circuit values near their calibrated defaults.
    // Identifier rules come before the "contains" rules they would also match: the first match wins.
    constexpr std::array rules {
        below ("kick_a_frequency", 0.67f, uniform ({}, 85.0f)),
        below ("kick_a_length", 0.67f, uniform (0.2f, 0.7f)),
        always ("kick_a_drive1", { Action::below_drive0 }),
        below ("kick_a_filter_hpf_freq_hz", 0.9f, toDefault),
        below ("kick_b_filter_hpf_freq_hz", 0.9f, toDefault),
        below ("kick_b_frequency", 0.7f, uniform ({}, 80.0f)),
        below ("kick_b_decay", 0.67f, uniform (0.15f, 0.7f)),
        always ("kick_b_pulse_cutoff", uniform (250.0f)),
        below ("kick_b_pulse_width", 0.67f, uniform (1.0f)),
        always ("kick_b_res_rfb", toDefault),
        always ("kick_b_res_rg", toDefault),
        below ("snare_a_repitch_repitch", 0.45f, uniform (0.24f, 1.0f), uniform (-1.0f, 0.23f)),
        below ("snare_a_noise_cutoff", 0.7f, uniform (5000.0f), uniform ({}, 5000.0f)),
        below ("snare_b_noise_cutoff", 0.7f, uniform (5000.0f), uniform ({}, 5000.0f)),
        coin ("hat_b_decay", uniform (50.0f), uniform ({}, 50.0f)),
        coin ("hat_b_ring_mod_ringmod", toDefault),
        coin ("hat_open_ring_mod_ringmod", toDefault),
        coin ("tom_low_q", uniform ({}, 0.25f), uniform (0.25f)),
        coin ("tom_high_q", uniform ({}, 0.25f), uniform (0.25f)),
        below ("tom_low_pitch_low", 0.667f, uniform ({}, 150.0f), uniform (150.0f)),
        below ("tom_low_pitch_high", 0.667f, uniform ({}, 200.0f), uniform (200.0f)),
        coin ("tom_low_sat_amount", uniform ({}, 0.2f), uniform (0.2f)),
        coin ("tom_high_sat_amount", uniform ({}, 0.2f), uniform (0.2f)),
        coin ("cong_low_sat_amount", uniform ({}, 0.2f), uniform (0.2f)),
        coin ("cong_hi_sat_amount", uniform ({}, 0.2f), uniform (0.2f)),
        coin ("tonal_sat_amount", uniform ({}, 0.2f), uniform (0.2f)),
        always ("clap_env_early_att", shaped (2.0f)),
        always ("clap_env_late_att", shaped (2.0f)),
        always ("rim_decay", shaped (0.5f)),
        always ("rim_snappy", shaped (0.5f)),
        holding ("rim_res_fb", Choice::always, 0.0f, { Action::near_default }),
        holding ("rim_res_rg", Choice::always, 0.0f, { Action::near_default }),
        holding ("rim_res_c58", Choice::always, 0.0f, { Action::near_default }),
        holding ("rim_res_c59", Choice::always, 0.0f, { Action::near_default }),
        always ("ride_noise_cutoff", shaped (0.5f, 2500.0f)),
        always ("ride_ring", shaped (3.0f)),
        always ("ride_noise_level", toDefault),
        coin ("ride_ring_mod_ringmod", fixed (0.0f)),
        coin ("crash_ring_mod_ringmod", fixed (0.0f)),
        coin ("cowbell_ring_mod_ringmod", fixed (0.0f)),
        always ("crash_decay", shaped (3.0f)),
        always ("block_decay", shaped (0.333f)),
        below ("tonal_harmonics", 0.35f, fixed (1.0f)),
        below ("tonal_decay", 0.8f, uniform ({}, 1000.0f), uniform (1000.0f)),
        holding ("_lpf_freq_hz", Choice::coin, 0.0f, toDefault, uniform (2000.0f)),
        holding ("_hpf_freq_hz", Choice::coin, 0.0f, toDefault, uniform ({}, 400.0f)),
        holding ("_level_1", Choice::below, 0.75f, uniform ({}, -22.0f), uniform (-22.0f)),
        holding ("disperser_dispersion", Choice::coin, 0.0f, fixed (0.0f), uniform()),
    };

    constexpr bool matches (const Randomiser_Rule& rule, std::string_view identifier) noexcept
    {
        // contains chooses between a substring match and an exact one.
        return rule.contains ? identifier.find (rule.key) != std::string_view::npos : identifier == rule.key;
    }

    constexpr const Randomiser_Rule* findRule (std::string_view identifier) noexcept
    {
        // The scan runs in table order and returns the first match. Being constexpr, it lets the
        // asserts below check that order at compile time.
        for (const auto& rule : rules)
            if (matches (rule, identifier))
                return &rule;
        return nullptr;
    }

    // An exact kick rule shadows the holding "_hpf_freq_hz" rule, another voice's high-pass filter
    // falls through to that rule, and an identifier matching no key gets none.
    static_assert (findRule ("kick_a_filter_hpf_freq_hz")->key == "kick_a_filter_hpf_freq_hz");
    static_assert (findRule ("snare_a_filter_hpf_freq_hz")->key == "_hpf_freq_hz");
    static_assert (findRule ("kick_a_q_val") == nullptr);

    std::string_view identifierOf (const qlib::params::FloatParameter& parameter) noexcept
    {
        // Identifiers are ASCII and JUCE keeps strings as UTF-8: a view, no copy.
        return { parameter.paramID.toRawUTF8(), parameter.paramID.getNumBytesAsUTF8() };
    }

    /** A new value unless it is the current one within float precision: the same value notifies nobody. */
    void store (qlib::params::FloatParameter& parameter, float value)
    {
        if (! qlib::dsp::approximatelyEqual (value, parameter.get()))
            parameter = value;
    }

    /** The default exactly: a default set through its normalised form can land a float step off. */
    void resetToDefault (qlib::params::FloatParameter& parameter)
    {
        parameter.setPlainValueExact (parameter.getDefaultPlainValue());
    }

    void apply (const Rule_Outcome& outcome, qlib::params::FloatParameter& parameter, juce::Random& random, float driveLimit)
    {
        // Only the bounds are overridden; the rest of the parameter's range stays as it is.
        // kick_a_frequency's first outcome draws between the range's own start and 85.
        auto range = parameter.getNormalisableRange();
        if (outcome.start)
            range.start = *outcome.start;
        if (outcome.end)
            range.end = *outcome.end;

        switch (outcome.action)
        {
            case Action::uniform:
                // convertFrom0to1 maps through the range, so the draw is uniform in normalised
                // terms, which need not be uniform in plain values.
                store (parameter, range.convertFrom0to1 (random.nextFloat()));
                break;
            case Action::to_default:
                resetToDefault (parameter);
                break;
            case Action::fixed:
                store (parameter, outcome.value);
                break;
            case Action::shaped:
                // Power 2 turns a draw of 0.5 into 0.25 normalised; power 0.5 turns it into about
                // 0.707.
                store (parameter, range.convertFrom0to1 (std::pow (random.nextFloat(), outcome.value)));
                break;
            case Action::near_default:
            {
                // The default is treated as normalised and moved by up to ±0.05, then clamped: a
                // default of 0.5 gives 0.45 to 0.55.
                const auto normalised = parameter.getDefaultValue() + (random.nextFloat() - 0.5f) * 0.1f;
                store (parameter, range.convertFrom0to1 (std::clamp (normalised, 0.0f, 1.0f)));
                break;
            }
            case Action::below_drive0:
                // Only the top of the range is lowered; the parameter's own start stays. A first
                // drive of 1.5 gives a limit of 2.5.
                range.end = driveLimit;
                store (parameter, range.convertFrom0to1 (random.nextFloat()));
                break;
        }
    }

    void randomize (const Randomiser_Rule& rule, qlib::params::FloatParameter& parameter, juce::Random& random, float driveLimit)
    {
        // The choice is drawn before the value.
        const bool first = rule.choice == Choice::always
                           || (rule.choice == Choice::below ? random.nextFloat() < rule.threshold : random.nextBool());
        apply (first ? rule.first : rule.second, parameter, random, driveLimit);
    }

    juce::Random& seededOnFirstUse() noexcept
    {
        // Each thread seeds its own generator randomly on first use, so seed_randomiser affects
        // only the thread that calls it.
        thread_local juce::Random random = [] {
            juce::Random r;
            r.setSeedRandomly();
            return r;
        }();
        return random;
    }
} // namespace

bool Parameter_List::append (qlib::params::FloatParameter* parameter, bool calibration)
{
    // A full list logs and drops the entry and returns false; a null entry is logged as an empty
    // entry.
    if (count == storage.size())
    {
        qlib::plugin::log ("Parameter list full ({} entries): {} left out",
                           storage.size(),
                           parameter != nullptr ? parameter->paramID.toStdString() : std::string ("an empty entry"));
        return false;
    }
    storage[count++] = { parameter, calibration };
    return true;
}

void collect_voice_parameters (Parameter_List& list, const dsp::DrumVoice& voice, bool synth, bool effects, bool calibration)
{
    // Main parameters are never flagged as calibration, so the default coin in
    // randomize_parameters never applies to them.
    if (synth)
        for (auto* parameter : voice.getMainParameters())
            list.append (parameter, false);

    const auto* chain = voice.effects;
    if (effects)
    {
        if (chain != nullptr)
            for (auto* amount : chain->getAmountParameters())
                list.append (amount, false);
        else
            for (int i = 0; i < 4; ++i)
                list.append (nullptr, false);

        // The send level, or a null entry when the voice has no mixer parameters.
        list.append (voice.mixerParams != nullptr ? voice.mixerParams->send.level.get() : nullptr, false);
    }

    // Calibration sections come only on request, and their entries are flagged true.
    if (! calibration)
        return;

    const auto appendSections = [&list] (const auto& sections) {
        for (const auto& section : sections)
            for (auto* parameter : section.params)
                list.append (parameter, true);
    };
    if (synth)
        appendSections (voice.getParameterSections());
    // Effect calibration sections need a chain.
    if (effects && chain != nullptr)
        appendSections (chain->getParameterSection());
}

void randomize_parameters (state::State& state, std::span<const Parameter_Entry> list, std::string_view message)
{
    qlib::plugin::log ("{}", message);

    // One generator serves the whole list, so each value depends on every draw made before it.
    auto& random = randomiser_random();
    const auto& kickA = state.params.drumVoices.kickA;
    for (const auto& [parameter, calibration] : list)
    {
        if (parameter == nullptr)
            continue;

        // The second resonator drive stays within one of the first (and at most 4), or the
        // resonator runs away. Its default (2) breaks that bound when the first drive is below 1:
        // it then takes a draw by its rule instead of the default.
        const auto driveLimit = std::min (4.0f, kickA.drive[0]->get() + 1.0f);
        const bool boundedDrive = parameter == kickA.drive[1].get();

        // A coin is drawn only for calibration entries, and heads resets to the default, unless
        // that default would break the second drive's bound, in which case the entry goes on to
        // its rule.
        if (calibration && random.nextBool()
            && ! (boundedDrive && parameter->getDefaultPlainValue() > driveLimit))
        {
            resetToDefault (*parameter);
            continue;
        }

        if (const auto* rule = findRule (identifierOf (*parameter)))
            randomize (*rule, *parameter, random, driveLimit);
        else
            store (*parameter, parameter->getNormalisableRange().convertFrom0to1 (random.nextFloat()));
    }
}

juce::Random& randomiser_random() noexcept
{
    return seededOnFirstUse();
}

void seed_randomiser (std::int64_t seed) noexcept
{
    // Reseeds only the calling thread's generator.
    randomiser_random().setSeed (seed);
}

const Randomiser_Rule* find_randomiser_rule (std::string_view identifier) noexcept
{
    return findRule (identifier);
}

std::span<const Randomiser_Rule> randomiser_rules() noexcept
{
    // The span views the constexpr table, which has static storage, so it stays valid.
    return rules;
}
} // namespace quenz::gui
