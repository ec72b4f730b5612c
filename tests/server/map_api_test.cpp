// The map through the real server: the style document (checked by MapLibre's style validator),
// TileJSON, tiles with their addresses, ETags and layers, glyphs, elevation
// tiles from an imported grid, and the navigation-data service with imported sectors.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "elevation/elevation_grid.hpp"
#include "map/tiles/geo.hpp"
#include "map_mvt_decoder.hpp"
#include "support/commands.hpp"
#include "support/imported_server.hpp"

namespace crewdesk::testing {
namespace {

using nlohmann::json;

// The repository, where node finds the MapLibre style-spec package.
std::string repo_root() {
  return fixture_path("../..");
}

// The tile holding a position.
tiles::TileId tile_at(double lon, double lat, int z) {
  const auto w = tiles::lonlat_to_world(lon, lat);
  const double n = std::ldexp(1.0, z);
  return {z, static_cast<std::uint32_t>(w.x * n), static_cast<std::uint32_t>(w.y * n)};
}

std::string path_of(const std::string& source, const tiles::TileId& t, const char* ext = ".pbf") {
  return "/tiles/" + source + "/" + std::to_string(t.z) + "/" + std::to_string(t.x) + "/" +
         std::to_string(t.y) + ext;
}

// Inflates a PNG written with filter 0 rows (as the server writes them) into RGB rows.
std::vector<std::uint8_t> png_pixels(const std::string& png, int& width) {
  std::string idat;
  std::size_t pos = 8;
  width = 0;
  while (pos + 8 <= png.size()) {
    const auto len = (std::uint32_t(std::uint8_t(png[pos])) << 24) |
                     (std::uint32_t(std::uint8_t(png[pos + 1])) << 16) |
                     (std::uint32_t(std::uint8_t(png[pos + 2])) << 8) | std::uint8_t(png[pos + 3]);
    const std::string type = png.substr(pos + 4, 4);
    if (type == "IHDR") width = (std::uint8_t(png[pos + 10]) << 8) | std::uint8_t(png[pos + 11]);
    if (type == "IDAT") idat += png.substr(pos + 8, len);
    pos += 12 + len;
  }
  std::vector<std::uint8_t> raw(static_cast<std::size_t>(width) * (width * 3 + 1));
  uLongf size = raw.size();
  if (uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), idat.size()) !=
      Z_OK)
    return {};
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < width; ++y) {
    const auto stride = static_cast<std::ptrdiff_t>(width) * 3 + 1;
    const auto row = y * stride;
    EXPECT_EQ(raw[row], 0) << "filter type of row " << y;
    rgb.insert(rgb.end(), raw.begin() + row + 1, raw.begin() + row + stride);
  }
  return rgb;
}

class MapApi : public ImportedServerTest {
 protected:
  void SetUp() override {
    std::string out;
    const std::string x = fixture_path("xplane/");
    ASSERT_EQ(
        run_server_command("import xplane " + fixture_path("map/xplane/apt.dat") + " " + x +
                               "nav.dat " + x + "fix.dat " + x + "awy.dat --data " + data_.string(),
                           out),
        0)
        << out;
    ASSERT_EQ(run_server_command("import basemap " + fixture_path("map/natural_earth") +
                                     " --data " + data_.string(),
                                 out),
              0)
        << out;
    start();
  }

  HttpResult get(const std::string& target, const Headers& headers = {}) {
    return client_->get(target, headers);
  }

  json style() {
    const auto res = get("/crewdesk-api/map/maplibre", server_->client_headers());
    EXPECT_EQ(res.status, 200) << res.body;
    return res.json()["data"];
  }
};

TEST_F(MapApi, StyleDocumentValidatesAndNamesTheFilledLayers) {
  EXPECT_EQ(get("/crewdesk-api/map/maplibre").status, 403) << "the style needs the client key";
  const json s = style();
  const auto file = dir_.path() / "style.json";
  std::ofstream(file) << s.dump();
  std::string out;
  EXPECT_EQ(run_command("cd " + repo_root() + " && node tests/server/map_style_validate.mjs " +
                            file.string(),
                        out),
            0)
      << out;

  // Direction arrows only on one-way segments, whatever filter the interface sets on the layer.
  const std::vector<std::pair<std::string, std::string>> arrows = {
      {"{}", "null"},  // no image
      {R"({"direction":"backward"})", "\"airway.arrow.backward\""},
      {R"({"direction":"forward"})", "\"airway.arrow.forward\""},
  };
  for (const auto& [props, image] : arrows) {
    out.clear();
    EXPECT_EQ(run_command("cd " + repo_root() + " && node tests/server/map_style_eval.mjs " +
                              file.string() + " efb-airways-label-arraw layout icon-image '" +
                              props + "' 9",
                          out),
              0)
        << out;
    EXPECT_EQ(out.substr(0, out.find_last_not_of('\n') + 1), image) << props;
  }

  const std::string base = "http://127.0.0.1:" + std::to_string(server_->port());
  EXPECT_EQ(s["version"], 8);
  EXPECT_EQ(s["glyphs"], base + "/glyphs/{fontstack}/{range}.pbf");
  EXPECT_FALSE(s.contains("sprite")) << "the interface registers its own images";
  EXPECT_TRUE(s["sources"]["navdata"]["url"].get<std::string>().starts_with(
      base + "/tiles/navdata.json?v="));
  EXPECT_FALSE(s["sources"].contains("dem")) << "no elevation imported";
  EXPECT_FALSE(s["sources"].contains("satellite-imagery"));
  std::set<std::string> ids;
  for (const auto& l : s["layers"]) ids.insert(l["id"].get<std::string>());
  for (const char* id : {"background",
                         "water",
                         "boundary_2",
                         "aeroway_runway",
                         "aeroway_fill",
                         "amm-airport",
                         "amm-airport-outline",
                         "amm-apron",
                         "amm-taxiway",
                         "amm-runway",
                         "amm-runway-centerline",
                         "amm-taxiway-line",
                         "amm-park-line",
                         "amm-taxiway-label",
                         "amm-runway-label",
                         "place_city",
                         "place_town",
                         "amm-taxiway-sign",
                         "amm-park-label",
                         "amm-gate",
                         "amm-parking-position",
                         "efb-airports",
                         "efb-airways",
                         "efb-airways-label",
                         "efb-airways-label-arraw",
                         "efb-vors",
                         "efb-vors-compass-rose",
                         "efb-enroute-ndbs",
                         "efb-terminal-ndbs",
                         "efb-enroute-waypoints",
                         "efb-terminal-waypoints"})
    EXPECT_TRUE(ids.count(id)) << id;
  for (const char* id : {"natural_earth", "dem-hillshade", "dem-color-relief", "satellite-imagery",
                         "building", "efb-grid-mora-outline", "efb-fir-uir-line", "amm-hangars"})
    EXPECT_FALSE(ids.count(id)) << id << " has no data and is left out";
  for (const auto& l : s["layers"]) {
    if (l["id"] == "efb-airports") {
      EXPECT_EQ(l["layout"]["icon-image"], json::array({"get", "icon-type"}));
    }
    // The interface paints every layer from its theme tables; paint sent here would be a
    // second palette that nothing shows.
    EXPECT_FALSE(l.contains("paint")) << l["id"];
  }
  EXPECT_NE(s["metadata"]["crewdesk:attribution"].dump().find("Natural Earth"), std::string::npos);
  EXPECT_NE(s["metadata"]["crewdesk:attribution"].dump().find("X-Plane format data"),
            std::string::npos);
  // Groups whose data this server lacks, so that the interface can say so.
  EXPECT_EQ(s["metadata"]["crewdesk:unavailable"], json({{"airspace_controlled", "no-data"},
                                                         {"airspace_restrictive", "no-data"},
                                                         {"airspace_fir_uir", "no-data"},
                                                         {"grid_mora", "no-data"},
                                                         {"base_hydro_extended", "no-data"},
                                                         {"base_built", "no-data"},
                                                         {"base_roads", "no-data"},
                                                         {"base_labels_roads", "no-data"},
                                                         {"satellite_imagery", "not-configured"}}));
}

TEST_F(MapApi, TileJsonDescribesEverySource) {
  for (const char* source : {"basemap", "navdata", "airport"}) {
    const auto res = get(std::string("/tiles/") + source + ".json");
    ASSERT_EQ(res.status, 200) << source;
    const json tj = res.json();
    EXPECT_EQ(tj["tilejson"], "3.0.0");
    EXPECT_TRUE(tj["tiles"][0].get<std::string>().find("/tiles/" + std::string(source) +
                                                       "/{z}/{x}/{y}.pbf?v=") != std::string::npos);
    EXPECT_FALSE(tj["vector_layers"].empty());
    EXPECT_FALSE(tj["attribution"].get<std::string>().empty());
    EXPECT_EQ(res.header("access-control-allow-origin"), "*");
  }
  EXPECT_NE(get("/tiles/navdata.json")
                .json()["attribution"]
                .get<std::string>()
                .find("FlightGear 2013.10"),
            std::string::npos);
  EXPECT_EQ(get("/tiles/nothing.json").status, 404);
}

TEST_F(MapApi, TileAddressesAreChecked) {
  const std::pair<const char*, int> cases[] = {
      {"/tiles/navdata/6/10/20.pbf", 200}, {"/tiles/navdata/4/16/0.pbf", 404},
      {"/tiles/navdata/23/0/0.pbf", 404},  {"/tiles/navdata/a/1/1.pbf", 400},
      {"/tiles/navdata/5/-1/1.pbf", 400},  {"/tiles/navdata/2/1/1.pbf", 404},
      {"/tiles/navdata/13/0/0.pbf", 404},  {"/tiles/nope/5/1/1.pbf", 404},
      {"/tiles/navdata/5/1/1.png", 404},
  };
  for (const auto& [path, status] : cases) EXPECT_EQ(get(path).status, status) << path;
  EXPECT_EQ(client_->post("/tiles/navdata/6/10/20.pbf", json::object()).status, 405);
}

TEST_F(MapApi, TilesCarryTheLayersWithETags) {
  // The invented airfield at zoom 8: a hard runway without a localizer.
  const auto t = tile_at(8.515, 47.5, 8);
  const auto res = get(path_of("navdata", t) + "?v=1");
  ASSERT_EQ(res.status, 200);
  EXPECT_EQ(res.header("content-type"), "application/vnd.mapbox-vector-tile");
  EXPECT_EQ(res.header("cache-control"), "public, max-age=604800");
  const auto tile = decode_mvt(res.body);
  ASSERT_TRUE(tile.count("airports"));
  ASSERT_EQ(tile.at("airports").features.size(), 1u);
  EXPECT_EQ(tile.at("airports").features[0].text("ident"), "XMAP");
  EXPECT_EQ(tile.at("airports").features[0].text("icon-type"), "airport.hard_vfr");
  // BF (NOLLA), an NDB of nav.dat near Seattle.
  const auto seattle = decode_mvt(get(path_of("navdata", tile_at(-122.31, 47.55, 8))).body);
  ASSERT_TRUE(seattle.count("ndbs"));
  EXPECT_EQ(seattle.at("ndbs").features.at(0).text("ident"), "BF");
  EXPECT_EQ(seattle.at("ndbs").features.at(0).text("icon-type"), "navaid.ndb");

  const std::string etag = res.header("etag");
  ASSERT_FALSE(etag.empty());
  EXPECT_EQ(get(path_of("navdata", t) + "?v=1", {{"If-None-Match", etag}}).status, 304);
  EXPECT_EQ(get(path_of("navdata", t), {{"If-None-Match", "\"other\""}}).status, 200);
  EXPECT_EQ(get(path_of("navdata", t)).header("cache-control"), "no-cache")
      << "an unversioned URL revalidates";

  // The invented airfield at zoom 14: pavement with its hole, stands, the named taxi route.
  const auto airport = decode_mvt(get(path_of("airport", tile_at(8.51, 47.50, 14))).body);
  for (const char* layer : {"runways", "runway_areas", "pavement", "boundary", "markings",
                            "taxiways", "stands", "stand_areas", "taxiway_names", "taxiway_signs"})
    EXPECT_TRUE(airport.count(layer)) << layer;
  if (airport.count("taxiways")) {
    EXPECT_EQ(airport.at("taxiways").features.at(0).text("name"), "A");
  }
  if (airport.count("taxiway_names")) {
    std::multiset<std::string> names;
    for (const auto& f : airport.at("taxiway_names").features) names.insert(f.text("name"));
    EXPECT_EQ(names, (std::multiset<std::string>{"A", "B"})) << "A's two edges are one line";
  }
  // Runway 09/27 runs east: both designators read turned a quarter right, beyond their ends.
  std::map<std::string, std::string> anchors;
  for (const double lon : {8.50, 8.53}) {
    const auto end = decode_mvt(get(path_of("airport", tile_at(lon, 47.50, 14))).body);
    if (!end.count("runway_labels")) continue;
    for (const auto& f : end.at("runway_labels").features) {
      anchors[f.text("ref")] = f.text("anchor");
      EXPECT_DOUBLE_EQ(f.number("rotation"), 90) << f.text("ref");
    }
  }
  EXPECT_EQ(anchors, (std::map<std::string, std::string>{{"09", "top"}, {"27", "bottom"}}));
  if (airport.count("taxiway_signs")) {
    EXPECT_EQ(airport.at("taxiway_signs").features.at(0).text("text"), "\u2190A B");
  }

  // The tiny base map: water around the land square, the border between the two countries.
  const auto basemap = decode_mvt(get(path_of("basemap", tile_at(0, 45, 3))).body);
  ASSERT_TRUE(basemap.count("water"));
  ASSERT_TRUE(basemap.count("boundary"));
  const auto& water = basemap.at("water").features.at(0);
  EXPECT_GE(water.parts.size(), 2u) << "the tile's water has the land as a hole";
  EXPECT_LT(ring_area(water.parts[1]), 0);

  // The towns: the capital from zoom 4 as a city, the small town only from zoom 9, and the
  // entries without a name, position or population nowhere.
  std::map<std::string, std::pair<std::string, double>> towns;
  const std::tuple<double, double, int> places[] = {
      {-5, 45, 4}, {5, 45.5, 8}, {5, 45.5, 9}, {3, 44, 9}, {4, 44, 9}};
  for (const auto& [lon, lat, z] : places) {
    const auto t = decode_mvt(get(path_of("basemap", tile_at(lon, lat, z))).body);
    if (!t.count("place")) continue;
    for (const auto& f : t.at("place").features)
      towns[f.text("name") + "@" + std::to_string(z)] = {f.text("class"), f.number("rank")};
  }
  EXPECT_EQ(towns,
            (std::map<std::string, std::pair<std::string, double>>{
                {"Westhaven (invented)@4", {"city", 3}}, {"Eastford (invented)@9", {"town", 7}}}));
}

// Whether a tile's water layer covers a position: inside a feature's first ring and none of
// its holes.
bool is_water(const std::map<std::string, MvtLayer>& tile, const tiles::TileId& t, double lon,
              double lat) {
  if (!tile.count("water")) return false;
  const auto w = tiles::lonlat_to_world(lon, lat);
  const double n = std::ldexp(1.0, t.z);
  const double ext = tile.at("water").extent;
  const double px = (w.x * n - t.x) * ext, py = (w.y * n - t.y) * ext;
  auto inside = [&](const std::vector<std::pair<int, int>>& r) {
    bool in = false;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
      const double ax = r[i].first, ay = r[i].second, bx = r[j].first, by = r[j].second;
      if ((ay > py) != (by > py) && px < (bx - ax) * (py - ay) / (by - ay) + ax) in = !in;
    }
    return in;
  };
  for (const auto& f : tile.at("water").features) {
    if (f.parts.empty() || !inside(f.parts[0])) continue;
    bool in_hole = false;
    for (std::size_t k = 1; k < f.parts.size(); ++k) in_hole = in_hole || inside(f.parts[k]);
    if (!in_hole) return true;
  }
  return false;
}

TEST_F(MapApi, FullShorelineFromZoomEight) {
  // Without it the invented square island is sea everywhere.
  const auto before = tile_at(10.5, 50.5, 8);
  EXPECT_TRUE(is_water(decode_mvt(get(path_of("basemap", before)).body), before, 10.3, 50.3));

  std::string out;
  ASSERT_EQ(run_server_command("import shoreline " + fixture_path("map/shoreline/island.txt") +
                                   " --data " + data_.string(),
                               out),
            0)
      << out;
  // The server looks for new data at most once a second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (get("/tiles/basemap.json").json()["attribution"].get<std::string>().find("GSHHG") ==
             std::string::npos &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_NE(get("/tiles/basemap.json").json()["attribution"].get<std::string>().find("GSHHG"),
            std::string::npos);

  struct Probe {
    double lon, lat;
    bool water;
    const char* what;
  };
  const Probe probes[] = {{10.3, 50.3, false, "the island"},
                          {10.5, 50.42, true, "its lake"},
                          {10.5, 50.5, false, "the island in the lake"},
                          {10.9, 50.5, true, "the sea around"},
                          {20.2, 50.5, false, "the coast bin's land, west of its shore"},
                          {20.8, 50.5, true, "and its sea"},
                          {19.2, 50.5, false, "the land around the lone lake"},
                          {19.5, 50.5, true, "the lone lake"},
                          {18.9, 50.2, true, "the lake across two bins, west of the edge"},
                          {19.1, 50.2, true, "and east of it"},
                          {18.5, 50.5, false, "the land around it"}};
  for (const int z : {8, 10}) {
    for (const auto& p : probes) {
      const auto t = tile_at(p.lon, p.lat, z);
      const auto dbg = decode_mvt(get(path_of("basemap", t)).body);
      std::string desc;
      if (dbg.count("water"))
        for (const auto& f : dbg.at("water").features) {
          desc += f.text("class") + ":" + std::to_string(f.parts.size()) + "[";
          for (const auto& part : f.parts) desc += std::to_string(part.size()) + " ";
          desc += "] ";
        }
      EXPECT_EQ(is_water(dbg, t, p.lon, p.lat), p.water)
          << p.what << " at zoom " << z << " " << desc;
    }
  }
  // Where the land of two bins meets, the sea has one hole there, not two touching along the
  // bins' edge (which would be drawn as a line of water across the land).
  const auto seam = tile_at(20, 50.5, 8);
  const auto seam_tile = decode_mvt(get(path_of("basemap", seam)).body);
  ASSERT_TRUE(seam_tile.count("water"));
  for (const auto& f : seam_tile.at("water").features)
    if (f.text("class") == "ocean") EXPECT_EQ(f.parts.size(), 2u) << "the tile and one hole";

  // The island in the lake is a hole of the lake only: left as a hole of the sea too, it would
  // lie inside the sea's hole for the land around the lake, which the renderer fills as stray
  // triangles of water over the land.
  for (const int z : {8, 10}) {
    const auto t = decode_mvt(get(path_of("basemap", tile_at(10.5, 50.5, z))).body);
    ASSERT_TRUE(t.count("water")) << z;
    std::size_t sea_parts = 0, lake_parts = 0;
    for (const auto& f : t.at("water").features)
      (f.text("class") == "ocean" ? sea_parts : lake_parts) += f.parts.size();
    EXPECT_EQ(sea_parts, 2u) << "the tile and the island, at zoom " << z;
    EXPECT_EQ(lake_parts, 2u) << "the lake and the island in it, at zoom " << z;
  }

  // The river through the coast bin's land, simplified at zoom 8 and whole at 10.
  for (const int z : {8, 10}) {
    const auto t = decode_mvt(get(path_of("basemap", tile_at(20.2, 50.5, z))).body);
    ASSERT_TRUE(t.count("waterway")) << z;
    EXPECT_EQ(t.at("waterway").features.at(0).text("class"), "river");
  }

  // Below zoom 8 Natural Earth still draws the land.
  const auto low = tile_at(10.3, 50.3, 7);
  EXPECT_TRUE(is_water(decode_mvt(get(path_of("basemap", low)).body), low, 10.3, 50.3));

  // A file that cannot be read fails the import and leaves the stored shoreline as it was.
  out.clear();
  EXPECT_EQ(run_server_command("import shoreline " + fixture_path("map/shoreline/broken.txt") +
                                   " --data " + data_.string() + " 2>&1",
                               out),
            1);
  EXPECT_NE(out.find("broken.txt: line 44: not a longitude and latitude"), std::string::npos)
      << out;
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  const auto island = tile_at(10.3, 50.3, 8);
  EXPECT_FALSE(is_water(decode_mvt(get(path_of("basemap", island)).body), island, 10.3, 50.3));
  out.clear();
  EXPECT_EQ(run_server_command("import shoreline " + (dir_.path() / "no-gshhg").string() +
                                   " --data " + data_.string() + " 2>&1",
                               out),
            1);
  EXPECT_NE(out.find("holds no full-resolution GSHHG"), std::string::npos) << out;
  EXPECT_EQ(run_server_command("import shoreline " + fixture_path("map/shoreline/island.txt") +
                                   " --if-missing --data " + data_.string(),
                               out),
            0);
  EXPECT_NE(out.find("already holds the current shoreline"), std::string::npos) << out;
}

TEST_F(MapApi, TilesAreGzippedForClientsThatTakeIt) {
  // The invented airfield's layout at zoom 14 is large enough to be worth packing.
  const std::string path = path_of("airport", tile_at(8.51, 47.50, 14)) + "?v=1";
  const auto plain = get(path);
  ASSERT_EQ(plain.status, 200);
  EXPECT_EQ(plain.header("content-encoding"), "");
  EXPECT_EQ(plain.header("vary"), "Accept-Encoding, Origin");

  const auto packed = get(path, {{"Accept-Encoding", "gzip, deflate, br"}});
  ASSERT_EQ(packed.status, 200);
  EXPECT_EQ(packed.header("content-encoding"), "gzip");
  EXPECT_EQ(packed.header("vary"), "Accept-Encoding, Origin");
  EXPECT_LT(packed.body.size(), plain.body.size());
  EXPECT_EQ(gunzip(packed.body), plain.body);

  // Each form has its own ETag, and revalidates only against its own.
  const auto etag = packed.header("etag");
  EXPECT_NE(etag, plain.header("etag"));
  EXPECT_EQ(get(path, {{"Accept-Encoding", "gzip"}, {"If-None-Match", etag}}).status, 304);
  EXPECT_EQ(get(path, {{"If-None-Match", etag}}).status, 200);
  EXPECT_EQ(get(path, {{"Accept-Encoding", "gzip;q=0"}}).header("content-encoding"), "");
}

TEST_F(MapApi, GlyphRanges) {
  const auto ok = get("/glyphs/DejaVu%20Sans%20Book/0-255.pbf");
  if (ok.status == 404) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.header("content-type"), "application/x-protobuf");
  EXPECT_FALSE(ok.body.empty());
  EXPECT_EQ(get("/glyphs/DejaVu%20Sans%20Book/1-256.pbf").status, 400);
  EXPECT_EQ(get("/glyphs/Missing%20Font/0-255.pbf").status, 404);
  EXPECT_EQ(get("/glyphs/DejaVu%20Sans%20Book,,/0-255.pbf").status, 400);
  // A repeated face is the same stack: the same range, and no second file in the cache.
  const auto repeated = get("/glyphs/DejaVu%20Sans%20Book,DejaVu%20Sans%20Book/0-255.pbf");
  EXPECT_EQ(repeated.status, 200);
  EXPECT_EQ(repeated.header("etag"), ok.header("etag"));
  const auto cache = data_ / "cache" / "glyphs";
  std::size_t files = 0;
  for (const auto& f : std::filesystem::directory_iterator(cache)) files += f.is_regular_file();
  EXPECT_EQ(files, 1u);
}

TEST_F(MapApi, ElevationTilesFromAnImportedGrid) {
  const auto t = tile_at(8.75, 46.75, 2);
  EXPECT_EQ(get(path_of("elevation", t, ".png")).status, 404)
      << "no grid: the client falls back to 0 m";

  const auto grid = dir_.path() / "alps.asc";
  {
    std::ofstream g(grid);
    // 16 x 16 cells of a quarter degree over 7-11 E, 45-49 N; fine enough for zoom 3.
    g << "ncols 16\nnrows 16\nxllcorner 7.0\nyllcorner 45.0\ncellsize 0.25\nNODATA_value -9999\n";
    for (int r = 0; r < 16; ++r) {
      for (int c = 0; c < 16; ++c) g << "1234.5 ";
      g << "\n";
    }
  }
  std::string out;
  ASSERT_EQ(
      run_server_command("import elevation " + grid.string() + " --data " + data_.string(), out), 0)
      << out;
  start();
  const auto res = get(path_of("elevation", t, ".png"));
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.header("content-type"), "image/png");
  int width = 0;
  const auto rgb = png_pixels(res.body, width);
  ASSERT_EQ(width, 256);
  // The pixel over 9 E, 47 N, inside the grid; and one far outside it.
  const auto box = t.box();
  auto pixel = [&](double lon, double lat) {
    const auto w = tiles::lonlat_to_world(lon, lat);
    const int px = static_cast<int>((w.x - box.min_x) / box.width() * 256);
    const int py = static_cast<int>((w.y - box.min_y) / box.height() * 256);
    return elevation::terrarium_decode(&rgb[static_cast<std::size_t>(py * 256 + px) * 3]);
  };
  EXPECT_NEAR(pixel(9.0, 47.0), 1234.5, 1.0 / 256);
  EXPECT_NEAR(pixel(30.0, 60.0), 0, 1.0 / 256);
  EXPECT_EQ(get(path_of("elevation", tile_at(8.75, 46.75, 12), ".png")).status, 404)
      << "deeper than the grid";
  EXPECT_EQ(get(path_of("elevation", tile_at(-100, 40, 2), ".png")).status, 404)
      << "outside the grid";
  const json s = style();
  EXPECT_EQ(s["sources"]["dem"]["encoding"], "terrarium");
  std::set<std::string> ids;
  for (const auto& l : s["layers"]) ids.insert(l["id"].get<std::string>());
  EXPECT_TRUE(ids.count("dem-hillshade") && ids.count("dem-color-relief"));
  const auto file = dir_.path() / "style-dem.json";
  std::ofstream(file) << s.dump();
  out.clear();
  EXPECT_EQ(run_command("cd " + repo_root() + " && node tests/server/map_style_validate.mjs " +
                            file.string(),
                        out),
            0)
      << out;

  const auto bad = dir_.path() / "bad.asc";
  std::ofstream(bad) << "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n3\n";
  out.clear();
  EXPECT_EQ(
      run_server_command("import elevation " + bad.string() + " --data " + data_.string(), out), 1);
  EXPECT_NE(out.find("found 3 values, expected ncols x nrows = 4"), std::string::npos) << out;
  EXPECT_EQ(get(path_of("elevation", t, ".png")).status, 200)
      << "a failed import leaves the grid as it was";
}

TEST_F(MapApi, NavdataServiceServesImportedSectors) {
  json v = get("/navdata/version.json?t=1").json();
  EXPECT_EQ(v["version_id"], "no sectors imported");
  EXPECT_EQ(get("/navdata/app.json?remote_version=x").json(), json::array());

  std::string out;
  ASSERT_EQ(run_server_command("import sectors " + fixture_path("map/sectors/FIRBoundaries.dat") +
                                   " --names " + fixture_path("map/sectors/VATSpy.dat") +
                                   " --data " + data_.string(),
                               out),
            0)
      << out;
  v = get("/navdata/version.json").json();
  const std::string bundle = v["bundle_id"];
  EXPECT_TRUE(bundle.starts_with("crewdesk-sectors-")) << bundle;
  EXPECT_EQ(v["version_id"], "2 sectors from FIRBoundaries.dat");
  const json sectors = get("/navdata/app.json?remote_version=" + bundle).json();
  ASSERT_EQ(sectors.size(), 2u);
  EXPECT_EQ(sectors[0]["icao"], "XAL_CTR") << "named by the callsign prefix";
  EXPECT_EQ(sectors[0]["name"], "Alpha Control (invented)");
  const json& geometry = sectors[0]["geojson"]["features"][0]["geometry"];
  EXPECT_EQ(geometry["type"], "Polygon");
  EXPECT_EQ(geometry["coordinates"][0].size(), 5u) << "the ring is closed";
  EXPECT_EQ(geometry["coordinates"][0][1], json::array({10, 45})) << "longitude first";
  EXPECT_EQ(sectors[1]["icao"], "XOCE_FSS") << "an oceanic FIR";

  out.clear();
  EXPECT_EQ(run_server_command("import sectors " + fixture_path("map/sectors/broken.dat") +
                                   " --data " + data_.string(),
                               out),
            1);
  EXPECT_NE(out.find("broken.dat:3: expected a point lat|lon in degrees"), std::string::npos)
      << out;
  EXPECT_EQ(get("/navdata/version.json").json()["bundle_id"], bundle)
      << "the failed import changed nothing";
}

}  // namespace
}  // namespace crewdesk::testing
