// A SAX handler that builds the ordered document, adding each member behind
// the others and merging repeated names once the object is complete.
#include "zvdump/planfile/OrderedJsonReader.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace zvdump {
namespace {

using Json = nlohmann::ordered_json;
using Members = std::vector<std::pair<const std::string, Json>>;

// A name given twice keeps its first place and takes the last value, as
// ordered_map's operator[] would have made it.
void MergeRepeatedNames(Json::object_t& object) {
  Members& members = object;
  if (members.size() < 2) return;
  std::unordered_map<std::string, std::size_t> first;
  first.reserve(members.size());
  bool repeated = false;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (!first.emplace(members[i].first, i).second) repeated = true;
  }
  if (!repeated) return;
  Members merged;
  merged.reserve(first.size());
  std::unordered_map<std::string, std::size_t> at;
  for (auto& [name, value] : members) {
    auto [it, added] = at.emplace(name, merged.size());
    if (added) {
      merged.emplace_back(name, std::move(value));
    } else {
      merged[it->second].second = std::move(value);
    }
  }
  members.clear();
  for (auto& [name, value] : merged) members.emplace_back(name, std::move(value));
}

class Builder {
 public:
  explicit Builder(Json& root) : m_root(root) {}

  bool null() { return Add(Json(nullptr)); }
  bool boolean(bool value) { return Add(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return Add(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Add(Json(value)); }
  bool number_float(Json::number_float_t value, const std::string&) { return Add(Json(value)); }
  bool string(std::string& value) { return Add(Json(std::move(value))); }
  bool binary(Json::binary_t& value) { return Add(Json(Json::binary_t(std::move(value)))); }
  bool start_object(std::size_t) {
    Open(Json::object());
    return true;
  }
  bool key(std::string& name) {
    auto& members = m_stack.back().members;
    members.emplace_back(std::move(name), Json());
    m_key = &members.back().second;
    return true;
  }
  bool end_object() {
    // Moved in once, in a vector of the final size: the object's own vector
    // would copy every member (its names are const) each time it grew.
    Frame& frame = m_stack.back();
    Members& members = frame.node->get_ref<Json::object_t&>();
    members.reserve(frame.members.size());
    for (auto& [name, value] : frame.members)
      members.emplace_back(std::move(name), std::move(value));
    MergeRepeatedNames(frame.node->get_ref<Json::object_t&>());
    m_stack.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    Open(Json::array());
    return true;
  }
  bool end_array() {
    m_stack.pop_back();
    return true;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw error;
  }

 private:
  // An open object or array; an object's members gather beside it until it
  // is complete.
  struct Frame {
    Json* node;
    std::vector<std::pair<std::string, Json>> members;
  };

  // Puts `value` where the next value goes: the root, behind the array's
  // elements, or under the object's last name. An open container stays where
  // it is put: members are only added to the innermost one.
  Json* Place(Json value) {
    if (m_stack.empty()) {
      m_root = std::move(value);
      return &m_root;
    }
    Json& parent = *m_stack.back().node;
    if (parent.is_array()) {
      auto& elements = parent.get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    *m_key = std::move(value);
    return m_key;
  }
  void Open(Json container) { m_stack.push_back(Frame{Place(std::move(container)), {}}); }
  bool Add(Json value) {
    Place(std::move(value));
    return true;
  }

  Json& m_root;
  std::vector<Frame> m_stack;
  Json* m_key = nullptr;
};

}  // namespace

Json ParseOrderedJson(const std::string& text) {
  Json root;
  Builder builder(root);
  Json::sax_parse(text, &builder);
  return root;
}

}  // namespace zvdump
