/*
 * Feeds small hand-made airway segments to chain_airways and checks the ordered points it returns.
 * The walk may start at either end of a route, so the tests first find out which way it went and
 * then derive the expected courses and restrictions from that. Points of different routes share
 * one flat result, which is why they are filtered by route identifier.
 */
#include "navdata/airway_chain.hpp"

#include <gtest/gtest.h>

namespace crewdesk::navdata {
namespace {

// Each entry in names puts the segment on another route. The defaults describe a two-way segment
// of level 1, between flight levels 50 and 180.
AirwaySegment create_segment(std::string a, LatLon pa, std::string b, LatLon pb,
                             std::vector<std::string> names, char direction = 'N', int level = 1) {
  AirwaySegment s;
  s.from = {std::move(a), {}, 11, pa};
  s.to = {std::move(b), {}, 11, pb};
  s.direction = direction;
  s.level = level;
  s.base_fl = 50;
  s.top_fl = 180;
  s.names = std::move(names);
  return s;
}

// Keeps the order of the points, so the result shows the walk along one route.
std::vector<std::string> fixes_of(const std::vector<StoredAirwayPoint>& points,
                                  const std::string& route) {
  std::vector<std::string> out;
  for (const auto& p : points) {
    if (p.route_identifier == route) out.push_back(p.waypoint_identifier);
  }
  return out;
}

TEST(AirwayChain, OrdersSegmentsGivenInAnyOrderAndDirection) {
  const LatLon a{0, 0}, b{0, 1}, c{0, 2}, d{0, 3};
  // The segments are out of order and some run backwards. AAA-BBB appears twice for A1 but must
  // not add a fix, so four fixes remain.
  const std::vector<AirwaySegment> segs = {
      create_segment("CCC", c, "BBB", b, {"A1"}), create_segment("AAA", a, "BBB", b, {"A1", "B2"}),
      create_segment("CCC", c, "DDD", d, {"A1"}),
      create_segment("BBB", b, "AAA", a, {"A1"}),  // the same segment listed the other way
  };
  const auto points = chain_airways(segs);
  const auto a1 = fixes_of(points, "A1");
  const bool forward = a1 == std::vector<std::string>{"AAA", "BBB", "CCC", "DDD"};
  const bool backward = a1 == std::vector<std::string>{"DDD", "CCC", "BBB", "AAA"};
  EXPECT_TRUE(forward || backward) << testing::PrintToString(a1);
  EXPECT_EQ(fixes_of(points, "B2").size(), 2u);

  std::vector<const StoredAirwayPoint*> route;
  for (const auto& p : points) {
    if (p.route_identifier == "A1") route.push_back(&p);
  }
  ASSERT_EQ(route.size(), 4u);
  const StoredAirwayPoint* first = route[0];
  const StoredAirwayPoint* second = route[1];
  // Sequence numbers go up in tens.
  EXPECT_EQ(first->seqno, 10);
  EXPECT_EQ(second->seqno, 20);
  // No leg leads into the first point, so it has only an outbound course.
  EXPECT_FALSE(first->inbound_course.has_value());
  ASSERT_TRUE(first->outbound_course.has_value());
  // Longitude grows from AAA to DDD along the equator, so the course is east when walked that way
  // and west otherwise.
  EXPECT_NEAR(*first->outbound_course, forward ? 90.0 : 270.0, 0.01);
  EXPECT_NEAR(*second->inbound_distance_nm, 60.04, 0.05);  // one degree of longitude at the equator
  // Flight levels become feet by a factor of 100: 50 gives 5000.
  EXPECT_EQ(first->minimum_altitude_ft, 5000);
  EXPECT_EQ(first->maximum_altitude_ft, 18000);
}

TEST(AirwayChain, KeepsOneWayRestrictionsRelativeToTheWalk) {
  const LatLon a{0, 0}, b{0, 1};
  const auto points = chain_airways({create_segment("AAA", a, "BBB", b, {"Q1"}, 'F', 2)});
  ASSERT_EQ(points.size(), 2u);
  const bool walked_forward = points[0].waypoint_identifier == "AAA";
  // F on the input means from AAA to BBB. If the walk starts at BBB, the same restriction has to
  // read B.
  EXPECT_EQ(points[0].direction_restriction, walked_forward ? "F" : "B");
  EXPECT_EQ(points[0].flightlevel, "H");
}

TEST(AirwayChain, SplitsRoutesThatDoNotJoinAndSkipsUnresolvedFixes) {
  AirwaySegment unresolved = create_segment("XXX", {5, 5}, "YYY", {5, 6}, {"R9"});
  // One end without a position drops the whole segment, so XXX is missing from the result as well
  // as YYY.
  unresolved.to.pos.reset();
  const auto points =
      chain_airways({create_segment("AAA", {0, 0}, "BBB", {0, 1}, {"R9"}),
                     create_segment("CCC", {10, 0}, "DDD", {10, 1}, {"R9"}), unresolved});
  ASSERT_EQ(points.size(), 4u);
  // The two R9 segments share no fix, so each becomes its own part: points 0 and 1, then 2 and 3.
  // Sequence numbers run on across the gap, which makes the last one 40 and not 20.
  EXPECT_EQ(points[0].part, 0);
  EXPECT_EQ(points[2].part, 1);
  EXPECT_EQ(points[3].seqno, 40);
  EXPECT_FALSE(points[2].inbound_course.has_value());
}

}  // namespace
}  // namespace crewdesk::navdata
