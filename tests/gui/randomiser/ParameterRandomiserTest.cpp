// The randomiser on the real kit: every voice's list, the rule table over the real parameters,
// and statistics of seeded runs (shares within about four binomial standard deviations).
#include <gtest/gtest.h>

#include <gui/randomiser/ParameterRandomiser.h>
#include <processor/PluginFactory.h>
#include <processor/Quenz.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{
using quenz::gui::Parameter_Entry;
using quenz::gui::Parameter_List;
using quenz::gui::Randomiser_Rule;
using quenz::gui::Rule_Action;
using quenz::gui::Rule_Outcome;
using FloatParameter = qlib::params::FloatParameter;

// Voice indices run from 0 to numVoices - 1; voice() casts each one to quenz::Voice, and the loops
// over every voice use this bound.
constexpr int numVoices = 18;

/** Counts what the host hears: value changes per parameter index, and gestures. */
struct HostCounter : juce::AudioProcessorListener
{
    // Each notification adds one to the count for its parameter index, so changes.size() is the
    // number of distinct parameters the host heard about, not the number of notifications.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[index]; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end both add to the same counter, so any gesture at all, even an unmatched begin
    // or end, makes gestures nonzero.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestures; }

    std::map<int, int> changes;
    int gestures = 0;
};

/** Takes over the process's log lines while it lives, noting how many host changes preceded each. */
struct LogCapture : juce::Logger
{
    // The watched counter must outlive the capture, which is why every test declares the counter
    // first.
    explicit LogCapture (const HostCounter& counterToWatch)
        : counter (counterToWatch),
          previous (juce::Logger::getCurrentLogger())
    {
        // While the capture lives, every juce::Logger line in the process comes here instead of
        // going to the logger that was installed before.
        juce::Logger::setCurrentLogger (this);
    }
    // Putting back the saved logger lets captures nest and end in reverse order. Each one restores
    // whatever was current when it was built.
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        lines.add (message);
        // The number recorded is the count of distinct parameter indices changed so far. A value
        // of 0 means no host notification came before this line.
        changesBefore.push_back ((int) counter.changes.size());
    }

    const HostCounter& counter;
    juce::Logger* previous;
    juce::StringArray lines;
    std::vector<int> changesBefore;
};

// One plugin is shared by the whole suite, so parameter values carry over from test to test. Tests
// that draw values call resetAll() before and after to start and end at the defaults.
class ParameterRandomiser : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The processor from the host factory is kept as a Quenz so that the tests can reach its
        // drum voices and state directly.
        plugin.reset (dynamic_cast<quenz::Quenz*> (quenz::createQuenzForHost()));
        // Only FloatParameter instances are indexed by their ID. Parameters of any other type
        // cannot be reached through parameter().
        for (auto* p : plugin->getParameters())
            if (auto* f = dynamic_cast<FloatParameter*> (p))
                byId[f->paramID.toStdString()] = f;
    }

    static void TearDownTestSuite()
    {
        // The map holds raw pointers into the plugin, so it is cleared before the plugin is
        // destroyed.
        byId.clear();
        plugin.reset();
    }

    static quenz::dsp::DrumVoice& voice (int index) { return plugin->drumVoices[(quenz::Voice) index]; }
    static quenz::state::State& state() { return plugin->getState(); }

    // An unknown or renamed ID throws with the ID in the message, which fails the test and names
    // the missing parameter.
    static FloatParameter& parameter (const std::string& id)
    {
        const auto found = byId.find (id);
        if (found == byId.end())
            throw std::runtime_error ("no float parameter " + id);
        return *found->second;
    }

    /** A voice's list with the chosen groups, in storage of the given size. */
    static std::vector<Parameter_Entry> collect (int index, bool synth, bool effects, bool calibration, std::size_t capacity = Parameter_List::voice_capacity)
    {
        // The storage is sized to the capacity under test. Once the list has been filled, the
        // vector is shrunk to the entries actually used, so callers see only the collected ones.
        std::vector<Parameter_Entry> storage (capacity);
        Parameter_List list { storage };
        quenz::gui::collect_voice_parameters (list, voice (index), synth, effects, calibration);
        storage.resize (list.size());
        return storage;
    }

    /** Every voice's whole list, with the calibration flags cleared so that every entry takes its rule. */
    static std::vector<Parameter_Entry> allByRule()
    {
        // Null entries, which are the empty amount slots of a voice without a chain, are skipped.
        // Every entry in the result therefore has a parameter to read and check.
        std::vector<Parameter_Entry> all;
        for (int v = 0; v < numVoices; ++v)
            for (auto entry : collect (v, true, true, true))
                if (entry.parameter != nullptr)
                    all.push_back ({ entry.parameter, false });
        return all;
    }

    /** The plain values that the draws of one parameter's rule took, one draw per pass. */
    static std::vector<float> draws (FloatParameter& p, int passes, std::int64_t seed, bool calibration = false)
    {
        // Reseeding on every call gives the same sequence of draws for the same seed. Calls that
        // reuse a seed on different parameters each start the generator from that same point.
        quenz::gui::seed_randomiser (seed);
        const Parameter_Entry entry[] { { &p, calibration } };
        std::vector<float> values;
        for (int i = 0; i < passes; ++i)
        {
            // Each pass randomises a one-entry list and reads the stored plain value back, so a
            // value the parameter rounded on storage is what gets counted.
            quenz::gui::randomize_parameters (state(), entry, "test");
            values.push_back (p.get());
        }
        return values;
    }

    // Each float parameter is written with its default plain value exactly, so the exact-equality
    // checks against defaults hold after a reset.
    static void resetAll()
    {
        for (auto& [id, p] : byId)
            p->setPlainValueExact (p->getDefaultPlainValue());
    }

    static std::unique_ptr<quenz::Quenz> plugin;
    static std::map<std::string, FloatParameter*> byId;
};

std::unique_ptr<quenz::Quenz> ParameterRandomiser::plugin;
std::map<std::string, FloatParameter*> ParameterRandomiser::byId;

std::string idOf (const Parameter_Entry& entry)
{
    // An empty slot prints as "(null)" in failure messages rather than being dereferenced.
    return entry.parameter != nullptr ? entry.parameter->paramID.toStdString() : std::string ("(null)");
}

/** Within the range copy an outcome leaves (a little slack for the parameter's own rounding). */
bool insideOutcome (const Rule_Outcome& outcome, const FloatParameter& p, float value, float drive0)
{
    const auto& own = p.getNormalisableRange();
    // The slack is a ten-thousandth of the parameter's width. For a range of 20 to 20000, that is
    // about 2 in plain units.
    const auto slack = 1.0e-4f * (own.end - own.start);
    // An outcome that leaves start or end unset falls back to the parameter's own bound.
    const auto start = outcome.start.value_or (own.start);
    // For below_drive0 the upper end follows the current first drive, capped at 4. A drive0 of 0.6
    // gives 1.6, and a drive0 of 3.5 gives 4.
    const auto end = outcome.action == Rule_Action::below_drive0 ? std::min (4.0f, drive0 + 1.0f) : outcome.end.value_or (own.end);
    switch (outcome.action)
    {
        case Rule_Action::to_default:
            // Defaults and fixed values are compared exactly, so the randomiser must store them
            // without rounding.
            return value == p.getDefaultPlainValue();
        case Rule_Action::fixed:
            return value == outcome.value;
        case Rule_Action::near_default:
            // Here getDefaultValue() is the normalised default, so the distance is measured on the
            // 0 to 1 scale and must be at most 0.05 plus a float margin.
            return std::abs (own.convertTo0to1 (value) - p.getDefaultValue()) <= 0.05f + 1.0e-5f;
        case Rule_Action::uniform:
        case Rule_Action::shaped:
        case Rule_Action::below_drive0:
            return value >= start - slack && value <= end + slack;
    }
    // Reached only for an action value outside the listed cases, which then counts as outside.
    return false;
}
} // namespace

TEST_F (ParameterRandomiser, EveryRuleNamesRealParametersAndLeavesThemAValidRange)
{
    // A rule matches by substring when contains is set and by exact ID otherwise. Both outcomes
    // are checked even when the rule only ever uses the first one, and every rule must match at
    // least one real parameter.
    for (const auto& rule : quenz::gui::randomiser_rules())
    {
        int matched = 0;
        for (const auto& [id, p] : byId)
        {
            if (rule.contains ? id.find (rule.key) == std::string::npos : id != rule.key)
                continue;
            ++matched;
            const auto& own = p->getNormalisableRange();
            for (const auto* outcome : { &rule.first, &rule.second })
            {
                const auto start = outcome->start.value_or (own.start);
                const auto end = outcome->end.value_or (own.end);
                // The range each outcome leaves must sit within the parameter's own range and must
                // not be empty, so start has to be strictly below end.
                EXPECT_TRUE (own.start <= start && start < end && end <= own.end) << id << " [" << start << ", " << end << "]";
                if (outcome->action == Rule_Action::fixed)
                {
                    EXPECT_TRUE (own.start <= outcome->value && outcome->value <= own.end) << id;
                }
            }
        }
        EXPECT_GE (matched, 1) << rule.key;
    }
}

TEST_F (ParameterRandomiser, TheFirstMatchingRuleWins)
{
    const struct
    {
        const char* id;
        // The expected key is the rule that find_randomiser_rule must return. An ID with its own
        // exact rule, such as the kick high-pass, has to win over the broader "_hpf_freq_hz" rule
        // that also covers it.
        const char* rule; // nullptr: no rule, a plain uniform draw
    } cases[] {
        { "kick_a_filter_hpf_freq_hz", "kick_a_filter_hpf_freq_hz" },
        { "snare_a_filter_hpf_freq_hz", "_hpf_freq_hz" },
        { "kick_a_mixer_sends_level_1", "_level_1" },
        { "hat_b_ring_mod_ringmod", "hat_b_ring_mod_ringmod" },
        { "kick_a_frequency", "kick_a_frequency" },
        { "kick_a_q_val", nullptr },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE (byId.contains (c.id)) << c.id;
        const auto* rule = quenz::gui::find_randomiser_rule (c.id);
        // Absence is spelled "(none)" on both sides, so a missing rule and an unexpected one both
        // show as readable strings in the failure.
        EXPECT_EQ (rule != nullptr ? rule->key : std::string_view { "(none)" }, c.rule != nullptr ? c.rule : "(none)") << c.id;
    }
}

TEST_F (ParameterRandomiser, SeededRunsStayInsideTheRangeEachRuleLeaves)
{
    resetAll();
    // The ranges are copied before any draw so that, afterwards, the test can show the randomiser
    // narrowed only its draws and never the parameters' own start, end or skew.
    const auto all = allByRule();
    std::vector<juce::NormalisableRange<float>> ownRanges;
    for (const auto& entry : all)
        ownRanges.push_back (entry.parameter->getNormalisableRange());

    const auto& drive0 = parameter ("kick_a_drive0");
    // The seed is fixed, so the 300 passes are repeatable and a failure names the same parameter
    // and value each run.
    quenz::gui::seed_randomiser (36);
    for (int pass = 0; pass < 300; ++pass)
    {
        quenz::gui::randomize_parameters (state(), all, "test");
        for (const auto& entry : all)
        {
            const auto& p = *entry.parameter;
            const auto value = p.get();
            const auto& own = p.getNormalisableRange();
            ASSERT_TRUE (own.start <= value && value <= own.end) << idOf (entry) << " " << value;
            if (const auto* rule = quenz::gui::find_randomiser_rule (idOf (entry)))
            {
                const auto inFirst = insideOutcome (rule->first, p, value, drive0.get());
                // The second outcome counts only when the rule can choose it. The first drive is
                // read after the pass, which is the value the bound was drawn against.
                const auto inSecond = rule->choice != quenz::gui::Rule_Choice::always && insideOutcome (rule->second, p, value, drive0.get());
                ASSERT_TRUE (inFirst || inSecond) << idOf (entry) << " " << value;
            }
        }
    }

    for (std::size_t i = 0; i < all.size(); ++i)
    {
        const auto& own = all[i].parameter->getNormalisableRange();
        EXPECT_TRUE (own.start == ownRanges[i].start && own.end == ownRanges[i].end && own.skew == ownRanges[i].skew) << idOf (all[i]);
    }
    resetAll();
}

TEST_F (ParameterRandomiser, RulesShapeTheDrawsAsTheirProbabilitiesSay)
{
    constexpr int passes = 4000;
    // One standard deviation of a share of 1/2 is sqrt(0.25 / 4000), about 0.0079, so four of them
    // come to about 0.032.
    constexpr double tolerance = 0.03; // four standard deviations of a share near 1/2 over 4000 draws

    // The share of draws inside [low, high], in the parameter's units. When the other branch draws
    // over the whole range, its draws inside the interval add to the share.
    const struct
    {
        const char* id;
        float low, high;
        double firstShare;
        bool otherBranchWholeRange;
    } intervals[] {
        { "kick_a_frequency", 25.0f, 85.0f, 0.67, true },
        { "kick_a_length", 0.2f, 0.7f, 0.67, true },
        { "kick_b_frequency", 32.0f, 80.0f, 0.7, true },
        { "kick_b_decay", 0.15f, 0.7f, 0.67, true },
        { "snare_a_repitch_repitch", 0.24f, 1.0f, 0.45, false },
        { "snare_b_noise_cutoff", 5000.0f, 1.0e6f, 0.7, false },
        { "hat_b_decay", 50.0f, 1.0e6f, 0.5, false },
        { "tom_high_q", -1.0e6f, 0.25f, 0.5, false },
        { "tom_low_pitch_low", -1.0e6f, 150.0f, 0.667, false },
        { "cong_hi_sat_amount", -1.0e6f, 0.2f, 0.5, false },
        { "tonal_decay", -1.0e6f, 1000.0f, 0.8, false },
        { "crash_mixer_sends_level_1", -1.0e6f, -22.0f, 0.75, false },
    };
    for (const auto& row : intervals)
    {
        auto& p = parameter (row.id);
        const auto& own = p.getNormalisableRange();
        // Each row gets its own seed from its position in the table: the first row uses 1000, the
        // second 1001, and so on.
        const auto values = draws (p, passes, 1000 + (std::int64_t) (&row - intervals));
        const auto inside = std::count_if (values.begin(), values.end(), [&] (float v) { return v >= row.low && v <= row.high; });
        // The interval is clipped to the parameter's range and measured on the normalised scale.
        // That width is the chance that a whole-range draw lands inside.
        const auto wholeRangePart = row.otherBranchWholeRange
                                        ? own.convertTo0to1 (std::min (row.high, own.end)) - own.convertTo0to1 (std::max (row.low, own.start))
                                        : 0.0f;
        // If a first share of 0.67 meets an interval covering 0.2 of the normalised range, the
        // expected share is 0.67 + 0.33 × 0.2 = 0.736.
        const auto expected = row.firstShare + (1.0 - row.firstShare) * wholeRangePart;
        EXPECT_NEAR ((double) inside / passes, expected, tolerance) << row.id;
    }

    // The share of draws that land exactly on one value (the default where none is given).
    const struct
    {
        const char* id;
        std::optional<float> value;
        double share;
    } exactValues[] {
        { "kick_a_filter_hpf_freq_hz", {}, 0.9 },
        { "snare_a_filter_lpf_freq_hz", {}, 0.5 },
        { "clap_filter_hpf_freq_hz", {}, 0.5 },
        { "hat_open_ring_mod_ringmod", {}, 0.5 },
        { "cowbell_ring_mod_ringmod", 0.0f, 0.5 },
        { "tonal_harmonics", 1.0f, 0.35 },
        { "kick_b_res_rfb", {}, 1.0 },
        { "kick_b_res_rg", {}, 1.0 },
        { "ride_noise_level", {}, 1.0 },
    };
    for (const auto& row : exactValues)
    {
        auto& p = parameter (row.id);
        // With no value given, the target is the default plain value, which the draws must hit
        // exactly.
        const auto target = row.value.value_or (p.getDefaultPlainValue());
        const auto values = draws (p, passes, 2000 + (std::int64_t) (&row - exactValues));
        // Exact float equality is required, so a share of 1.0 means every single draw stored the
        // target unchanged.
        const auto hits = std::count (values.begin(), values.end(), target);
        EXPECT_NEAR ((double) hits / passes, row.share, tolerance) << row.id;
    }

    // Shaped draws: r^k falls below 1/2 of the range with probability 0.5^(1/k).
    const struct
    {
        const char* id;
        double shareBelowHalf;
    } shapes[] {
        { "clap_env_early_att", 0.7071 },
        { "rim_snappy", 0.25 },
        { "ride_ring", 0.7937 },
        { "crash_decay", 0.7937 },
        { "block_decay", 0.1245 },
    };
    for (const auto& row : shapes)
    {
        auto& p = parameter (row.id);
        const auto values = draws (p, passes, 3000 + (std::int64_t) (&row - shapes));
        // The share is measured on the normalised scale, so on a skewed range "below half" means
        // below the middle position, not below the middle plain value.
        const auto below = std::count_if (values.begin(), values.end(), [&] (float v) { return p.getNormalisableRange().convertTo0to1 (v) < 0.5f; });
        EXPECT_NEAR ((double) below / passes, row.shareBelowHalf, tolerance) << row.id;
    }
    resetAll();
}

TEST_F (ParameterRandomiser, BoundedParametersKeepTheirBounds)
{
    resetAll();
    // Both drives take their rules here: the second must stay within one unit above the first and
    // never exceed 4, in every pass.
    auto& drive0 = parameter ("kick_a_drive0");
    auto& drive1 = parameter ("kick_a_drive1");
    const Parameter_Entry drives[] { { &drive0, false }, { &drive1, false } };
    quenz::gui::seed_randomiser (7);
    for (int pass = 0; pass < 2000; ++pass)
    {
        quenz::gui::randomize_parameters (state(), drives, "test");
        ASSERT_LE (drive1.get(), std::min (4.0f, drive0.get() + 1.0f) + 1.0e-4f) << drive0.get();
    }
    // With alt, from a low first drive: the second's default (2) would break the bound.
    const auto kickA = collect (0, true, false, true);
    for (int pass = 0; pass < 500; ++pass)
    {
        // The first drive is set before each pass so that the bound starts at 1.6. The check then
        // uses the first drive as it stands after the pass.
        drive0 = 0.6f;
        quenz::gui::randomize_parameters (state(), kickA, "test");
        ASSERT_LE (drive1.get(), std::min (4.0f, drive0.get() + 1.0f) + 1.0e-4f) << drive0.get();
    }

    // Each listed substring can match several parameters, and each match must keep all 300 draws
    // within 0.05 of its normalised default.
    for (const auto* id : { "rim_res_fb", "rim_res_rg", "rim_res_c58", "rim_res_c59" })
        for (const auto& [name, p] : byId)
        {
            if (name.find (id) == std::string::npos)
                continue;
            for (const auto value : draws (*p, 300, 8))
                ASSERT_LE (std::abs (p->getNormalisableRange().convertTo0to1 (value) - p->getDefaultValue()), 0.05f + 1.0e-5f) << name;
        }

    for (const auto value : draws (parameter ("ride_noise_cutoff"), 500, 9))
        ASSERT_GE (value, 2499.99f); // the stored value may sit a float step under the drawn one
    for (const auto value : draws (parameter ("kick_b_pulse_cutoff"), 500, 10))
        ASSERT_GE (value, 249.999f);
    resetAll();
}

TEST_F (ParameterRandomiser, AltReturnsAboutHalfTheCalibrationParametersToDefaultAndNoAltNone)
{
    resetAll();
    // Calibration entries under no rule of their own, moved off their defaults before each pass.
    std::vector<Parameter_Entry> calibration;
    for (int v = 0; v < numVoices; ++v)
        for (auto entry : collect (v, true, true, true))
            if (entry.calibration && quenz::gui::find_randomiser_rule (idOf (entry)) == nullptr)
                calibration.push_back (entry);
    // With more than 100 entries over 10 passes, there are at least 1000 draws behind the 0.03
    // tolerance.
    ASSERT_GT (calibration.size(), 100u);

    // Each parameter is moved to the far side of its range, at 0.9 if its normalised default is
    // below 0.5 and at 0.1 otherwise. It then sits at least 0.4 away, so a value back at the
    // default must have been put there by the randomiser.
    const auto moveOffDefault = [&] {
        for (auto& entry : calibration)
            *entry.parameter = entry.parameter->getNormalisableRange().convertFrom0to1 (entry.parameter->getDefaultValue() < 0.5f ? 0.9f : 0.1f);
    };

    quenz::gui::seed_randomiser (11);
    int atDefault = 0, total = 0;
    for (int pass = 0; pass < 10; ++pass)
    {
        moveOffDefault();
        quenz::gui::randomize_parameters (state(), calibration, "test");
        for (const auto& entry : calibration)
            atDefault += entry.parameter->get() == entry.parameter->getDefaultPlainValue() ? 1 : 0;
        total += (int) calibration.size();
    }
    EXPECT_NEAR ((double) atDefault / total, 0.5, 0.03);

    // Without alt the lists hold no calibration parameter: randomising every voice leaves them all.
    moveOffDefault();
    std::vector<float> before;
    for (const auto& entry : calibration)
        before.push_back (entry.parameter->get());
    // These lists are collected without the calibration group. Randomising all of them must leave
    // every calibration value exactly where moveOffDefault placed it.
    for (int v = 0; v < numVoices; ++v)
        quenz::gui::randomize_parameters (state(), collect (v, true, true, false), "test");
    for (std::size_t i = 0; i < calibration.size(); ++i)
        EXPECT_EQ (calibration[i].parameter->get(), before[i]) << idOf (calibration[i]);
    resetAll();
}

TEST_F (ParameterRandomiser, ListsFollowTheVoiceOrderAndFitTheirCapacity)
{
    std::size_t allVoices = 0;
    for (int v = 0; v < numVoices; ++v)
    {
        const auto& drum = voice (v);
        const auto whole = collect (v, true, true, true);
        const auto synth = collect (v, true, false, true);
        const auto effects = collect (v, false, true, true);
        ASSERT_LE (whole.size(), Parameter_List::voice_capacity);
        allVoices += whole.size();

        // Main five, the chain's four amounts, the send level: not calibration.
        ASSERT_GE (whole.size(), 10u);
        // The first ten places are fixed: the five main parameters, the chain's four amounts and
        // the first send level. Only entries from index 10 onward are flagged as calibration.
        for (std::size_t i = 0; i < 5; ++i)
            EXPECT_EQ (whole[i].parameter, drum.getMainParameters()[i]) << drum.getName();
        for (std::size_t i = 5; i < 9; ++i)
            EXPECT_EQ (whole[i].parameter, drum.effects->getAmountParameters()[i - 5]) << drum.getName();
        EXPECT_TRUE (idOf (whole[9]).ends_with ("_mixer_sends_level_1")) << idOf (whole[9]);
        for (std::size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ (whole[i].calibration, i >= 10) << drum.getName() << " " << idOf (whole[i]);

        // Then the voice's sections, then the chain's: the synth and effect lists in that order.
        ASSERT_EQ (whole.size(), synth.size() + effects.size());
        for (std::size_t i = 5; i < synth.size(); ++i)
            EXPECT_EQ (whole[5 + 5 + (i - 5)].parameter, synth[i].parameter) << drum.getName();
        for (std::size_t i = 5; i < effects.size(); ++i)
            EXPECT_EQ (whole[synth.size() + i].parameter, effects[i].parameter) << drum.getName();
        // Without calibration, a voice lists exactly the ten leading entries.
        EXPECT_EQ (collect (v, true, true, false).size(), 10u);
    }
    EXPECT_LE (allVoices, Parameter_List::all_voices_capacity);

    // A voice without a chain keeps the amounts' places empty and lists no chain sections.
    auto& kick = voice (0);
    // The chain pointer is detached only for this one collect call and restored at once, because
    // later tests use voice 0's chain.
    auto* chain = std::exchange (kick.effects, nullptr);
    const auto bare = collect (0, true, true, true);
    kick.effects = chain;
    // With no chain, the ten leading places remain, but the amount slots are null and no chain
    // sections follow, so the list is five longer than the synth list.
    ASSERT_EQ (bare.size(), collect (0, true, false, true).size() + 5);
    for (std::size_t i = 5; i < 9; ++i)
        EXPECT_EQ (bare[i].parameter, nullptr);
    EXPECT_EQ (idOf (bare[9]), "kick_a_mixer_sends_level_1");
}

TEST_F (ParameterRandomiser, AFullListRefusesAndLogsTheRest)
{
    HostCounter counter;
    const LogCapture log { counter };
    // A list without calibration holds ten entries for this voice, so seven places fill up partway
    // through the chain amounts.
    std::vector<Parameter_Entry> storage (7);
    Parameter_List list { storage };
    quenz::gui::collect_voice_parameters (list, voice (1), true, true, false);
    EXPECT_EQ (list.size(), 7u);
    // The seventh entry, at index 6, is the second chain amount, which is where the list stops.
    EXPECT_EQ (list.entries().back().parameter, voice (1).effects->getAmountParameters()[1]);
    EXPECT_FALSE (list.append (nullptr, false));
    // Four lines match the three entries that did not fit plus the refused append.
    EXPECT_EQ (log.lines.size(), 4);
    EXPECT_TRUE (log.lines[0].startsWith ("Parameter list full (7 entries): ")) << log.lines[0];
}

TEST_F (ParameterRandomiser, NotifiesTheHostOfChangesOnlyWithNoGestureAfterLoggingTheMessage)
{
    resetAll();
    HostCounter counter;
    plugin->addListener (&counter);
    // Null entries at both ends, one of them flagged as calibration, must be skipped without a
    // notification or a crash.
    std::vector<Parameter_Entry> entries { { nullptr, false } };
    for (auto entry : collect (13, true, true, true)) // ride: a default-only rule and several coin rules
        entries.push_back (entry);
    entries.push_back ({ nullptr, true });

    quenz::gui::seed_randomiser (5);
    for (int pass = 0; pass < 50; ++pass)
    {
        std::vector<float> before;
        for (const auto& entry : entries)
            before.push_back (entry.parameter != nullptr ? entry.parameter->get() : 0.0f);
        counter.changes.clear();

        const LogCapture log { counter };
        // A different message on each pass shows that the text is passed through to the log
        // unchanged.
        const auto message = "Randomizing parameter set: ride all params (Calibration parameters: true) " + std::to_string (pass);
        quenz::gui::randomize_parameters (state(), entries, message);
        ASSERT_EQ (log.lines.size(), 1);
        EXPECT_EQ (log.lines[0], juce::String (message));
        // A count of 0 before the single log line means the message was logged before any host
        // notification.
        EXPECT_EQ (log.changesBefore[0], 0);

        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            if (entries[i].parameter == nullptr)
                continue;
            const auto changed = entries[i].parameter->get() != before[i];
            const auto notified = counter.changes.contains (entries[i].parameter->getParameterIndex());
            // A notification must come exactly when the value changed: none for a draw that leaves
            // the value as it was, and one for every value that moved.
            EXPECT_EQ (notified, changed) << idOf (entries[i]) << " pass " << pass;
        }
    }
    EXPECT_EQ (counter.gestures, 0);
    plugin->removeListener (&counter);

    // A value the rule fixes, already in place: nothing to tell the host.
    auto& ringMod = parameter ("ride_ring_mod_ringmod");
    // The ring mod is set before the listener is attached, so this write is not counted.
    ringMod = 0.0f;
    auto& noiseLevel = parameter ("ride_noise_level");
    HostCounter quiet;
    plugin->addListener (&quiet);
    // The noise level appears twice, once without and once with the calibration flag. Its rule
    // keeps the value already in place either way, so the host must never hear about it.
    const Parameter_Entry fixedEntries[] { { &noiseLevel, false }, { &noiseLevel, true }, { &ringMod, false } };
    quenz::gui::seed_randomiser (1);
    int ringModZero = 0;
    for (int pass = 0; pass < 40; ++pass)
    {
        // This reset does reach the listener, but the clear that follows discards it, so only the
        // randomiser's own notifications are counted.
        ringMod = 0.0f;
        quiet.changes.clear();
        quenz::gui::randomize_parameters (state(), fixedEntries, "test");
        EXPECT_FALSE (quiet.changes.contains (noiseLevel.getParameterIndex()));
        if (ringMod.get() == 0.0f)
        {
            ++ringModZero;
            EXPECT_FALSE (quiet.changes.contains (ringMod.getParameterIndex()));
        }
    }
    // At least one pass must leave the ring mod at 0, or the check that no notification follows
    // would never have run.
    EXPECT_GT (ringModZero, 0);
    plugin->removeListener (&quiet);
    resetAll();
}
