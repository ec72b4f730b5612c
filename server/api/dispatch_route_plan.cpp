// "/dispatch/route/plan": candidate routes between two airports over the airway network.
#include <cmath>
#include <string>
#include <vector>

#include "api/groups.hpp"
#include "api/messages.hpp"
#include "api/navdata_records.hpp"
#include "api/validate.hpp"
#include "dispatch/airway_graph.hpp"
#include "dispatch/route_plan.hpp"

namespace crewdesk::api {
namespace {

using nlohmann::json;

/// Longest aircraft type designator kept (ICAO designators have 2 to 4 characters; names
/// such as "A320neo" a few more).
constexpr std::size_t kAircraftTypeChars = 16;

// To `decimals` places, dividing last so that the answer prints as written (1007.68, not
// 1007.6800000000001).
double rounded(double v, int decimals) {
  // For 1007.6849 and 2 decimals the scale is 100: 100768.49 rounds to 100768, and the division
  // gives 1007.68. Halves round away from zero.
  const double scale = std::pow(10.0, decimals);
  return std::round(v * scale) / scale;
}

// Returns the identifier stored with the airport, not the one asked for, which lets plan notice
// two names of one airport. An airport without a position is also a 404, since no route can start
// or end there; the tests ask whether a value is present, so a latitude of 0 passes.
dispatch::RouteAirport find_airport(Call& call, const std::string& ident) {
  const Lang lang = call.request.language();
  auto a = navdata_of(call).store.airport_by_ident(ident);
  if (!a) throw not_found(message(lang, Message::airport_not_found, ident));
  if (!a->lat || !a->lon)
    throw not_found(message(lang, Message::route_airport_without_position, ident));
  return {a->ident, {*a->lat, *a->lon}};
}

// level and level_name hold the same choice, one for the planner and one for the answer, so they
// must change together.
struct Constraints {
  int max_routes = dispatch::kDefaultRoutes;
  dispatch::RouteLevel level = dispatch::RouteLevel::automatic;
  std::string level_name = "AUTO";
};

// Absent or null constraints, and absent or null members, keep the defaults. A member that is
// present but wrong is refused, not ignored.
Constraints read_constraints(const json& body) {
  Constraints c;
  const auto it = body.find("constraints");
  if (it == body.end() || it->is_null()) return c;
  if (!it->is_object()) throw invalid_field("constraints", "must be an object");
  if (const auto m = it->find("max_routes"); m != it->end() && !m->is_null()) {
    // Clients may send whole numbers as floats: 3 and 3.0 both pass, 2.5 does not.
    const bool whole = m->is_number_integer() ||
                       (m->is_number_float() && std::floor(m->get<double>()) == m->get<double>());
    // The range is tested on the double, before the conversion to int, so a huge number is refused
    // instead of overflowing.
    const double n = m->is_number() ? m->get<double>() : 0;
    if (!whole || n < 1 || n > dispatch::kMaxRoutes)
      throw invalid_field("constraints.max_routes", "must be a whole number from 1 to " +
                                                        std::to_string(dispatch::kMaxRoutes));
    c.max_routes = static_cast<int>(n);
  }
  if (const auto l = it->find("level"); l != it->end() && !l->is_null()) {
    const std::string v = l->is_string() ? l->get<std::string>() : "";
    // The match is exact, so "high" in lower case is refused. AUTO needs no assignment because
    // automatic is already the default.
    if (v == "HIGH")
      c.level = dispatch::RouteLevel::high;
    else if (v == "LOW")
      c.level = dispatch::RouteLevel::low;
    else if (v != "AUTO")
      throw invalid_field("constraints.level", "must be HIGH, LOW or AUTO");
    c.level_name = v;
  }
  return c;
}

// The route must have at least one point, because front and back are read without a test. position
// counts from 0 and ids from 1, so the first candidate is "route-1".
json candidate_json(const dispatch::RouteCandidate& r, std::size_t position, double great_circle) {
  json coordinates = json::array();
  json waypoints = json::array();
  for (const auto& p : r.points) {
    // Longitude comes first, the order GeoJSON uses; swapping the two would mirror the line on a
    // map.
    coordinates.push_back({p.pos.lon, p.pos.lat});
    waypoints.push_back({{"ident", p.ident},
                         {"via", p.via.empty() ? json(nullptr) : json(p.via)},
                         {"lonx", p.pos.lon},
                         {"laty", p.pos.lat}});
  }
  const auto& first = r.points.front().pos;
  const auto& last = r.points.back().pos;
  // distance_ratio compares the route with the direct line: 550 nm over a great circle of 500 nm
  // gives 1.1. A great circle of 0 gives 1.0, which avoids a division by zero.
  return {{"id", "route-" + std::to_string(position + 1)},
          {"route_string", r.route_string},
          {"kind", r.direct ? "direct" : "airway"},
          {"level", r.level.empty() ? json(nullptr) : json(r.level)},
          {"total_distance_nm", rounded(r.distance_nm, 2)},
          {"distance_ratio", great_circle > 0 ? rounded(r.distance_nm / great_circle, 3) : 1.0},
          {"departure_lonx", first.lon},
          {"departure_laty", first.lat},
          {"destination_lonx", last.lon},
          {"destination_laty", last.lat},
          {"waypoints", std::move(waypoints)},
          {"coordinates", std::move(coordinates)}};
}

// The body is checked completely before the graph and the airports are touched, so a malformed
// request costs no lookup. The aircraft type is only repeated in the answer and does not reach the
// planner.
ApiResponse plan(Call& call) {
  const json& body = call.request.body();
  const std::string from =
      require_identifier(require_text(body, "departure_airport", 16), "departure_airport");
  const std::string to =
      require_identifier(require_text(body, "destination_airport", 16), "destination_airport");
  const auto aircraft = optional_text(body, "aircraft_type", kAircraftTypeChars);
  const Constraints constraints = read_constraints(body);
  const Lang lang = call.request.language();
  // Catches equal identifiers before any lookup. The second comparison, after both airports are
  // found, catches those that differ in the request but name one airport.
  if (from == to)
    throw ApiError(400, message(lang, Message::route_same_airports, from),
                   json{{"field", "destination_airport"}});
  auto* graphs = call.services.airway_graph;
  if (graphs == nullptr) throw ApiError(503, message(lang, Message::navdata_unavailable));
  const dispatch::RouteAirport departure = find_airport(call, from);
  const dispatch::RouteAirport destination = find_airport(call, to);
  // Two names of one airport (its identifier and its ICAO code).
  if (departure.ident == destination.ident)
    throw ApiError(400, message(lang, Message::route_same_airports, departure.ident),
                   json{{"field", "destination_airport"}});

  // The graph is fetched once and kept in a local, so all candidates in one answer come from the
  // same graph.
  const auto graph = graphs->current();
  const auto routes = dispatch::plan_routes(
      *graph, {departure, destination, constraints.max_routes, constraints.level});
  // One reference distance serves all candidates, which keeps their ratios comparable.
  const double great_circle = navdata::distance_nm(departure.pos, destination.pos);
  json list = json::array();
  for (std::size_t i = 0; i < routes.size(); ++i)
    list.push_back(candidate_json(routes[i], i, great_circle));
  // An empty list of candidates is still a success, with "routes" as an empty array.
  return ok({{"departure_airport", departure.ident},
             {"destination_airport", destination.ident},
             {"aircraft_type", aircraft ? json(*aircraft) : json(nullptr)},
             {"level", constraints.level_name},
             {"great_circle_nm", rounded(great_circle, 2)},
             {"distance_basis", "great_circle"},
             {"routes", std::move(list)}});
}

}  // namespace

void register_dispatch_route_plan_routes(ApiRoutes& routes) {
  routes.add(Verb::post, "/dispatch/route/plan", Access::user, plan);
}

}  // namespace crewdesk::api
