// Vector tiles: the MVT encoding decoded independently, generalisation limits, clipping at
// tile edges, zoom ranges, tile addresses, the feature properties of the aeronautical layers
// and the reading of airport layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "map/basemap/natural_earth.hpp"
#include "map/basemap/shoreline.hpp"
#include "map/tiles/airport_layers.hpp"
#include "map/tiles/airport_layout.hpp"
#include "map/tiles/geometry_ops.hpp"
#include "map/tiles/layer_index.hpp"
#include "map/tiles/navdata_layers.hpp"
#include "map/tiles/tile_builder.hpp"
#include "map_mvt_decoder.hpp"
#include "navdata/dataset.hpp"
#include "support/commands.hpp"

namespace crewdesk::testing {
namespace {

using namespace crewdesk::tiles;

// Tile 10/544/361 lies over central Europe; world positions by tile-relative fractions.
constexpr TileId kTile{10, 544, 361};

WorldPoint at(double fx, double fy) {
  const Box b = kTile.box();
  return {b.min_x + fx * b.width(), b.min_y + fy * b.height()};
}

Feature create_line(std::vector<WorldPoint> pts, std::uint8_t min_zoom = 0) {
  Feature f;
  f.type = GeomType::line;
  f.parts = {std::move(pts)};
  f.min_zoom = min_zoom;
  f.update_bbox();
  return f;
}

Feature create_square(double fx, double fy, double side, bool with_hole) {
  Feature f;
  f.type = GeomType::polygon;
  // Listed anticlockwise on screen on purpose: the encoder must orient rings itself.
  f.parts.push_back({at(fx, fy), at(fx, fy + side), at(fx + side, fy + side), at(fx + side, fy)});
  if (with_hole) {
    const double q = side / 4;
    f.parts.push_back({at(fx + q, fy + q), at(fx + 3 * q, fy + q), at(fx + 3 * q, fy + 3 * q),
                       at(fx + q, fy + 3 * q)});
  }
  f.update_bbox();
  return f;
}

LayerDef create_layer(const std::string& name, std::vector<Feature> features,
                      LayerLimits limits = {}) {
  auto index = std::make_shared<LayerIndex>(std::move(features));
  return LayerDef{name,
                  [index](const TileId& t, const Box& box, std::vector<const Feature*>& out,
                          std::deque<Feature>&) { index->query(t.z, box, out); },
                  limits};
}

std::map<std::string, MvtLayer> build(const std::vector<LayerDef>& layers, const TileId& id = kTile,
                                      int source_max_zoom = 14, TileStats* stats = nullptr) {
  return decode_mvt(build_tile(id, source_max_zoom, layers, stats));
}

TEST(MapTiles, EncodesLayersFeaturesPropertiesAndCommands) {
  Feature point = make_point(at(0.25, 0.5),
                             {{"ident", std::string("KSEA")},
                              {"rank", std::int64_t{3}},
                              {"terminal", true},
                              {"variation", 15.5}},
                             0);
  point.id = 42;
  const auto tile = build({create_layer("airports", {point}),
                           create_layer("airways", {create_line({at(0.1, 0.1), at(0.9, 0.1)})}),
                           create_layer("water", {create_square(0.2, 0.2, 0.4, true)}),
                           create_layer("empty", {})});
  ASSERT_EQ(tile.size(), 3u) << "layers without features are left out";
  const auto& a = tile.at("airports");
  EXPECT_EQ(a.version, 2u);
  EXPECT_EQ(a.extent, 4096u);
  ASSERT_EQ(a.features.size(), 1u);
  const auto& p = a.features[0];
  EXPECT_EQ(p.type, 1);
  EXPECT_EQ(p.id, 42u);
  EXPECT_EQ(p.text("ident"), "KSEA");
  EXPECT_EQ(std::get<std::int64_t>(p.props.at("rank")), 3);
  EXPECT_EQ(std::get<bool>(p.props.at("terminal")), true);
  EXPECT_DOUBLE_EQ(std::get<double>(p.props.at("variation")), 15.5);
  ASSERT_EQ(p.commands.size(), 3u);
  EXPECT_EQ(p.commands[0], (1u << 3) | 1u) << "one MoveTo";
  EXPECT_EQ(p.parts[0][0], std::make_pair(1024, 2048));

  const auto& line = tile.at("airways").features.at(0);
  EXPECT_EQ(line.type, 2);
  EXPECT_EQ(line.commands[3], (1u << 3) | 2u) << "MoveTo, then one LineTo";
  EXPECT_EQ(line.parts[0], (std::vector<std::pair<int, int>>{{410, 410}, {3686, 410}}));

  const auto& poly = tile.at("water").features.at(0);
  EXPECT_EQ(poly.type, 3);
  ASSERT_EQ(poly.parts.size(), 2u);
  EXPECT_EQ(poly.commands.back(), (1u << 3) | 7u) << "rings end in ClosePath";
  EXPECT_GT(ring_area(poly.parts[0]), 0) << "outer ring clockwise";
  EXPECT_LT(ring_area(poly.parts[1]), 0) << "hole anticlockwise";
  EXPECT_EQ(poly.parts[0].size(), 4u) << "the closing point is not repeated";
}

TEST(MapTiles, ClipsAtTheBufferedEdges) {
  const auto tile = build(
      {create_layer("l", {create_line({at(-1, 0.5), at(2, 0.5)})}),
       create_layer("p", {create_square(-0.5, -0.5, 2, false)}),
       create_layer("pts", {make_point(at(-0.001, 0.5), {}, 0), make_point(at(0.5, 0.5), {}, 0)})});
  const auto& line = tile.at("l").features.at(0).parts.at(0);
  EXPECT_EQ(line.front().first, -static_cast<int>(kTileBuffer));
  EXPECT_EQ(line.back().first, 4096 + static_cast<int>(kTileBuffer));
  for (const auto& [x, y] : tile.at("p").features.at(0).parts.at(0)) {
    EXPECT_TRUE(x == -64 || x == 4160) << x;
    EXPECT_TRUE(y == -64 || y == 4160) << y;
  }
  EXPECT_EQ(tile.at("pts").features.size(), 1u) << "points are kept by the tile that holds them";
}

struct LimitCase {
  const char* name;
  std::vector<Feature> features;
  LayerLimits limits;
  int source_max_zoom;
  std::size_t kept;
  std::size_t max_points;  // per kept feature's first part; 0 = not checked
};

std::vector<Feature> create_points(int n) {
  std::vector<Feature> out;
  out.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // A grid 50 points wide, row by row.
    const int row = i / 50;
    const int column = i % 50;
    out.push_back(make_point(at(column / 50.0, row / 50.0), {}, 0, static_cast<float>(n - i)));
  }
  return out;
}

Feature create_wiggle(double amplitude) {
  std::vector<WorldPoint> pts;
  for (int i = 0; i <= 40; ++i)
    pts.push_back(at(0.1 + 0.02 * i, 0.5 + (i % 2 ? amplitude : -amplitude)));
  return create_line(pts);
}

// Polygons cut by a box: separated parts stay separate polygons (no zero-width bridges along the
// box edges, which the water tiles would draw across open water), holes stay with their outer
// ring, and the area inside is kept.
TEST(MapTiles, PolygonClipKeepsSeparatedPartsApart) {
  using Ring = std::vector<WorldPoint>;
  using Polygon = std::vector<Ring>;
  const Box box{0, 0, 10, 10};
  auto area = [](const Ring& r) {
    double a = 0;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      a += r[j].x * r[i].y - r[i].x * r[j].y;
    return a / 2;
  };
  auto on_edge_run = [&](const Ring& r) {  // a ring edge lying on the box's boundary
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
      const bool vertical = r[i].x == r[j].x && (r[i].x == box.min_x || r[i].x == box.max_x);
      const bool horizontal = r[i].y == r[j].y && (r[i].y == box.min_y || r[i].y == box.max_y);
      if (vertical || horizontal) return true;
    }
    return false;
  };
  struct Case {
    const char* name;
    Polygon input;
    std::vector<double> areas;  // per output polygon: outer minus holes, in order of output
    std::size_t holes;          // holes in all the output
  };
  const std::vector<Case> cases = {
      // A U whose bottom lies below the box: its two arms are two polygons, not one joined
      // along the bottom edge.
      {"U shape",
       {{{1, -5}, {9, -5}, {9, 15}, {7, 15}, {7, -2}, {3, -2}, {3, 15}, {1, 15}}},
       {20, 20},
       0},
      {"U shape, clockwise",
       {{{1, 15}, {3, 15}, {3, -2}, {7, -2}, {7, 15}, {9, 15}, {9, -5}, {1, -5}}},
       {20, 20},
       0},
      {"cover with a hole across the left edge",
       {{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, {{-2, 4}, {-2, 6}, {3, 6}, {3, 4}}},
       {94},
       0},
      {"cover with a hole inside",
       {{{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}, {{4, 4}, {4, 6}, {6, 6}, {6, 4}}},
       {96},
       1},
      {"wholly inside", {{{2, 2}, {8, 2}, {8, 8}, {2, 8}}}, {36}, 0},
      {"wholly outside", {{{20, 20}, {30, 20}, {30, 30}}}, {}, 0},
      {"lower half", {{{-5, -5}, {15, -5}, {15, 5}, {-5, 5}}}, {50}, 0},
      // A notch down to the box's bottom edge separates two parts; the vertices on the edge
      // must close each part there.
      {"notch touching the edge",
       {{{-5, 2}, {5, 2}, {5, 0}, {6, -3}, {7, 0}, {7, 2}, {15, 2}, {15, -5}, {-5, -5}}},
       {10, 6},
       0},
  };
  for (const auto& c : cases) {
    const auto out = clip_polygon_to_box(c.input, box);
    ASSERT_EQ(out.size(), c.areas.size()) << c.name;
    std::vector<double> got;
    std::size_t holes = 0;
    for (const auto& poly : out) {
      double a = 0;
      for (const auto& ring : poly) a += std::abs(area(ring)) * (&ring == &poly[0] ? 1 : -1);
      got.push_back(a);
      holes += poly.size() - 1;
      for (const auto& ring : poly)
        for (const auto& p : ring) {
          EXPECT_GE(p.x, box.min_x) << c.name;
          EXPECT_LE(p.x, box.max_x) << c.name;
          EXPECT_GE(p.y, box.min_y) << c.name;
          EXPECT_LE(p.y, box.max_y) << c.name;
        }
    }
    std::sort(got.begin(), got.end());
    auto want = c.areas;
    std::sort(want.begin(), want.end());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << c.name;
    EXPECT_EQ(holes, c.holes) << c.name;
  }
  // Ring-by-ring clipping joins the U's arms with a bridge along the box's bottom edge; the
  // polygon clip leaves each arm with edges on the box only where the arm is cut.
  const auto arms = clip_polygon_to_box(cases[0].input, box);
  for (const auto& arm : arms) {
    double min_x = 1e9, max_x = -1e9;
    for (const auto& p : arm[0]) min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
    EXPECT_LE(max_x - min_x, 2.0) << "an arm reaches across to the other";
    EXPECT_TRUE(on_edge_run(arm[0]));
  }
}

TEST(MapTiles, GeneralisationLimits) {
  // One tile unit is 1/4096 of the side; half a pixel of a 512 px tile is 4 units.
  const double unit = 1.0 / 4096;
  const std::vector<LimitCase> cases = {
      {"feature cap keeps the best ranked", create_points(500), {100, 0, 0, 0}, 14, 100, 0},
      {"under the cap all stay", create_points(50), {100, 0, 0, 0}, 14, 50, 0},
      {"polygon below the minimum area goes",
       {create_square(0.5, 0.5, 2 * unit, false)},
       {100, 1.0, 0, 0},
       14,
       0,
       0},
      {"polygon above it stays",
       {create_square(0.5, 0.5, 40 * unit, false)},
       {100, 1.0, 0, 0},
       14,
       1,
       0},
      {"line below the minimum length goes",
       {create_line({at(0.5, 0.5), at(0.5 + 8 * unit, 0.5)})},
       {100, 0, 3, 0},
       14,
       0,
       0},
      {"noise below the tolerance is removed", {create_wiggle(unit)}, {100, 0, 0, 0.5}, 14, 1, 2},
      {"detail above the tolerance is kept",
       {create_wiggle(20 * unit)},
       {100, 0, 0, 0.5},
       14,
       1,
       41},
      {"at the source's deepest zoom only sub-unit noise goes",
       {create_wiggle(unit)},
       {100, 0, 0, 0.5},
       10,
       1,
       41},
  };
  for (const auto& c : cases) {
    const auto tile = build({create_layer("l", c.features, c.limits)}, kTile, c.source_max_zoom);
    const std::size_t kept = tile.count("l") ? tile.at("l").features.size() : 0;
    EXPECT_EQ(kept, c.kept) << c.name;
    if (c.max_points && kept)
      EXPECT_EQ(tile.at("l").features[0].parts[0].size(), c.max_points) << c.name;
  }
  // The cap keeps the lowest ranks: the last 100 points created, in the last two rows.
  const auto capped = build({create_layer("l", create_points(500), {100, 0, 0, 0})});
  for (const auto& f : capped.at("l").features)
    EXPECT_GE(f.parts[0][0].second, 4096 * 8 / 50) << "a low-ranked point was kept";
}

TEST(MapTiles, MinimumZoomHidesFeaturesOnLowerTiles) {
  auto layers =
      std::vector<LayerDef>{create_layer("l", {create_line({at(0.1, 0.5), at(0.9, 0.5)}, 11)})};
  EXPECT_EQ(build(layers).count("l"), 0u);
  const TileId child{11, kTile.x * 2, kTile.y * 2};
  const auto box = child.box();
  auto deeper = std::vector<LayerDef>{create_layer(
      "l", {create_line({{box.min_x + box.width() / 4, box.min_y}, {box.max_x, box.max_y}}, 11)})};
  EXPECT_EQ(build(deeper, child).count("l"), 1u);
}

TEST(MapTiles, TileAddresses) {
  struct Case {
    const char *z, *x, *y;
    TileIdProblem problem;
  };
  const Case cases[] = {
      {"0", "0", "0", TileIdProblem::none},
      {"14", "16383", "16383", TileIdProblem::none},
      {"14", "16384", "0", TileIdProblem::out_of_range},
      {"23", "0", "0", TileIdProblem::out_of_range},
      {"a", "0", "0", TileIdProblem::malformed},
      {"1", "-1", "0", TileIdProblem::malformed},
      {"1", "", "0", TileIdProblem::malformed},
      {"1", "0", "1.5", TileIdProblem::malformed},
      {"99999999999", "0", "0", TileIdProblem::malformed},
  };
  for (const auto& c : cases) {
    TileId id;
    EXPECT_EQ(parse_tile_id(c.z, c.x, c.y, kMaxTileZoom, id), c.problem)
        << c.z << "/" << c.x << "/" << c.y;
  }
}

navdata::StoredAirport create_airport(std::string kind, std::optional<std::string> surface,
                                      bool ils, double length) {
  navdata::StoredAirport a;
  a.kind = std::move(kind);
  a.longest_runway_surface = std::move(surface);
  if (ils) a.ifr_capability = "Y";
  a.longest_runway_ft = length;
  return a;
}

TEST(MapTiles, AeronauticalProperties) {
  struct AirportCase {
    navdata::StoredAirport a;
    std::optional<std::string> icon;
    int zoom = 0;
  };
  const AirportCase airports[] = {
      {create_airport("land", "H", true, 11900), "airport.hard_ifr", 4},
      {create_airport("land", "H", false, 6000), "airport.hard_vfr", 6},
      {create_airport("land", "H", true, 3000), "airport.hard_ifr", 6},
      {create_airport("land", "H", false, 3000), "airport.hard_vfr", 7},
      {create_airport("land", "S", false, 2000), "airport.soft", 8},
      {create_airport("land", "W", false, 5000), "airport.water", 8},
      {create_airport("seaplane_base", std::nullopt, false, 0), "airport.water", 8},
      {create_airport("heliport", std::nullopt, false, 0), std::nullopt, 8},
  };
  for (const auto& c : airports) {
    EXPECT_EQ(airport_icon_type(c.a), c.icon)
        << c.a.kind << " " << c.a.longest_runway_surface.value_or("-");
    EXPECT_EQ(airport_min_zoom(c.a), c.zoom) << c.icon.value_or("-");
  }
  for (const auto& [route, rnav] : std::vector<std::pair<const char*, bool>>{{"UL607", true},
                                                                             {"Q120", true},
                                                                             {"T259", true},
                                                                             {"UN872", true},
                                                                             {"Y20", true},
                                                                             {"A1", false},
                                                                             {"UA17", false},
                                                                             {"J80", false},
                                                                             {"V23", false},
                                                                             {"G474", false},
                                                                             {"L", true},
                                                                             {"", false}})
    EXPECT_EQ(is_rnav_route(route), rnav) << route;
  EXPECT_EQ(airway_line_type("UL607", "H"), "airway.rnav");
  EXPECT_EQ(airway_line_type("V23", "L"), "airway.low");
  EXPECT_EQ(airway_line_type("J80", "H"), "airway.high");
  struct Band {
    const char* level;
    std::optional<std::int64_t> min_ft, max_ft;
    const char* expected;
  };
  for (const auto& b : std::vector<Band>{{"L", {}, {}, "airway.low"},
                                         {"L", 1500, 17999, "airway.low"},
                                         {"L", 7200, 60000, "airway.both"},
                                         {"H", {}, {}, "airway.high"},
                                         {"H", 18000, 45000, "airway.high"},
                                         {"H", 10000, 45000, "airway.both"},
                                         {"B", {}, {}, "airway.both"}})
    EXPECT_EQ(airway_flight_level(b.level, b.min_ft, b.max_ft), b.expected)
        << b.level << " " << b.min_ft.value_or(-1) << "-" << b.max_ft.value_or(-1);
  for (const auto& [name, coord] : std::vector<std::pair<const char*, bool>>{{"5030N", true},
                                                                             {"50N30", true},
                                                                             {"N5030", true},
                                                                             {"N50W030", true},
                                                                             {"NOLLA", false},
                                                                             {"DF090", false},
                                                                             {"5030", false},
                                                                             {"ABC12", false}})
    EXPECT_EQ(is_coordinate_name(name), coord) << name;
  EXPECT_EQ(vhf_icon_type("VORTAC"), "vortac");
  EXPECT_EQ(vhf_icon_type("VOR-DME"), "vor.dme");
  EXPECT_EQ(vhf_icon_type("DME"), std::nullopt);
}

TEST(MapTiles, AeroLayersCarryTheStyleProperties) {
  store::NavdataSnapshot snap;
  snap.airports.push_back(create_airport("land", "H", true, 11900));
  snap.airports[0].ident = "KSEA";
  snap.airports[0].lat = 47.45, snap.airports[0].lon = -122.3;
  navdata::StoredAirwayPoint a, b;
  a.route_identifier = b.route_identifier = "UL607";
  a.lat = 47, a.lon = 179.5, b.lat = 47.5, b.lon = -179.5;  // across the antimeridian
  a.flightlevel = "H";
  a.direction_restriction = "F";
  a.waypoint_identifier = "AAA", b.waypoint_identifier = "BBB";
  snap.airway_points = {a, b};
  const auto layers = build_aero_layers(snap);
  ASSERT_EQ(layers.airports.size(), 1u);
  const auto& props = layers.airports.features()[0].props;
  auto value = [&](const std::vector<Property>& ps, const char* key) {
    for (const auto& p : ps)
      if (std::string_view(p.key) == key) return std::get<std::string>(p.value);
    return std::string();
  };
  EXPECT_EQ(value(props, "icon-type"), "airport.hard_ifr");
  ASSERT_EQ(layers.airways.size(), 1u);
  const auto& seg = layers.airways.features()[0];
  EXPECT_EQ(value(seg.props, "flight_level"), "airway.high");
  EXPECT_EQ(value(seg.props, "line-type"), "airway.rnav");
  EXPECT_EQ(value(seg.props, "direction"), "forward");
  EXPECT_EQ(seg.parts.size(), 2u) << "a segment across the antimeridian is drawn on both sides";
  EXPECT_LT(std::abs(seg.parts[0][1].x - seg.parts[0][0].x), 0.01)
      << "and never across the whole world";
}

TEST(MapTiles, ReadsAirportLayouts) {
  const std::string text =
      "110 1 0.25 0.00 Taxiway B\n"
      "111 47.0 8.0 1\n"
      "112 47.0 8.1 47.05 8.15 1\n"
      "111 47.1 8.1\n"
      "111 47.1 x\n"
      "113 47.1 8.0\n"
      "120 lead-in\n"
      "111 47.02 8.02 51\n"
      "115 47.03 8.03\n"
      "1201 47.0 8.0 both 7 n7\n"
      "1201 47.1 8.0 both 8 n8\n"
      "1202 7 8 twoway taxiway K\n"
      "1202 7 99 twoway taxiway missing-node\n"
      "1300 47.05 8.05 270.00 gate jets B12 Terminal\n"
      "1301 F airline\n"
      "15 47.06 8.06 90.0 Ramp 2\n"
      "10 47.0 8.0 xxx 90.0 1000 0.0 0.0 50 161161 1 0 0 0.25 0\n"
      "111 not-a-number 8.0\n";
  const auto layout = parse_airport_layout(text);
  ASSERT_EQ(layout.areas.size(), 2u);
  EXPECT_EQ(layout.areas[0].kind, "taxiway");
  EXPECT_EQ(layout.areas[0].rings.size(), 1u);
  // Straight edges keep their ends; both edges at the curved node get kBezierSteps points.
  EXPECT_EQ(layout.areas[0].rings[0].size(), 2u + 2u * kBezierSteps);
  const auto& leaving = layout.areas[0].rings[0][1 + kBezierSteps + kBezierSteps / 2];
  EXPECT_GT(leaving.lon, 8.1) << "the curve leaving the node bulges towards its control point";
  const auto& arriving = layout.areas[0].rings[0][1 + kBezierSteps / 2];
  EXPECT_LT(arriving.lat, 47.0) << "and the one arriving towards its mirror image";
  EXPECT_EQ(layout.areas[1].rings[0].size(), 4u) << "a legacy taxiway rectangle";
  ASSERT_EQ(layout.markings.size(), 2u) << "the pavement edge and the lead-in line";
  EXPECT_EQ(layout.markings[1].line_type, 51);
  ASSERT_EQ(layout.taxi_edges.size(), 1u);
  EXPECT_EQ(layout.taxi_edges[0].name, "K");
  ASSERT_EQ(layout.stands.size(), 2u);
  EXPECT_EQ(layout.stands[0].name, "B12 Terminal");
  EXPECT_EQ(layout.stands[0].type, "gate");
  EXPECT_EQ(layout.stands[0].width_class, 'F');
  EXPECT_EQ(layout.stands[1].name, "Ramp 2");
  EXPECT_EQ(layout.skipped_rows, 2u) << "the broken node and the edge to a missing node";
}

TEST(MapTiles, TaxiwayNamesFollowChainsOfEdges) {
  // A taxiway drawn as a row of edges listed out of order and partly backwards, a spur off it
  // (a junction of three ends the chains there), and a separate piece of the same name.
  const WorldPoint p[] = {at(0.1, 0.5), at(0.2, 0.5), at(0.3, 0.5), at(0.4, 0.5),
                          at(0.3, 0.6), at(0.8, 0.8), at(0.9, 0.8)};
  const std::vector<std::pair<WorldPoint, WorldPoint>> row = {{p[1], p[2]}, {p[0], p[1]}};
  auto chains = taxiway_chains(row);
  ASSERT_EQ(chains.size(), 1u) << "one label line, not one per edge";
  EXPECT_EQ(chains[0].size(), 3u);
  EXPECT_TRUE((chains[0].front() == p[0] && chains[0].back() == p[2]) ||
              (chains[0].front() == p[2] && chains[0].back() == p[0]));

  const std::vector<std::pair<WorldPoint, WorldPoint>> branching = {
      {p[0], p[1]}, {p[2], p[1]}, {p[2], p[3]}, {p[2], p[4]}, {p[5], p[6]}};
  chains = taxiway_chains(branching);
  std::vector<std::size_t> sizes;
  sizes.reserve(chains.size());
  for (const auto& c : chains) sizes.push_back(c.size());
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 2, 2, 3}))
      << "p0-p1-p2 in one, the two branches at the junction and the separate piece alone";
}

TEST(MapTiles, RunwayDesignatorsStayUprightBeyondTheirEnds) {
  struct Case {
    WorldPoint end, other;  // the other end lies in the runway's direction from this end
    double rotation;
    std::string anchor;
  };
  const WorldPoint c = at(0.5, 0.5);
  const double d = 0.1 / std::ldexp(1.0, kTile.z);
  const std::vector<Case> cases = {
      {c, {c.x, c.y - d}, 0, "top"},           // runway 36: north
      {c, {c.x + d, c.y}, 90, "top"},          // 09: east
      {c, {c.x + d, c.y + d}, -45, "bottom"},  // 14: south-east, turned half round
      {c, {c.x, c.y + d}, 0, "bottom"},        // 18: south
      {c, {c.x - d, c.y}, 90, "bottom"},       // 27: west
      {c, {c.x - d, c.y - d}, -45, "top"},     // 32: north-west
  };
  for (const auto& k : cases) {
    const auto place = runway_label_placement(k.end, k.other);
    EXPECT_NEAR(place.rotation, k.rotation, 1e-6)
        << k.other.x - k.end.x << "," << k.other.y - k.end.y;
    EXPECT_EQ(place.anchor, k.anchor) << k.rotation;
  }
}

TEST(MapTiles, TownsByPopulation) {
  struct Case {
    std::int64_t population;
    bool capital;
    const char* kind;
    int rank, min_zoom;
  };
  const Case cases[] = {
      {37'000'000, false, "city", 1, 3}, {5'000'000, false, "city", 2, 4},
      {999'999, false, "city", 4, 6},    {100'000, false, "city", 5, 7},
      {99'999, false, "town", 6, 8},     {0, false, "town", 8, 10},
      {20'000, true, "city", 7, 8},  // a small capital is a city, a zoom early
      {12'000'000, true, "city", 1, 2},
  };
  for (const auto& c : cases) {
    const auto got = basemap::place_class(c.population, c.capital);
    EXPECT_EQ(got.kind, c.kind) << c.population;
    EXPECT_EQ(got.rank, c.rank) << c.population;
    EXPECT_EQ(got.min_zoom, c.min_zoom) << c.population;
  }
}

double polygon_area(const basemap::Polygon& poly) {
  double total = 0;
  for (const auto& r : poly) {
    double a = 0;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
      a += r[j].lon * r[i].lat - r[i].lon * r[j].lat;
    total += a / 2;
  }
  return total;
}

TEST(MapTiles, ShorelineBinsCloseIntoLandWithLakes) {
  std::ifstream in(fixture_path("map/shoreline/island.txt"));
  std::map<int, std::vector<basemap::ShoreSegment>> bins;
  std::size_t rivers = 0;
  basemap::read_shore_segments(in, [&](basemap::ShoreSegment&& s) {
    if (s.river)
      ++rivers;
    else
      bins[s.bin].push_back(std::move(s));
  });
  ASSERT_EQ(bins.size(), 4u);
  EXPECT_EQ(rivers, 1u) << "and the river, apart";

  // Bin 14050 (10-11 E, 50-51 N): the square island, its lake as a hole, the island in the
  // lake as land again; the sea around them stays water.
  auto island = basemap::assemble_bin(10, 50, bins.at(14050), false);
  ASSERT_EQ(island.size(), 2u);
  std::sort(island.begin(), island.end(),
            [](const auto& a, const auto& b) { return a.size() > b.size(); });
  EXPECT_EQ(island[0].size(), 2u) << "the island with its lake";
  EXPECT_NEAR(polygon_area(island[0]), 0.36 - 0.04, 1e-9);
  EXPECT_NEAR(polygon_area(island[1]), 0.01, 1e-9) << "the island in the lake";

  // Bin 14060: one segment from the south edge to the north one, land on its left (west):
  // closed along the edges through the bin's north-west and south-west corners.
  const auto coast = basemap::assemble_bin(20, 50, bins.at(14060), false);
  ASSERT_EQ(coast.size(), 1u);
  EXPECT_NEAR(polygon_area(coast[0]), 0.55, 1e-9);

  // Two coasts across one bin: the outline follows the bin's edge from where one segment
  // leaves to where the next enters, so a channel of water leaves two pieces of land and a
  // strip of land between two waters one.
  auto seg = [](std::vector<basemap::Position> pts) {
    return basemap::ShoreSegment{0, 1, false, std::move(pts)};
  };
  struct Crossing {
    std::vector<basemap::ShoreSegment> segments;
    std::vector<double> areas;  // largest first
  };
  const std::vector<Crossing> crossings = {
      {{seg({{0.3, 0}, {0.3, 1}}), seg({{0.7, 1}, {0.7, 0}})}, {0.3, 0.3}},
      {{seg({{0.3, 1}, {0.3, 0}}), seg({{0.7, 0}, {0.7, 1}})}, {0.4}},
  };
  for (const auto& c : crossings) {
    std::vector<double> areas;
    for (const auto& p : basemap::assemble_bin(0, 0, c.segments, false))
      areas.push_back(polygon_area(p));
    std::sort(areas.rbegin(), areas.rend());
    ASSERT_EQ(areas.size(), c.areas.size());
    for (std::size_t i = 0; i < areas.size(); ++i) EXPECT_NEAR(areas[i], c.areas[i], 1e-9);
  }

  struct Empty {
    bool dry;
    double area;
  };
  for (const auto& e : {Empty{true, 1.0}, Empty{false, 0.0}}) {
    const auto land = basemap::assemble_bin(0, 0, {}, e.dry);
    double area = 0;
    for (const auto& p : land) area += polygon_area(p);
    EXPECT_NEAR(area, e.area, 1e-9) << "a bin without shoreline is what it was said to be";
  }
  // A lake alone in a bin says the bin around it is land, whatever was said.
  const std::vector<basemap::ShoreSegment> lake = {bins.at(14050)[1]};
  const auto around = basemap::assemble_bin(10, 50, lake, false);
  ASSERT_EQ(around.size(), 1u);
  EXPECT_NEAR(polygon_area(around[0]), 1.0 - 0.04, 1e-9);

  std::istringstream broken("> Shore Bin # 14050, Level 1\n10.2 fifty\n");
  EXPECT_THROW(basemap::read_shore_segments(broken, [](basemap::ShoreSegment&&) {}),
               std::runtime_error);
}

TEST(MapTiles, TaxiwaySignTexts) {
  const std::pair<const char*, const char*> cases[] = {
      {"{@Y,^l}B1", "\u2190B1"},
      {"{@Y,^l}31-13{^r}", "\u219031-13\u2192"},
      {"{@L}N{@R}22-04", "N 22-04"},  // a location sign beside a runway sign {"{@L}A{@@}{@Y}C",
                                      // "A"},  // the back face is left out
      {"{@Y}A|B{@L}C", "A B C"},      // a frame between panels reads as a space
      {"{@R}{no-entry}", ""},         // nothing readable
      {"{@Y}A{unclosed", "A"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(sign_text(code), text) << code;
}

}  // namespace
}  // namespace crewdesk::testing
