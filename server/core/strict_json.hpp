// JSON text parsed strictly: an object that names one member twice is refused, since a parser
// keeping one of the two values (nlohmann keeps the last) could read a different request than
// another component checking the same text.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace crewdesk {

/// The outcome of a strict parse.
struct StrictJson {
  /// The document; discarded when the text was refused.
  nlohmann::json value = nlohmann::json(nlohmann::json::value_t::discarded);
  /// Set when some object names this member more than once (the first such name).
  std::optional<std::string> duplicate_member;

  /// True when the text was valid JSON without duplicate members.
  bool ok() const { return !value.is_discarded() && !duplicate_member; }
};

/// Parses `text`, refusing malformed JSON and objects with a repeated member name.
StrictJson parse_strict_json(std::string_view text);

}  // namespace crewdesk
