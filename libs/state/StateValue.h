#pragma once

#include <signals/Signals.h>

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cmath>
#include <concepts>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qlib::state
{
/**
 * A named value kept with the plug-in state that is not a parameter: a key, a default, the
 * current value and a change signal.
 *
 * serialize writes the value as one member of a JSON object, deserialize reads it back from
 * that member's JSON value and throws when the JSON does not fit: std::out_of_range for a
 * value of the right kind outside what the value holds (a number too large, say), any other
 * std::exception for JSON of the wrong type. The lists of values (NonParamState) only deal
 * with this interface.
 */
class StateValueBase
{
public:
    explicit StateValueBase (std::string_view valueKey)
        : key (valueKey)
    {
    }
    virtual ~StateValueBase() = default;

    StateValueBase (const StateValueBase&) = delete;
    StateValueBase& operator= (const StateValueBase&) = delete;

    /** Writes object[key]. May run on any thread (the host saves from any thread). */
    virtual void serialize (nlohmann::json& object) const = 0;

    /** Sets the value from its JSON; throws when the JSON is not acceptable. Message thread. */
    virtual void deserialize (const nlohmann::json& value) = 0;

    /** Back to the default (signals when that changes the value). Message thread. */
    virtual void reset() = 0;

    /** The key that names the value in the state document. */
    const std::string_view key;

    /** Emitted after the value changed. */
    signals::signal<void()> changeBroadcaster;
};

/**
 * How a value type is written to and read from JSON. Specialise it, or pass a converter of
 * one's own to StateValue, for other types or stricter reading rules. fromJson throws
 * std::out_of_range on JSON of the right type whose value is out of range, and another
 * std::exception (derived) on JSON of a type it does not accept.
 */
template <typename T>
struct JsonConverter;

namespace detail
{
    [[noreturn]] inline void rejectJson (std::string_view what, const nlohmann::json& json)
    {
        auto message = "expected " + std::string (what) + ", got " + std::string (json.type_name());
        if (json.is_primitive())
            message += " " + json.dump (-1, ' ', false, nlohmann::json::error_handler_t::replace).substr (0, 64);
        throw std::invalid_argument (message);
    }

    [[noreturn]] inline void rejectRange (std::string_view what, const nlohmann::json& json)
    {
        throw std::out_of_range ("expected " + std::string (what) + ", got "
                                 + json.dump (-1, ' ', false, nlohmann::json::error_handler_t::replace).substr (0, 64));
    }

    /** A JSON number as a double; true and false are not numbers here. */
    inline double requireNumber (const nlohmann::json& json)
    {
        if (! json.is_number())
            rejectJson ("a number", json);
        return json.get<double>();
    }
} // namespace detail

template <>
struct JsonConverter<bool>
{
    static nlohmann::json toJson (bool value) { return value; }
    static bool fromJson (const nlohmann::json& json)
    {
        if (! json.is_boolean())
            detail::rejectJson ("true or false", json);
        return json.get<bool>();
    }
};

template <std::floating_point T>
struct JsonConverter<T>
{
    static nlohmann::json toJson (T value) { return static_cast<double> (value); }
    static T fromJson (const nlohmann::json& json)
    {
        // Clamped first: a double beyond the type's range has no defined conversion.
        constexpr auto largest = static_cast<double> (std::numeric_limits<T>::max());
        const auto d = detail::requireNumber (json);
        return static_cast<T> (d > largest ? largest : (d < -largest ? -largest : d));
    }
};

/** Integers and enumerations: any number, a fraction truncated toward zero; it must fit the type. */
template <typename T>
    requires ((std::integral<T> && ! std::same_as<T, bool>) || std::is_enum_v<T>)
struct JsonConverter<T>
{
    using Integer = std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;

    static nlohmann::json toJson (T value) { return static_cast<Integer> (value); }
    static T fromJson (const nlohmann::json& json)
    {
        if (json.is_number_integer() && ! json.is_number_unsigned())
            return fromWhole (json.get<std::int64_t>(), json);
        if (json.is_number_unsigned())
        {
            const auto u = json.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t> (std::numeric_limits<std::int64_t>::max()))
                detail::rejectRange ("a number in range", json);
            return fromWhole (static_cast<std::int64_t> (u), json);
        }
        const auto d = std::trunc (detail::requireNumber (json));
        if (! (d >= -9.0e18 && d <= 9.0e18))
            detail::rejectRange ("a number in range", json);
        return fromWhole (static_cast<std::int64_t> (d), json);
    }

private:
    static T fromWhole (std::int64_t v, const nlohmann::json& json)
    {
        if (! std::in_range<Integer> (v))
            detail::rejectRange ("a number in range", json);
        return static_cast<T> (static_cast<Integer> (v));
    }
};

/** Any JSON value, stored as it is. */
template <>
struct JsonConverter<nlohmann::json>
{
    static nlohmann::json toJson (const nlohmann::json& value) { return value; }
    static nlohmann::json fromJson (const nlohmann::json& json) { return json; }
};

template <>
struct JsonConverter<std::string>
{
    static nlohmann::json toJson (const std::string& value) { return value; }
    static std::string fromJson (const nlohmann::json& json)
    {
        if (! json.is_string())
            detail::rejectJson ("a string", json);
        return json.get<std::string>();
    }
};

/** N strings: an array whose first N elements are strings; elements after them are ignored. */
template <std::size_t N>
struct JsonConverter<std::array<std::string, N>>
{
    static nlohmann::json toJson (const std::array<std::string, N>& value)
    {
        auto json = nlohmann::json::array();
        for (const auto& s : value)
            json.push_back (s);
        return json;
    }

    static std::array<std::string, N> fromJson (const nlohmann::json& json)
    {
        if (! json.is_array() || json.size() < N)
            detail::rejectJson ("an array of " + std::to_string (N) + " strings", json);
        std::array<std::string, N> result;
        for (std::size_t i = 0; i < N; ++i)
        {
            if (! json[i].is_string())
                detail::rejectJson ("a string at index " + std::to_string (i), json[i]);
            result[i] = json[i].template get<std::string>();
        }
        return result;
    }
};

/**
 * A value of type T with a key, a default and a change signal. Setting it to what it already
 * holds does not signal (JSON values are compared as JSON).
 *
 * The value is written on the message thread and may be read from any thread: the host saves
 * the state from whatever thread it likes, so every access goes through a small lock and a
 * reader never sees a half-written string or JSON tree. The audio thread must not use it;
 * values the audio thread reads are AtomicStateValues.
 */
template <typename T, typename Converter = JsonConverter<T>>
class StateValue : public StateValueBase
{
public:
    using element_type = T;

    StateValue (std::string_view valueKey, T defaultValueToUse)
        : StateValueBase (valueKey),
          defaultValue (std::move (defaultValueToUse)),
          currentValue (defaultValue)
    {
    }

    /** A copy of the current value. */
    [[nodiscard]] T get() const
    {
        const std::scoped_lock lock { mutex };
        return currentValue;
    }

    operator T() const { return get(); } // NOLINT(google-explicit-constructor)

    /** Stores the value; emits the change signal when it differs from the current one. */
    void set (T newValue)
    {
        {
            const std::scoped_lock lock { mutex };
            if (currentValue == newValue)
                return;
            currentValue = std::move (newValue);
        }
        changeBroadcaster();
    }

    StateValue& operator= (T newValue)
    {
        set (std::move (newValue));
        return *this;
    }

    void reset() override { set (defaultValue); }

    void serialize (nlohmann::json& object) const override
    {
        auto json = Converter::toJson (get());
        object[std::string { key }] = std::move (json);
    }

    void deserialize (const nlohmann::json& value) override { set (Converter::fromJson (value)); }

    const T defaultValue;

private:
    mutable std::mutex mutex;
    T currentValue;
};

/**
 * A StateValue held in an atomic, for values the audio thread reads: get() is a lock-free
 * load. Written on the message thread; set() signals when the value changes.
 */
template <typename T, typename Converter = JsonConverter<T>>
class AtomicStateValue : public StateValueBase
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "the audio thread reads this value");

    using element_type = T;

    AtomicStateValue (std::string_view valueKey, T defaultValueToUse)
        : StateValueBase (valueKey),
          defaultValue (defaultValueToUse),
          currentValue (defaultValueToUse)
    {
    }

    [[nodiscard]] T get() const noexcept { return currentValue.load(); }
    operator T() const noexcept { return get(); } // NOLINT(google-explicit-constructor)

    void set (T newValue)
    {
        if (currentValue.exchange (newValue) != newValue)
            changeBroadcaster();
    }

    AtomicStateValue& operator= (T newValue)
    {
        set (newValue);
        return *this;
    }

    void reset() override { set (defaultValue); }

    void serialize (nlohmann::json& object) const override { object[std::string { key }] = Converter::toJson (get()); }
    void deserialize (const nlohmann::json& value) override { set (Converter::fromJson (value)); }

    const T defaultValue;

private:
    std::atomic<T> currentValue;
};
} // namespace qlib::state
