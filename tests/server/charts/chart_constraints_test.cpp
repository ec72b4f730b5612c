#include "charts/chart_constraints.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace crewdesk::charts {
namespace {

using nlohmann::json;

TEST(ChartConstraints, PrintTheChartConventionForEveryKindOfConstraint) {
  const struct {
    const char* name;
    json leg;
    std::optional<double> transition_altitude;
    std::vector<ConstraintLine> lines;
  } cases[] = {
      {"at", {{"altitude_description", "@"}, {"altitude1", 3000}}, {}, {{"3000", false, false}}},
      {"at, no description", {{"altitude1", 2200}}, {}, {{"2200", false, false}}},
      {"at or above",
       {{"altitude_description", "+"}, {"altitude1", 5000}},
       {},
       {{"5000", false, true}}},
      {"at or below",
       {{"altitude_description", "-"}, {"altitude1", 9000}},
       {},
       {{"9000", true, false}}},
      {"between, upper first",
       {{"altitude_description", "B"}, {"altitude1", 9000}, {"altitude2", 5000}},
       {},
       {{"9000", true, false}, {"5000", false, true}}},
      {"at or above the second altitude",
       {{"altitude_description", "C"}, {"altitude1", 0}, {"altitude2", 4000}},
       {},
       {{"4000", false, true}}},
      {"level above the transition altitude",
       {{"altitude_description", "+"}, {"altitude1", 12000}},
       9800,
       {{"FL120", false, true}}},
      {"altitude at the transition altitude",
       {{"altitude1", 9800}},
       9800,
       {{"9800", false, false}}},
      {"speed limit",
       {{"speed_limit", 210}, {"speed_limit_description", "-"}},
       {},
       {{"MAX 210K", false, false}}},
      {"altitude and speed",
       {{"altitude1", 4000}, {"speed_limit", 250}},
       {},
       {{"4000", false, false}, {"250K", false, false}}},
      {"nothing set", json::object(), {}, {}},
      {"wrong types", {{"altitude1", "high"}, {"speed_limit", json::array()}}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(constraint_lines(c.leg, c.transition_altitude), c.lines);
  }
}

}  // namespace
}  // namespace crewdesk::charts
