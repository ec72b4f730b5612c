// Request-target helpers: splitting path and query, percent-decoding, path segments.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::http {

/// Query parameters; a repeated name keeps every value in order.
using QueryParams = std::multimap<std::string, std::string, std::less<>>;

/// A request target split into its decoded parts.
struct Target {
  std::string raw_path;               // as sent, still percent-encoded
  std::vector<std::string> segments;  // decoded, empty segments dropped
  QueryParams query;
};

/// Decodes %XX escapes (and "+" as a space when `plus_is_space`); nullopt on a bad escape
/// or a decoded NUL byte.
std::optional<std::string> percent_decode(std::string_view text, bool plus_is_space = false);

/// Parses "a=1&b=2" (form or query encoding); nullopt on a bad escape.
std::optional<QueryParams> parse_query(std::string_view text);

/// Splits an origin-form target ("/a/b?x=1"); nullopt when it is not origin-form or holds a
/// bad escape.
std::optional<Target> parse_target(std::string_view target);

/// The first value of `name`, or nullopt.
std::optional<std::string_view> first_value(const QueryParams& q, std::string_view name);

}  // namespace crewdesk::http
