// A flight plan's route text read against the navigation data: the two airports, the
// departure and arrival procedures, airways expanded between their entry and exit fixes,
// fixes and navaids chosen by proximity, coordinates and speed and level groups.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "navdata/dataset.hpp"
#include "store/navdata_store.hpp"

namespace crewdesk::dispatch {

/// Route text longer than this (bytes) is refused before it is read.
inline constexpr std::size_t kMaxRouteBytes = 4096;
/// Routes with more tokens than this are refused before they are read.
inline constexpr std::size_t kMaxRouteTokens = 400;

/// Why a token makes the route invalid.
enum class RouteProblem {
  too_short,            ///< fewer than two tokens: no departure and destination
  departure_unknown,    ///< the first token is not an airport of the navigation data
  destination_unknown,  ///< the last token is not an airport of the navigation data
  unknown_token,        ///< neither a procedure, airway, fix, navaid, coordinate nor group
  procedure_part,       ///< a procedure that does not serve the runway or transition named
  airway_no_entry,      ///< an airway with no fix before it to join it at
  airway_not_at_fix,    ///< an airway that does not pass the fix before it
  airway_no_exit,       ///< an airway with no fix after it to leave it at
  exit_not_on_airway,   ///< the fix after an airway is not on it
  airway_one_way,       ///< an airway flown against its one-way direction
};

/// One reason the route is invalid, at the token that shows it.
struct RouteError {
  std::size_t position = 0;  ///< 1-based position of the token in the route
  std::string token;
  RouteProblem problem = RouteProblem::unknown_token;
  std::string related;  ///< the airway or fix the problem concerns, when another one
};

/// An airport's procedure catalogue (the procedure route's `runways` answer).
struct ProcedureCatalogue {
  nlohmann::json runways;
  bool generated = false;  ///< sample procedures, not published ones
};

/// Where the parser reads from.
struct RouteSources {
  store::NavdataStore& navdata;
  /// The procedures of an airport; nullopt when none can be had.
  std::function<std::optional<ProcedureCatalogue>(const navdata::StoredAirport&)> procedures;
};

/// The parse: `data` is the parsed route record (`is_valid` false when `errors` is not
/// empty), with every element that could be read.
// NOLINTNEXTLINE(bugprone-exception-escape): json's noexcept move throws only on a dead path
struct ParsedRoute {
  nlohmann::json data;
  std::vector<RouteError> errors;
};

/// Parses `text` (at most kMaxRouteBytes and kMaxRouteTokens; the caller checks) over
/// `sources`. Nothing is invented: a token that cannot be read is an error, not a guess.
ParsedRoute parse_route(std::string_view text, const RouteSources& sources);

}  // namespace crewdesk::dispatch
