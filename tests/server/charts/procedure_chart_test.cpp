#include "charts/procedure_chart.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>

#include "charts/airport_diagram.hpp"
#include "png_pixels.hpp"

namespace crewdesk::charts {
namespace {

using nlohmann::json;
using test_support::decode_png;
using test_support::pixel;
using test_support::Rgb;
using test_support::Surface;

constexpr int kWidth = 1654, kHeight = 2339;

navdata::StoredRunway create_end(const char* ident, const char* opposite, double lat, double lon) {
  navdata::StoredRunway r;
  r.ident = ident;
  r.opposite_ident = opposite;
  r.lat = lat;
  r.lon = lon;
  r.width_ft = 150;
  r.declination = -5;
  return r;
}

json create_leg(const char* route, const char* ident, double lat, double lon, const char* path,
                const char* description) {
  json leg = {{"route_type", route},      {"waypoint_identifier", ident},
              {"waypoint_latitude", lat}, {"waypoint_longitude", lon},
              {"path_termination", path}, {"waypoint_description_code", description}};
  return leg;
}

// An approach to runway 36 from the south: ALPHA, the final approach fix BRAVO, the threshold
// as missed-approach point, then the missed approach straight on to CHARL and a hold there.
// One approach transition from ALPHA and the final on its own.
ProcedureChartInput create_approach() {
  ProcedureChartInput in;
  in.airport.ident = in.airport.icao_code = "ZZCH";
  in.airport.name = "Test Field";
  in.airport.lat = 30.0;
  in.airport.lon = 120.0;
  in.airport.elevation_ft = 12;
  in.runways = {create_end("RW18", "RW36", 30.012, 120.0),
                create_end("RW36", "RW18", 29.988, 120.0)};
  in.kind = "APP";
  in.procedure_identifier = "R36";
  json final_legs = json::array();
  json faf = create_leg("R", "BRAVO", 29.90, 120.0, "IF", "E  F");
  faf["altitude_description"] = "@";
  faf["altitude1"] = 1600;
  final_legs.push_back(faf);
  json map = create_leg("R", "RW36", 29.988, 120.0, "TF", "GY M");
  map["altitude1"] = 62;
  final_legs.push_back(map);
  json climb = create_leg("R", "CHARL", 30.15, 120.0, "TF", "E M ");
  climb["altitude_description"] = "+";
  climb["altitude1"] = 3000;
  final_legs.push_back(climb);
  json hold = create_leg("R", "CHARL", 30.15, 120.0, "HM", "E  H");
  hold["turn_direction"] = "R";
  hold["magnetic_course"] = 185;
  hold["route_distance_holding_distance_time"] = 1;
  hold["distance_time"] = "T";
  final_legs.push_back(hold);
  json with_alpha = json::array({create_leg("A", "ALPHA", 29.75, 120.0, "IF", "E  A")});
  with_alpha[0]["transition_identifier"] = "ALPHA";
  json to_bravo = create_leg("A", "BRAVO", 29.90, 120.0, "TF", "E  F");
  to_bravo["transition_identifier"] = "ALPHA";
  with_alpha.push_back(to_bravo);
  for (std::size_t i = 1; i < final_legs.size(); ++i) with_alpha.push_back(final_legs[i]);
  ProcedureChartRunway use;
  use.runway_key = "RW36";
  use.runway_entry = {
      {"runway_identifier", "RW36"},
      {"runway_metadata", {{"threshold_elevation", 12}, {"magnetic_declination", -5}}},
      {"threshold_coordinate", {{"lat", 29.988}, {"lon", 120.0}}}};
  use.procedure = {{"procedure_identifier", "R36"},
                   {"transitions",
                    {{{"transition_identifier", "ALPHA"}, {"compiled_legs", with_alpha}},
                     {{"transition_identifier", ""}, {"compiled_legs", final_legs}}}}};
  in.uses.push_back(use);
  in.navaids.push_back({"ZZV", "Zeta", "VOR-DME", "113.70", 29.95, 120.05});
  in.source_line = "Test procedures";
  in.dataset.source = "X-Plane navigation data files";
  in.dataset.cycle = "1310";
  return in;
}

bool dark(const Rgb& p) {
  return p.r < 110 && p.g < 110 && p.b < 110;
}

TEST(ProcedureChart, DrawsAPngOfTheAskedSizeAndAOnePagePdf) {
  const ProcedureChartInput in = create_approach();
  for (const auto& [w, h] : {std::pair{kWidth, kHeight}, std::pair{800, 600}}) {
    const Surface s = decode_png(render_procedure_chart_png(in, w, h));
    ASSERT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(s.get()), w);
    EXPECT_EQ(cairo_image_surface_get_height(s.get()), h);
  }
  const std::string pdf = render_procedure_chart_pdf(in);
  ASSERT_TRUE(pdf.starts_with("%PDF-"));
  const std::regex page(R"(/Type\s*/Page\b(?!s))");
  EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), {}), 1);
}

// The fix symbols' own colour centres where the published mapping puts each fix.
TEST(ProcedureChart, FixesAreDrawnWhereTheMappingPutsThem) {
  const ProcedureChartInput in = create_approach();
  const Surface s = decode_png(render_procedure_chart_png(in, kWidth, kHeight));
  ASSERT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
  const Georeference geo = procedure_chart_georeference(in, kWidth, kHeight);
  for (const auto& [name, lat] : {std::pair{"ALPHA", 29.75}, std::pair{"CHARL", 30.15}}) {
    SCOPED_TRACE(name);
    const PagePoint at = geo.to_page(lat, 120.0);
    double sx = 0, sy = 0;
    int n = 0;
    for (int dy = -10; dy <= 10; ++dy)
      for (int dx = -10; dx <= 10; ++dx) {
        const int x = static_cast<int>(std::lround(at.x)) + dx;
        const int y = static_cast<int>(std::lround(at.y)) + dy;
        const Rgb p = pixel(s.get(), x, y);
        // The fix colour, 0/92/143.
        if (p.r < 40 && std::abs(p.g - 92) < 30 && std::abs(p.b - 143) < 30) sx += x, sy += y, ++n;
      }
    ASSERT_GT(n, 10);
    EXPECT_LE(std::hypot(sx / n - at.x, sy / n - at.y), 2.0);
  }
}

// Along the final (BRAVO to the threshold) every sample is ink; along the missed approach
// (beyond the runway's far end to CHARL) the dashes leave gaps.
TEST(ProcedureChart, TheMissedApproachIsDashedAndTheFinalSolid) {
  const ProcedureChartInput in = create_approach();
  const Surface s = decode_png(render_procedure_chart_png(in, kWidth, kHeight));
  ASSERT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
  const Georeference geo = procedure_chart_georeference(in, kWidth, kHeight);
  const auto samples = [&](double from_lat, double to_lat) {
    int inked = 0, total = 0;
    const double y0 = geo.to_page(from_lat, 120.0).y, y1 = geo.to_page(to_lat, 120.0).y;
    const int x = static_cast<int>(std::lround(geo.to_page(30.0, 120.0).x));
    for (int y = static_cast<int>(std::min(y0, y1)); y <= static_cast<int>(std::max(y0, y1)); ++y)
      ++total, inked += dark(pixel(s.get(), x, y)) ? 1 : 0;
    return std::pair{inked, total};
  };
  const auto [final_inked, final_total] = samples(29.91, 29.98);
  EXPECT_EQ(final_inked, final_total);
  const auto [missed_inked, missed_total] = samples(30.03, 30.14);
  EXPECT_GT(missed_inked, missed_total / 4);
  EXPECT_LT(missed_inked, missed_total * 9 / 10);
}

TEST(ProcedureChart, NothingPositionedToDrawIsAClearError) {
  ProcedureChartInput none = create_approach();
  none.uses.clear();
  ProcedureChartInput unpositioned = create_approach();
  json legs = json::array();
  for (const char* ident : {"ALPHA", "BRAVO"})
    legs.push_back(
        {{"route_type", "R"}, {"waypoint_identifier", ident}, {"path_termination", "TF"}});
  unpositioned.uses[0].procedure["transitions"] =
      json::array({{{"transition_identifier", ""}, {"compiled_legs", legs}}});
  for (const auto* in : {&none, &unpositioned}) {
    EXPECT_THROW(procedure_chart_georeference(*in, kWidth, kHeight), std::invalid_argument);
    EXPECT_THROW(render_procedure_chart_png(*in, kWidth, kHeight), std::invalid_argument);
    EXPECT_THROW(render_procedure_chart_pdf(*in), std::invalid_argument);
  }
  EXPECT_THROW(render_procedure_chart_png(create_approach(), kMinPngSide - 1, kHeight),
               std::invalid_argument);
}

// Fields of the wrong type are left out, not trusted: the chart is still drawn.
TEST(ProcedureChart, OddLegFieldsDoNotStopTheChart) {
  ProcedureChartInput in = create_approach();
  json& legs = in.uses[0].procedure["transitions"][0]["compiled_legs"];
  legs[0]["generated_waypoint"] = "yes";
  legs[1]["altitude1"] = "high";
  legs[1]["speed_limit"] = json::array();
  legs.push_back("not a leg");
  in.uses[0].runway_entry["runway_metadata"] = 5;
  const Surface s = decode_png(render_procedure_chart_png(in, kWidth, kHeight));
  EXPECT_EQ(cairo_surface_status(s.get()), CAIRO_STATUS_SUCCESS);
}

// Draws the fixture for a person to look at:
//   charts_tests --gtest_also_run_disabled_tests --gtest_filter='*LookAtProcedures*'
TEST(ProcedureChart, DISABLED_LookAtProcedures) {
  const std::filesystem::path out = std::filesystem::path(::testing::TempDir()) / "charts_look";
  std::filesystem::create_directories(out);
  ProcedureChartInput in = create_approach();
  std::ofstream(out / "procedure_fixture.png", std::ios::binary)
      << render_procedure_chart_png(in, kWidth, kHeight);
  in.generated = true;
  in.msa_ft = 3400;
  std::ofstream(out / "procedure_fixture_sample.png", std::ios::binary)
      << render_procedure_chart_png(in, kWidth, kHeight);
  std::cout << "wrote " << out.string() << "/procedure_fixture*.png\n";
}

}  // namespace
}  // namespace crewdesk::charts
