// Reading JSON text into an ordered document in time linear in its length.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace zvdump {

// What nlohmann::ordered_json::parse(text) gives, with the same exceptions:
// members in their order, a name given twice holding the first one's place
// and the last one's value. The library's own parser looks each name up among
// those before it, which is quadratic in the members of an object.
nlohmann::ordered_json ParseOrderedJson(const std::string& text);

}  // namespace zvdump
