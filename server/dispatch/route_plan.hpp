// Candidate routes between two airports over the airway graph: the shortest by great-circle
// length, then alternatives that differ from it in substance, each joined to the airports by
// direct legs; a direct route when the airways offer none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dispatch/airway_graph.hpp"
#include "navdata/geo.hpp"

namespace crewdesk::dispatch {

/// Routes a plan answers when the request names no number.
inline constexpr int kDefaultRoutes = 3;
/// Routes a plan answers at most.
inline constexpr int kMaxRoutes = 5;
/// The nearest and farthest an airway fix joined to an airport by a direct leg may lie.
inline constexpr double kMinEndLegNm = 15;
inline constexpr double kMaxEndLegNm = 120;
/// ... and never farther than this part of the distance between the airports, so that a
/// short route does not start at a fix beside the destination.
inline constexpr double kMaxEndLegShare = 0.4;
/// Fixes tried at each end (the nearest of those towards the other airport).
inline constexpr std::size_t kEndFixes = 8;
/// Above this great-circle distance AUTO plans on high airways first.
inline constexpr double kAutoHighAboveNm = 250;
/// A candidate sharing more than this part of its length with an accepted one is rejected;
/// a leg is shared when it runs within kSharedCorridorNm of the accepted route.
inline constexpr double kMaxSharedShare = 0.8;
inline constexpr double kSharedCorridorNm = 10;
/// Airway routes longer than this many times the great-circle distance are not offered.
inline constexpr double kMaxDetourRatio = 2.0;
/// Searches the k-shortest enumeration may run before alternatives are sought by penalising
/// the accepted routes' segments instead (bounds a plan's time on dense networks).
inline constexpr int kMaxSpurSearches = 400;
/// The same bound as work: fixes settled by all the searches of the enumeration together
/// (a long intercontinental route's spur searches each cross much of the network).
inline constexpr std::size_t kMaxSettledFixes = 300'000;

/// The level asked for.
enum class RouteLevel { automatic, high, low };

/// An end of the route.
struct RouteAirport {
  std::string ident;
  navdata::LatLon pos;
};

/// What a plan is asked for.
struct RouteRequest {
  RouteAirport departure;
  RouteAirport destination;
  int max_routes = kDefaultRoutes;
  RouteLevel level = RouteLevel::automatic;
};

/// One point of a candidate, in flying order.
struct RoutePoint {
  std::string ident;
  std::string via;  ///< the airway that reaches it, "DCT" for a direct leg, empty at the start
  navdata::LatLon pos;
};

/// One candidate route.
struct RouteCandidate {
  std::string route_string;  ///< "ZSAM DCT XYZ A470 ABC DCT ZSSS"
  double distance_nm = 0;    ///< along the points, great circle per leg
  bool direct = false;       ///< no airway: one direct leg between the airports
  std::string level;         ///< "HIGH", "LOW", "ANY" (both), empty when direct
  std::vector<RoutePoint> points;
};

/// The candidates of `request` over `graph`, shortest first; never empty (the direct route
/// when no airway route joins the airports).
std::vector<RouteCandidate> plan_routes(const AirwayGraph& graph, const RouteRequest& request);

}  // namespace crewdesk::dispatch
