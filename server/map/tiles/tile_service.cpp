#include "map/tiles/tile_service.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "core/log.hpp"
#include "http/gzip.hpp"
#include "map/basemap/geometry_codec.hpp"
#include "map/basemap/shoreline.hpp"
#include "map/tiles/airport_layers.hpp"
#include "map/tiles/geometry_ops.hpp"
#include "map/tiles/navdata_layers.hpp"

namespace crewdesk::tiles {
namespace {

using nlohmann::json;

// Feature caps per tile and layer: dense regions keep their most important features.
constexpr std::size_t kAirportLimit = 1500;
constexpr std::size_t kNavaidLimit = 1500;
constexpr std::size_t kWaypointLimit = 3000;
constexpr std::size_t kAirwayLimit = 6000;
constexpr std::size_t kBasemapPolygonLimit = 4000;
constexpr std::size_t kBasemapLineLimit = 6000;
// Towns per tile, the most populous first: more would only collide as labels.
constexpr std::size_t kPlaceLimit = 400;
constexpr std::size_t kAirportLayoutLimit = 20000;
// Smallest kept features, in pixels of a 512-pixel tile.
constexpr double kMinWaterAreaPx = 1.0;
constexpr double kMinRiverLengthPx = 3.0;
constexpr double kMinPavementAreaPx = 0.5;
constexpr double kMinMarkingLengthPx = 1.0;

// Tiles smaller than this, or that gzip shrinks by less than a tenth, are sent as they are.
constexpr std::size_t kMinGzipBytes = 512;

constexpr int kBasemapMinZoom = 0, kBasemapMaxZoom = 10;
constexpr int kNavdataMinZoom = 4, kNavdataMaxZoom = 12;
constexpr int kAirportMinZoom = 8, kAirportMaxZoom = 14;

std::shared_ptr<const std::string> gzip_if_worth_it(const std::string& bytes) {
  if (bytes.size() < kMinGzipBytes) return nullptr;
  auto packed = http::gzip(bytes);
  if (packed.size() * 10 > bytes.size() * 9) return nullptr;
  return std::make_shared<const std::string>(std::move(packed));
}

const char* intern_key(const std::string& key) {
  static const char* const known[] = {"class", "admin_level", "name", "rank", "capital"};
  for (const char* k : known)
    if (key == k) return k;
  return nullptr;
}

std::vector<Property> props_from_json(const std::string& text) {
  std::vector<Property> out;
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object()) return out;
  for (const auto& [k, v] : j.items()) {
    const char* key = intern_key(k);
    if (!key) continue;
    if (v.is_string())
      out.push_back({key, v.get<std::string>()});
    else if (v.is_number_integer())
      out.push_back({key, v.get<std::int64_t>()});
    else if (v.is_number())
      out.push_back({key, v.get<double>()});
    else if (v.is_boolean())
      out.push_back({key, v.get<bool>()});
  }
  return out;
}

LayerQuery index_query(std::shared_ptr<const LayerIndex> index) {
  return
      [index = std::move(index)](const TileId& t, const Box& box, std::vector<const Feature*>& out,
                                 std::deque<Feature>&) { index->query(t.z, box, out); };
}

bool ring_contains(const std::vector<WorldPoint>& ring, const WorldPoint& p) {
  bool inside = false;
  for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
    const auto& a = ring[i];
    const auto& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

struct EdgeKey {
  WorldPoint a, b;
  bool operator==(const EdgeKey&) const = default;
};
struct EdgeKeyHash {
  std::size_t operator()(const EdgeKey& k) const {
    const std::hash<double> h;
    return h(k.a.x) ^ (h(k.a.y) * 3) ^ (h(k.b.x) * 7) ^ (h(k.b.y) * 13);
  }
};

// The land is stored in cells (one-degree bins, Natural Earth's grid cells) so that a tile
// reads only the land near it; where two cells' land meets, their outlines run along the cell
// edge in opposite directions. Left as two holes of the water, that shared edge would be drawn
// as a hairline of water across the land, so within a tile those edge pairs are taken out and
// the outlines joined. Only edges along a grid line (horizontal or vertical) can be shared.
// Joining can also close a lake that crosses the cell edge: a ring turning the other way than
// the outlines it came from, which is water inside the land, not another piece of land.
struct JoinedLand {
  std::vector<std::vector<WorldPoint>> outlines, lakes;
};

double world_ring_area(const std::vector<WorldPoint>& r) {
  double s = 0;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
    s += r[j].x * r[i].y - r[i].x * r[j].y;
  return s / 2;
}

JoinedLand joined_outlines(const std::vector<const Feature*>& pieces) {
  std::vector<const std::vector<WorldPoint>*> rings;
  for (const Feature* f : pieces)
    if (!f->parts.empty() && f->parts[0].size() >= 3) rings.push_back(&f->parts[0]);
  std::unordered_map<EdgeKey, std::pair<std::size_t, std::size_t>, EdgeKeyHash> straight;
  for (std::size_t r = 0; r < rings.size(); ++r) {
    const auto& ring = *rings[r];
    for (std::size_t i = 0; i < ring.size(); ++i) {
      const auto& a = ring[i];
      const auto& b = ring[(i + 1) % ring.size()];
      if ((a.x == b.x) != (a.y == b.y)) straight.emplace(EdgeKey{a, b}, std::pair{r, i});
    }
  }
  std::vector<std::vector<bool>> cut(rings.size());
  std::vector<bool> touched(rings.size(), false);
  for (const auto& [key, at] : straight) {
    const auto other = straight.find(EdgeKey{key.b, key.a});
    if (other == straight.end()) continue;
    for (const auto& [r, i] : {at, other->second}) {
      if (cut[r].empty()) cut[r].assign(rings[r]->size(), false);
      cut[r][i] = true;
      touched[r] = true;
    }
  }
  JoinedLand out;
  // Edges left of the joined rings, by their start; walked into rings again.
  std::unordered_multimap<EdgeKey, WorldPoint, EdgeKeyHash> from;  // keyed by the start alone
  std::vector<EdgeKey> edges;
  std::vector<bool> clockwise;  // how the ring each edge came from turns
  for (std::size_t r = 0; r < rings.size(); ++r) {
    if (!touched[r]) {
      out.outlines.push_back(*rings[r]);
      continue;
    }
    const auto& ring = *rings[r];
    const bool cw = world_ring_area(ring) < 0;
    for (std::size_t i = 0; i < ring.size(); ++i)
      if (!cut[r][i]) {
        edges.push_back({ring[i], ring[(i + 1) % ring.size()]});
        clockwise.push_back(cw);
      }
  }
  if (edges.empty()) return out;
  for (const auto& e : edges) from.emplace(EdgeKey{e.a, {}}, e.b);
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const auto& e = edges[k];
    const auto [lo, hi] = from.equal_range(EdgeKey{e.a, {}});
    const auto it = std::find_if(lo, hi, [&](const auto& kv) { return kv.second == e.b; });
    if (it == hi) continue;  // already part of a ring
    std::vector<WorldPoint> ring = {e.a};
    WorldPoint at = e.b;
    from.erase(it);
    for (std::size_t guard = 0; guard <= edges.size() && !(at == e.a); ++guard) {
      ring.push_back(at);
      const auto next = from.find(EdgeKey{at, {}});
      if (next == from.end()) break;
      at = next->second;
      from.erase(next);
    }
    if (ring.size() < 3) continue;
    ((world_ring_area(ring) < 0) == clockwise[k] ? out.outlines : out.lakes)
        .push_back(std::move(ring));
  }
  return out;
}

// The tile's water: one polygon, the buffered tile with the land as holes (inset by a unit so
// that no hole touches the outer ring), plus lakes and the lakes of the land (its holes).
LayerQuery water_query(std::shared_ptr<const LayerIndex> land,
                       std::shared_ptr<const LayerIndex> lakes, bool any) {
  return [land = std::move(land), lakes = std::move(lakes), any](const TileId& t, const Box& box,
                                                                 std::vector<const Feature*>& out,
                                                                 std::deque<Feature>& scratch) {
    if (!any) return;
    std::vector<const Feature*> pieces;
    land->query(t.z, box, pieces);
    const double unit = 1.0 / (t.scale() * kTileExtent);
    const Box inner{box.min_x + unit, box.min_y + unit, box.max_x - unit, box.max_y - unit};
    Feature& water = scratch.emplace_back();
    water.type = GeomType::polygon;
    water.props = {{"class", std::string("ocean")}};
    water.parts.push_back({{box.min_x, box.min_y},
                           {box.max_x, box.min_y},
                           {box.max_x, box.max_y},
                           {box.min_x, box.max_y}});
    std::vector<Feature*> land_lakes;
    auto add_lake = [&](std::vector<WorldPoint> ring) {
      Feature& lake = scratch.emplace_back();
      lake.type = GeomType::polygon;
      lake.props = {{"class", std::string("lake")}};
      lake.parts.push_back(std::move(ring));
      lake.rank = 1;
      lake.update_bbox();
      land_lakes.push_back(&lake);
      out.push_back(&lake);
    };
    auto joined = joined_outlines(pieces);
    for (const auto& outline : joined.outlines) {
      auto ring = clip_ring_to(outline, inner);
      if (!ring.empty()) water.parts.push_back(std::move(ring));
    }
    for (const auto& lake : joined.lakes) {
      auto ring = clip_ring_to(lake, inner);
      if (!ring.empty()) add_lake(std::move(ring));
    }
    for (const Feature* f : pieces) {
      for (std::size_t i = 1; i < f->parts.size(); ++i) {
        auto ring = clip_ring_to(f->parts[i], inner);
        if (!ring.empty()) add_lake(std::move(ring));
      }
    }
    // Islands in those lakes are land pieces of their own: holes in the lake, not in the sea.
    // The land around the lake is already a hole of the sea, so an island left there too would
    // be a hole inside a hole, which the renderer fills as stray triangles of water.
    // An island lies within the lake's box; the land around the lake never does.
    std::vector<bool> in_lake(water.parts.size(), false);
    for (Feature* lake : land_lakes)
      for (std::size_t k = 1; k < water.parts.size(); ++k) {
        const auto& island = water.parts[k];
        Box box;
        for (const auto& p : island) box.expand(p);
        const bool within = box.min_x >= lake->bbox.min_x && box.max_x <= lake->bbox.max_x &&
                            box.min_y >= lake->bbox.min_y && box.max_y <= lake->bbox.max_y;
        if (within && ring_contains(lake->parts[0], island.front())) {
          lake->parts.push_back(island);
          in_lake[k] = true;
        }
      }
    for (std::size_t k = water.parts.size(); k-- > 1;)
      if (in_lake[k]) water.parts.erase(water.parts.begin() + static_cast<std::ptrdiff_t>(k));
    water.update_bbox();
    water.rank = -1;
    out.push_back(&water);
    lakes->query(t.z, box, out);
  };
}

json fields(std::initializer_list<std::pair<const char*, const char*>> list) {
  json out = json::object();
  for (const auto& [k, v] : list) out[k] = v;
  return out;
}

}  // namespace

struct TileService::SourceData {
  std::string version;
  std::string attribution;
  std::vector<LayerDef> layers;
  json vector_layers = json::array();
  std::map<std::string, std::size_t> counts;
};

struct TileService::Slot {
  std::string name;
  int min_zoom = 0, max_zoom = 0;
  std::mutex build_mutex;
  std::mutex data_mutex;
  std::shared_ptr<const SourceData> data;
  std::string key;  ///< what the data was built from
  std::atomic<std::int64_t> checked_at_ms{0};
};

namespace {

void add_layer(TileService::SourceData& d, const char* name,
               const std::shared_ptr<const LayerIndex>& index, LayerLimits limits, json field_list,
               const char* description) {
  d.layers.push_back(LayerDef{name, index_query(index), limits});
  d.counts[name] = index->size();
  d.vector_layers.push_back(
      {{"id", name}, {"fields", std::move(field_list)}, {"description", description}});
}

template <class T>
std::shared_ptr<const LayerIndex> share(T&& index) {
  return std::make_shared<const LayerIndex>(std::forward<T>(index));
}

std::string navdata_attribution(const std::optional<navdata::DatasetInfo>& info) {
  if (!info) return "No navigation data imported";
  const bool flightgear = info->files_json.find("FlightGear") != std::string::npos;
  std::string text = "Navigation data: X-Plane format data (";
  text += flightgear ? "FlightGear " + info->cycle_text : "cycle " + info->cycle_text;
  text += ")";
  if (!info->cycle.empty()) text += ", AIRAC " + info->cycle;
  text += "; not for real-world navigation";
  return text;
}

}  // namespace

TileService::TileService(store::NavdataStore& navdata, store::MapStore& map,
                         TileServiceOptions options)
    : navdata_(navdata), map_(map), options_(options), cache_(options.cache_bytes) {
  const std::pair<const char*, std::pair<int, int>> sources[] = {
      {"basemap", {kBasemapMinZoom, kBasemapMaxZoom}},
      {"navdata", {kNavdataMinZoom, kNavdataMaxZoom}},
      {"airport", {kAirportMinZoom, kAirportMaxZoom}},
  };
  for (const auto& [name, zooms] : sources) {
    auto s = std::make_unique<Slot>();
    s->name = name;
    s->min_zoom = zooms.first;
    s->max_zoom = zooms.second;
    slots_.push_back(std::move(s));
  }
}

TileService::~TileService() = default;

const std::vector<std::string>& TileService::source_names() {
  static const std::vector<std::string> names = {"basemap", "navdata", "airport"};
  return names;
}

bool TileService::has_source(std::string_view name) {
  const auto& n = source_names();
  return std::find(n.begin(), n.end(), name) != n.end();
}

std::pair<int, int> TileService::zoom_range(std::string_view source) const {
  for (const auto& s : slots_)
    if (s->name == source) return {s->min_zoom, s->max_zoom};
  return {0, 0};
}

std::shared_ptr<const TileService::SourceData> TileService::data(std::string_view source) {
  Slot* slot = nullptr;
  for (const auto& s : slots_)
    if (s->name == source) slot = s.get();
  if (!slot) return nullptr;

  const auto now_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count();
  std::shared_ptr<const SourceData> current;
  {
    std::lock_guard lock(slot->data_mutex);
    current = slot->data;
  }
  if (current && now_ms - slot->checked_at_ms.load() < options_.freshness_check.count())
    return current;

  // Only one request rebuilds; the others keep serving the data they have.
  std::unique_lock build(slot->build_mutex, std::defer_lock);
  if (current) {
    if (!build.try_lock()) return current;
  } else {
    build.lock();
    std::lock_guard lock(slot->data_mutex);
    if (slot->data) return slot->data;
  }
  slot->checked_at_ms = now_ms;
  std::string key;
  if (slot->name == "basemap") {
    const auto info = map_.basemap_info();
    const auto shore = map_.shoreline_info();
    key = info ? info->imported_at + "/" + std::to_string(info->features) : "none";
    if (shore) key += "/shoreline " + shore->imported_at + "/" + std::to_string(shore->features);
  } else {
    key = std::to_string(navdata_.current_dataset_id());
  }
  if (current && key == slot->key) return current;

  const auto started = std::chrono::steady_clock::now();
  auto d = std::make_shared<SourceData>();
  std::size_t features = 0;
  if (slot->name == "basemap") {
    std::map<std::string, std::vector<Feature>> by_layer;
    const auto shore = map_.shoreline_info();
    if (shore) {
      map_.for_each_shoreline([&](store::BasemapRow&& row) {
        Feature f;
        if (!basemap::decode_geometry(row.geometry, f)) return;
        f.props = props_from_json(row.props_json);
        f.min_zoom = static_cast<std::uint8_t>(row.min_zoom);
        f.max_zoom = static_cast<std::uint8_t>(row.max_zoom);
        f.rank = -static_cast<float>(f.bbox.width() * f.bbox.height());
        by_layer[row.layer].push_back(std::move(f));
        ++features;
      });
    }
    for (auto& row : map_.basemap()) {
      Feature f;
      if (!basemap::decode_geometry(row.geometry, f)) continue;
      f.props = props_from_json(row.props_json);
      f.min_zoom = static_cast<std::uint8_t>(row.min_zoom);
      f.max_zoom = static_cast<std::uint8_t>(row.max_zoom);
      if (f.type == GeomType::polygon)
        f.rank = -static_cast<float>(f.bbox.width() * f.bbox.height());
      if (row.layer == "place") {
        const json p = json::parse(row.props_json, nullptr, false);
        if (p.is_object()) f.rank = -p.value("population", 0.0f);
      }
      // With the full shoreline, Natural Earth's coarser land, lakes and rivers end where it
      // begins.
      if (shore && (row.layer == "land" || row.layer == "water" || row.layer == "waterway"))
        f.max_zoom = std::min<std::uint8_t>(f.max_zoom, basemap::kShorelineMinZoom - 1);
      by_layer[row.layer].push_back(std::move(f));
      ++features;
    }
    const auto info = map_.basemap_info();
    d->attribution = info ? "Natural Earth (public domain)" : "No base map converted";
    if (shore) d->attribution += "; shorelines: GSHHG " + shore->edition + " (LGPL)";
    if (!by_layer["place"].empty())
      d->attribution += "; towns: SimpleMaps World Cities Database (CC BY 4.0)";
    auto land = share(LayerIndex(std::move(by_layer["land"])));
    auto lakes = share(LayerIndex(std::move(by_layer["water"])));
    d->layers.push_back(LayerDef{"water",
                                 water_query(land, lakes, info.has_value()),
                                 {kBasemapPolygonLimit, kMinWaterAreaPx, 0, 0.5}});
    d->counts["water"] = info ? land->size() + lakes->size() : 0;
    d->vector_layers.push_back(
        {{"id", "water"},
         {"fields", fields({{"class", "String"}})},
         {"description", "ocean (each tile minus the Natural Earth land) and lakes"}});
    add_layer(*d, "boundary", share(LayerIndex(std::move(by_layer["boundary"]))),
              {kBasemapLineLimit, 0, 0, 0.5}, fields({{"admin_level", "Number"}}),
              "country borders (2) and state or province lines (4)");
    add_layer(*d, "waterway", share(LayerIndex(std::move(by_layer["waterway"]))),
              {kBasemapLineLimit, 0, kMinRiverLengthPx, 0.5}, fields({{"class", "String"}}),
              "rivers");
    add_layer(
        *d, "place", share(LayerIndex(std::move(by_layer["place"]))), {kPlaceLimit, 0, 0, 0},
        fields(
            {{"name", "String"}, {"class", "String"}, {"rank", "Number"}, {"capital", "Boolean"}}),
        "towns (class city or town; rank 1 for the most populous, up to 8)");
  } else if (slot->name == "navdata") {
    auto snap = navdata_.snapshot();
    auto aero = build_aero_layers(snap);
    features = aero.airports.size() + aero.vors.size() + aero.ndbs.size() + aero.waypoints.size() +
               aero.airways.size();
    d->attribution = navdata_attribution(navdata_.current_dataset());
    add_layer(*d, "airports", share(std::move(aero.airports)), {kAirportLimit, 0, 0, 0},
              fields({{"ident", "String"},
                      {"icao", "String"},
                      {"name", "String"},
                      {"icon-type", "String"},
                      {"elevation_ft", "Number"},
                      {"longest_runway_ft", "Number"}}),
              "airports and seaplane bases by category");
    add_layer(*d, "vors", share(std::move(aero.vors)), {kNavaidLimit, 0, 0, 0},
              fields({{"ident", "String"},
                      {"name", "String"},
                      {"icon-type", "String"},
                      {"frequency", "String"},
                      {"magnetic_variation", "Number"}}),
              "VOR, VOR-DME, VORTAC and TACAN");
    add_layer(*d, "ndbs", share(std::move(aero.ndbs)), {kNavaidLimit, 0, 0, 0},
              fields({{"ident", "String"},
                      {"name", "String"},
                      {"icon-type", "String"},
                      {"frequency", "String"},
                      {"terminal", "Boolean"}}),
              "non-directional beacons");
    add_layer(*d, "waypoints", share(std::move(aero.waypoints)), {kWaypointLimit, 0, 0, 0},
              fields({{"ident", "String"},
                      {"icon-type", "String"},
                      {"terminal", "Boolean"},
                      {"coordlike", "Boolean"}}),
              "enroute and terminal waypoints");
    add_layer(*d, "airways", share(std::move(aero.airways)), {kAirwayLimit, 0, 0, 0},
              fields({{"ident", "String"},
                      {"flight_level", "String"},
                      {"line-type", "String"},
                      {"direction", "String"}}),
              "airway segments");
  } else {
    auto runways = map_.runways();
    auto layers =
        build_airport_layers(runways, [this](const auto& visit) { map_.for_each_layout(visit); });
    features = layers.runways.size() + layers.pavement.size() + layers.markings.size() +
               layers.stands.size();
    d->attribution = navdata_attribution(navdata_.current_dataset());
    const LayerLimits layout{kAirportLayoutLimit, kMinPavementAreaPx, 0, 0.25};
    add_layer(*d, "runways", share(std::move(layers.runways)), {kAirportLayoutLimit, 0, 0, 0},
              fields({{"ref", "String"}, {"surface", "String"}, {"width_m", "Number"}}),
              "runway centre lines");
    add_layer(*d, "runway_areas", share(std::move(layers.runway_areas)), layout,
              fields({{"ref", "String"}}), "runway surfaces (length by width)");
    add_layer(*d, "pavement", share(std::move(layers.pavement)), layout,
              fields({{"class", "String"}}), "aprons and taxiways from the airport layout");
    add_layer(*d, "boundary", share(std::move(layers.boundary)), layout, json::object(),
              "airport boundaries");
    add_layer(*d, "markings", share(std::move(layers.markings)),
              {kAirportLayoutLimit, 0, kMinMarkingLengthPx, 0.25},
              fields({{"line_type", "Number"}}), "painted lines");
    add_layer(*d, "taxiways", share(std::move(layers.taxiways)), {kAirportLayoutLimit, 0, 0, 0},
              fields({{"name", "String"}}), "taxi routes with their names");
    add_layer(*d, "taxiway_names", share(std::move(layers.taxiway_names)),
              {kAirportLayoutLimit, 0, 0, 0}, fields({{"name", "String"}}),
              "named taxiways, one line per chain of edges of one name (for the labels)");
    add_layer(*d, "runway_labels", share(std::move(layers.runway_labels)),
              {kAirportLayoutLimit, 0, 0, 0},
              fields({{"ref", "String"}, {"rotation", "Number"}, {"anchor", "String"}}),
              "runway designators at the runway ends, turned along the runway");
    add_layer(*d, "taxiway_signs", share(std::move(layers.taxiway_signs)),
              {kAirportLayoutLimit, 0, 0, 0}, fields({{"text", "String"}, {"heading", "Number"}}),
              "taxiway signs with the text of their front face");
    add_layer(*d, "stands", share(std::move(layers.stands)), {kAirportLayoutLimit, 0, 0, 0},
              fields({{"name", "String"}, {"type", "String"}, {"gate", "Boolean"}}),
              "start-up locations");
    add_layer(
        *d, "stand_areas", share(std::move(layers.stand_areas)), layout,
        fields({{"name", "String"}}),
        "stand footprints derived from the ICAO width class (a circle of the class's wingspan)");
  }
  d->version =
      slot->name.substr(0, 1) + std::to_string(std::hash<std::string>{}(key) % 1000000007ULL);
  const auto ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  log::info("map_source_built",
            {{"source", slot->name}, {"features", features}, {"ms", std::round(ms)}});
  {
    std::lock_guard lock(slot->data_mutex);
    slot->data = d;
    slot->key = key;
  }
  return d;
}

std::string TileService::build(std::string_view source, const TileId& id, TileStats* stats) {
  auto d = data(source);
  if (!d) return {};
  return build_tile(id, zoom_range(source).second, d->layers, stats);
}

TileAnswer TileService::tile(std::string_view source, const TileId& id) {
  auto d = data(source);
  if (!d) return {404, "unknown tile source", {}};
  const auto [min_zoom, max_zoom] = zoom_range(source);
  if (id.z < min_zoom || id.z > max_zoom)
    return {404,
            "zoom " + std::to_string(id.z) + " is outside the source's " +
                std::to_string(min_zoom) + "-" + std::to_string(max_zoom),
            {}};
  const std::string key = std::string(source) + "/" + d->version + "/" + std::to_string(id.z) +
                          "/" + std::to_string(id.x) + "/" + std::to_string(id.y);
  if (auto hit = cache_.get(key)) return {200, "", *hit};
  auto bytes = std::make_shared<const std::string>(build_tile(id, max_zoom, d->layers));
  CachedTile t{bytes, content_etag(*bytes), gzip_if_worth_it(*bytes)};
  cache_.put(key, t);
  return {200, "", t};
}

std::string TileService::version(std::string_view source) {
  auto d = data(source);
  return d ? d->version : std::string();
}

std::string TileService::attribution(std::string_view source) {
  auto d = data(source);
  return d ? d->attribution : std::string();
}

std::optional<json> TileService::tilejson(std::string_view source, const std::string& base_url) {
  auto d = data(source);
  if (!d) return std::nullopt;
  const auto [min_zoom, max_zoom] = zoom_range(source);
  return json{
      {"tilejson", "3.0.0"},
      {"name", std::string(source)},
      {"version", "1.0.0"},
      {"scheme", "xyz"},
      {"tiles", {base_url + "/tiles/" + std::string(source) + "/{z}/{x}/{y}.pbf?v=" + d->version}},
      {"minzoom", min_zoom},
      {"maxzoom", max_zoom},
      {"bounds", {-180, -kMaxMercatorLatitude, 180, kMaxMercatorLatitude}},
      {"attribution", d->attribution},
      {"vector_layers", [&d, min_zoom = min_zoom, max_zoom = max_zoom] {
         json layers = d->vector_layers;
         for (auto& l : layers) l["minzoom"] = min_zoom, l["maxzoom"] = max_zoom;
         return layers;
       }()}};
}

std::map<std::string, std::size_t> TileService::layer_counts(std::string_view source) {
  auto d = data(source);
  return d ? d->counts : std::map<std::string, std::size_t>{};
}

void TileService::warm() {
  for (const auto& name : source_names()) data(name);
}

}  // namespace crewdesk::tiles
