// How well a record matches a text query. Queries and keys are compared trimmed and
// upper-cased; lower ranks come first.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace crewdesk::search {

/// Match tiers of an airport, best first.
enum class AirportTier {
  exact = 0,            ///< an identifier (sub-rank 0) or the IATA or three-letter code (1)
                        ///< equals the query: "SFO" finds KSFO before the heliport SFO1
  prefix_ident = 1,     ///< an identifier starts with the query (shorter identifiers first)
  substring_ident = 2,  ///< an identifier contains the query (earlier first)
  code = 3,             ///< a code starts with (1) or contains (2 + position) the query
  name = 4,             ///< the name contains the query (earlier first)
  city = 5,             ///< the city contains the query (earlier first)
  keyword = 6,          ///< a keyword (another name, often in the local language) contains it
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
  std::vector<std::string> keywords;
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

/// The keywords of a comma-separated list, each normalised, without empty ones.
std::vector<std::string> keyword_keys(std::string_view keywords);

/// True when `text` (UTF-8) holds a Han, Hiragana, Katakana or Hangul character.
bool has_cjk(std::string_view text);

/// Trims and upper-cases ASCII letters (other bytes are kept as they are).
std::string normalize(std::string_view s);

}  // namespace crewdesk::search
