#pragma once

#include <core/ChainedArenaAllocator.h>
#include <params/FloatParameter.h>

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace quenz::state
{
class State;
} // namespace quenz::state

namespace quenz::dsp
{
class DrumVoice;
} // namespace quenz::dsp

namespace quenz::gui
{
/**
 * One parameter to randomise. Calibration entries return to their default half of the time
 * instead of taking a drawn value. A null parameter is allowed and skipped: a voice without an
 * effect chain keeps the places of the chain's four amounts.
 */
struct Parameter_Entry
{
    qlib::params::FloatParameter* parameter = nullptr;
    bool calibration = false;
};

/**
 * A list of entries in memory the caller owns (scratch memory of a handler). It never grows: an
 * entry past the storage's end is refused and logged, since the lists' sizes are fixed by their
 * callers rather than by the parameter set.
 */
struct Parameter_List
{
    /** Room for one voice, calibration included. */
    static constexpr std::size_t voice_capacity = 64;
    /** Room for all eighteen voices and the master section's calibration parameters. */
    static constexpr std::size_t all_voices_capacity = 900;

    explicit Parameter_List (std::span<Parameter_Entry> storageToUse) noexcept
        : storage (storageToUse)
    {
    }

    /** Appends an entry; false (and a log line) when the storage is full. */
    bool append (qlib::params::FloatParameter* parameter, bool calibration);

    [[nodiscard]] std::span<const Parameter_Entry> entries() const noexcept { return storage.first (count); }
    [[nodiscard]] std::size_t size() const noexcept { return count; }
    [[nodiscard]] std::size_t capacity() const noexcept { return storage.size(); }

private:
    std::span<Parameter_Entry> storage;
    std::size_t count = 0;
};

/**
 * A parameter list in scratch memory taken from an arena, which is rewound when the list goes:
 * the randomise handlers' lists, taken and handed back within one click.
 */
class Scratch_Parameter_List
{
public:
    Scratch_Parameter_List (qlib::core::ChainedArenaAllocator& arena, std::size_t capacity)
        : frame (arena),
          list (take_storage (arena, capacity))
    {
    }

private:
    static std::span<Parameter_Entry> take_storage (qlib::core::ChainedArenaAllocator& arena, std::size_t capacity)
    {
        auto* storage = arena.allocate<Parameter_Entry> (capacity, alignof (Parameter_Entry));
        std::uninitialized_default_construct_n (storage, capacity);
        return { storage, capacity };
    }

    const qlib::core::ChainedArenaAllocator::Frame frame;

public:
    Parameter_List list;
};

/**
 * Appends a voice's parameters to list, in this order:
 *   1. with synth: the voice's five main parameters;
 *   2. with effects: the four amounts of its effect chain (four null entries without a chain),
 *      then its reverb send level;
 *   3. with calibration and synth: every parameter of the voice's calibration sections;
 *   4. with calibration and effects: every parameter of its chain's sections.
 * Entries of steps 3 and 4 are flagged as calibration.
 */
void collect_voice_parameters (Parameter_List& list, const dsp::DrumVoice& voice, bool synth, bool effects, bool calibration);

/**
 * Logs message, then gives every entry in order a new value: a calibration entry returns to its
 * default on a coin toss; otherwise the first rule of the table that matches the parameter's
 * identifier decides (a plain uniform draw over the whole range when none does). A drawn value
 * approximately equal to the current one is not stored, so it notifies nobody; every other
 * change notifies the host at once, with no gesture around it. Message thread.
 *
 * state supplies the current "kick_a_drive0", which bounds "kick_a_drive1".
 */
void randomize_parameters (state::State& state, std::span<const Parameter_Entry> list, std::string_view message);

/** The calling thread's generator for randomize_parameters, seeded randomly on first use. */
[[nodiscard]] juce::Random& randomiser_random() noexcept;

/** Reseeds the calling thread's generator, for repeatable randomisations. */
void seed_randomiser (std::int64_t seed) noexcept;

//==============================================================================
// The rule table. A rule picks one of two outcomes, then acts on a copy of the parameter's range;
// the parameter's own range never changes.

/** How a rule chooses between its two outcomes. */
enum class Rule_Choice : std::uint8_t
{
    always, // the first outcome
    below, // the first when a draw r is below the rule's threshold
    coin, // the first when nextBool() is true
};

/** What an outcome does. */
enum class Rule_Action : std::uint8_t
{
    uniform, // a uniform draw over the (edited) range copy
    to_default, // back to the parameter's default
    fixed, // the outcome's value
    shaped, // a draw r, raised to the outcome's value as a power, mapped through the (edited) range copy
    near_default, // within 0.05 either side of the normalised default
    below_drive0, // a uniform draw up to min (4, "kick_a_drive0" + 1)
};

/** One outcome: an edit of the range copy (start and end in the parameter's units), then an action. */
struct Rule_Outcome
{
    Rule_Action action = Rule_Action::uniform;
    std::optional<float> start {};
    std::optional<float> end {};
    float value = 0.0f; // the fixed value, or the power of a shaped draw
};

struct Randomiser_Rule
{
    std::string_view key;
    bool contains = false; // matches any identifier holding key; else only key itself
    Rule_Choice choice = Rule_Choice::always;
    float threshold = 0.0f; // for Rule_Choice::below
    Rule_Outcome first {};
    Rule_Outcome second {};
};

/** The first rule that matches an identifier, or null: a plain uniform draw over the whole range. */
[[nodiscard]] const Randomiser_Rule* find_randomiser_rule (std::string_view identifier) noexcept;

/** Every rule, in matching order. */
[[nodiscard]] std::span<const Randomiser_Rule> randomiser_rules() noexcept;
} // namespace quenz::gui
