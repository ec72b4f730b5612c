/*
 * Runs nlohmann's parser with a callback that tracks member names per open object, so one repeated
 * name turns the whole result into a discarded value.
 */
#include "core/strict_json.hpp"

#include <set>
#include <vector>

namespace crewdesk {

StrictJson parse_strict_json(std::string_view text) {
  using nlohmann::json;
  StrictJson out;
  // The member names seen so far in each object still open, innermost last.
  std::vector<std::set<std::string, std::less<>>> open_objects;
  auto check = [&](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        open_objects.emplace_back();
        break;
      case json::parse_event_t::object_end:
        if (!open_objects.empty()) open_objects.pop_back();
        break;
      case json::parse_event_t::key: {
        const auto& name = parsed.get_ref<const std::string&>();
        // Only the innermost object's names count: {"a":{"a":1}} passes, {"a":1,"a":2} does not.
        // Later repeats leave the first reported name in place.
        if (!open_objects.empty() && !open_objects.back().insert(name).second &&
            !out.duplicate_member)
          out.duplicate_member = name;
        break;
      }
      case json::parse_event_t::array_start:
      case json::parse_event_t::array_end:
      case json::parse_event_t::value:
        break;
    }
    return true;
  };
  // With exceptions off, malformed text yields a discarded value instead of a throw.
  out.value = json::parse(text, check, false);
  if (out.duplicate_member) out.value = json(json::value_t::discarded);
  return out;
}

}  // namespace crewdesk
