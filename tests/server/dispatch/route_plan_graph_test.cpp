// Route planning over small hand-made airway networks near the equator, where a degree of
// longitude is about 60 NM: the k shortest in order, one-way segments, levels, the rule that
// alternatives differ in substance, and the direct route when no airway joins the airports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/airway_graph.hpp"
#include "dispatch/route_plan.hpp"

namespace crewdesk::dispatch {
namespace {

struct Fix {
  const char* ident;
  double lat, lon;
};

// An airway through `fixes` in order; `level` "H" or "L"; `one_way` "F" when it may be
// flown only in the order given.
void add_airway(std::vector<navdata::StoredAirwayPoint>& out, const std::string& name,
                const std::vector<Fix>& fixes, const std::string& level,
                const std::string& one_way = "") {
  int seq = 0;
  for (std::size_t i = 0; i < fixes.size(); ++i) {
    navdata::StoredAirwayPoint p;
    p.route_identifier = name;
    p.seqno = seq += 10;
    p.waypoint_identifier = fixes[i].ident;
    p.lat = fixes[i].lat;
    p.lon = fixes[i].lon;
    p.flightlevel = level;
    if (!one_way.empty() && i + 1 < fixes.size()) p.direction_restriction = one_way;
    out.push_back(p);
  }
}

constexpr Fix kA{"AAAAA", 0, 1};  // 60 NM out of the departure, towards the destination
constexpr Fix kZ{"ZZZZZ", 0, 9};  // 60 NM before the destination

RouteRequest request(RouteLevel level = RouteLevel::automatic, int max_routes = 3) {
  return RouteRequest{{"DEPT", {0, 0}}, {"ARRV", {0, 10}}, max_routes, level};
}

std::vector<std::string> texts(const std::vector<RouteCandidate>& routes) {
  std::vector<std::string> out;
  out.reserve(routes.size());
  for (const auto& r : routes) out.push_back(r.route_string);
  return out;
}

// Three high airways of rising length, a shorter one that is one-way the other way, and a
// still shorter low one.
std::shared_ptr<const AirwayGraph> three_ways() {
  std::vector<navdata::StoredAirwayPoint> points;
  add_airway(points, "H1", {kA, {"MIDA", 0.5, 5}, kZ}, "H");
  add_airway(points, "H2", {kA, {"MIDB", -1, 5}, kZ}, "H");
  add_airway(points, "H3", {kA, {"MIDC", 1.5, 5}, kZ}, "H");
  add_airway(points, "H4", {kZ, {"MIDD", 0.1, 5}, kA}, "H", "F");
  add_airway(points, "L1", {kA, {"MIDE", 0.2, 5}, kZ}, "L");
  return AirwayGraph::build(points, 1);
}

TEST(RoutePlan, TheShortestComeInOrderWithinTheLevelAndOneWayAirwaysAreObeyed) {
  const auto graph = three_ways();
  struct Case {
    RouteLevel level;
    int max_routes;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {RouteLevel::automatic,
       3,
       {"DEPT DCT AAAAA H1 ZZZZZ DCT ARRV", "DEPT DCT AAAAA H2 ZZZZZ DCT ARRV",
        "DEPT DCT AAAAA H3 ZZZZZ DCT ARRV"}},
      {RouteLevel::high,
       2,
       {"DEPT DCT AAAAA H1 ZZZZZ DCT ARRV", "DEPT DCT AAAAA H2 ZZZZZ DCT ARRV"}},
      {RouteLevel::low, 3, {"DEPT DCT AAAAA L1 ZZZZZ DCT ARRV"}},
  };
  for (const Case& c : cases) {
    const auto routes = plan_routes(*graph, request(c.level, c.max_routes));
    EXPECT_EQ(texts(routes), c.expected) << static_cast<int>(c.level);
  }

  const auto routes = plan_routes(*graph, request(RouteLevel::high, 1));
  ASSERT_EQ(routes.size(), 1u);
  const RouteCandidate& best = routes[0];
  EXPECT_FALSE(best.direct);
  EXPECT_EQ(best.level, "HIGH");
  ASSERT_EQ(best.points.size(), 5u);
  const std::vector<std::string> idents = {"DEPT", "AAAAA", "MIDA", "ZZZZZ", "ARRV"};
  const std::vector<std::string> vias = {"", "DCT", "H1", "H1", "DCT"};
  double along = 0;
  for (std::size_t i = 0; i < best.points.size(); ++i) {
    EXPECT_EQ(best.points[i].ident, idents[i]);
    EXPECT_EQ(best.points[i].via, vias[i]);
    if (i > 0) along += navdata::distance_nm(best.points[i - 1].pos, best.points[i].pos);
  }
  EXPECT_NEAR(best.distance_nm, along, 1e-6);
  EXPECT_GT(best.distance_nm, navdata::distance_nm({0, 0}, {0, 10}));
}

TEST(RoutePlan, OneWayAirwayIsFlownInItsOwnDirection) {
  std::vector<navdata::StoredAirwayPoint> points;
  add_airway(points, "H4", {kZ, {"MIDD", 0.1, 5}, kA}, "H", "F");
  const auto graph = AirwayGraph::build(points, 1);
  RouteRequest back = request(RouteLevel::high);
  std::swap(back.departure, back.destination);
  EXPECT_EQ(texts(plan_routes(*graph, back)),
            std::vector<std::string>{"ARRV DCT ZZZZZ H4 AAAAA DCT DEPT"});
  const auto against = plan_routes(*graph, request(RouteLevel::high));
  ASSERT_EQ(against.size(), 1u);
  EXPECT_TRUE(against[0].direct);
}

TEST(RoutePlan, AlternativesSharingMostOfTheirLengthAreLeftOut) {
  // J2 leaves J1 for a short detour, so it runs along J1 for ~90 % of its length; J3 is a
  // way of its own, longer than both.
  std::vector<navdata::StoredAirwayPoint> points;
  const Fix b{"BBBBB", 0, 4.5}, c{"CCCCC", 0, 5.5};
  add_airway(points, "J1", {kA, b, c, kZ}, "H");
  add_airway(points, "J2", {b, {"DDDDD", 0.2, 5}, c}, "H");
  add_airway(points, "J3", {kA, {"FFFFF", 1.5, 5}, kZ}, "H");
  const auto graph = AirwayGraph::build(points, 1);
  EXPECT_EQ(texts(plan_routes(*graph, request(RouteLevel::high, 3))),
            (std::vector<std::string>{"DEPT DCT AAAAA J1 ZZZZZ DCT ARRV",
                                      "DEPT DCT AAAAA J3 ZZZZZ DCT ARRV"}));
}

TEST(RoutePlan, WithoutAnAirwayBetweenTheAirportsTheRouteIsDirect) {
  std::vector<navdata::StoredAirwayPoint> points;
  // Near each airport, but not joined to each other.
  add_airway(points, "H1", {kA, {"NORTH", 1.5, 1}}, "H");
  add_airway(points, "H2", {kZ, {"SOUTH", -1.5, 9}}, "H");
  const auto graph = AirwayGraph::build(points, 1);
  for (const auto& g : {graph, AirwayGraph::build({}, 2)}) {
    const auto routes = plan_routes(*g, request());
    ASSERT_EQ(routes.size(), 1u);
    EXPECT_TRUE(routes[0].direct);
    EXPECT_EQ(routes[0].route_string, "DEPT DCT ARRV");
    EXPECT_EQ(routes[0].level, "");
    EXPECT_NEAR(routes[0].distance_nm, navdata::distance_nm({0, 0}, {0, 10}), 1e-9);
    EXPECT_EQ(routes[0].points.size(), 2u);
  }
}

}  // namespace
}  // namespace crewdesk::dispatch
