// How well a record matches a text query. Queries and keys are compared trimmed and
// upper-cased; lower ranks come first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crewdesk::search {

/// Match tiers of an airport, best first.
enum class AirportTier {
  exact_ident = 0,      ///< the airport identifier or ICAO code equals the query
  exact_code = 1,       ///< the IATA or three-letter code equals the query
  prefix_ident = 2,     ///< an identifier starts with the query (shorter identifiers first)
  prefix_code = 3,      ///< a code starts with the query
  substring_ident = 4,  ///< an identifier contains the query
  name_prefix = 5,      ///< the name starts with the query
  name_word = 6,        ///< a word of the name starts with the query
  name_substring = 7,   ///< the name contains the query
  city = 8,             ///< the city contains the query
};

/// A rank: tier, then a sub-rank inside the tier (length or position), then the key.
struct Rank {
  int tier = 0;
  int sub = 0;
  bool operator<(const Rank& o) const { return tier != o.tier ? tier < o.tier : sub < o.sub; }
  bool operator==(const Rank&) const = default;
};

/// The normalised texts an airport is matched on.
struct AirportKeys {
  std::string ident;  ///< airport_identifier
  std::string icao_code;
  std::string iata;
  std::string code3;  ///< three-letter identifier
  std::string name;
  std::string city;
};

/// The airport's rank for `q` (normalised), or nothing when it does not match.
std::optional<Rank> rank_airport(const AirportKeys& keys, std::string_view q);

/// Match tiers of a navaid, waypoint or airway, best first.
enum class PointTier {
  exact_ident = 0,
  prefix_ident = 1,
  name_prefix = 2,
  name_word = 3,
  name_substring = 4
};

/// The rank of a record with an identifier and an optional name, or nothing.
std::optional<Rank> rank_point(std::string_view ident, std::string_view name, std::string_view q);

/// Trims and upper-cases ASCII letters (other bytes are kept as they are).
std::string normalize(std::string_view s);

}  // namespace crewdesk::search
