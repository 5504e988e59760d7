#include "JsonParsing.h"

#include <stdexcept>
#include <string>

namespace qlib::state
{
nlohmann::json parseJson (std::string_view text)
{
    const auto limitDepth = [] (int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
        // depth counts the arrays and objects already open around the one starting here.
        if ((event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start)
            && depth >= maxJsonNestingDepth)
            throw std::runtime_error ("JSON nested deeper than " + std::to_string (maxJsonNestingDepth) + " levels");
        return true;
    };
    return nlohmann::json::parse (text.begin(), text.end(), limitDepth, true, false);
}
} // namespace qlib::state
