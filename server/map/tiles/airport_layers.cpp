#include "map/tiles/airport_layers.hpp"

#include <cmath>
#include <map>
#include <tuple>

namespace crewdesk::tiles {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEarthCircumferenceM = 40075016.686;
constexpr double kMetresPerFoot = 0.3048;
constexpr int kRunwayLineZoom = 8, kRunwayAreaZoom = 11, kLayoutZoom = 12, kStandZoom = 14,
              kMarkingZoom = 13;
constexpr int kStandSides = 8;
constexpr int kRunwayLabelZoom = 13, kTaxiwayNameZoom = 13, kSignZoom = 14;

WorldPoint world(const LonLat& p) {
  return lonlat_to_world(p.lon, p.lat);
}

std::vector<WorldPoint> world_ring(const std::vector<LonLat>& pts) {
  std::vector<WorldPoint> out;
  out.reserve(pts.size());
  for (const auto& p : pts) out.push_back(world(p));
  return out;
}

// World units per metre at a world y.
double units_per_metre(double y) {
  double lon, lat;
  world_to_lonlat({0.5, y}, lon, lat);
  return 1.0 / (kEarthCircumferenceM * std::cos(lat * kPi / 180));
}

Feature polygon(std::vector<std::vector<WorldPoint>> rings, std::vector<Property> props, int zoom,
                std::uint64_t id) {
  Feature f;
  f.type = GeomType::polygon;
  f.parts = std::move(rings);
  f.props = std::move(props);
  f.min_zoom = static_cast<std::uint8_t>(zoom);
  f.id = id;
  f.update_bbox();
  // Large areas first: they are the ones that matter when a tile is over its limit.
  f.rank = -static_cast<float>(f.bbox.width() * f.bbox.height() * 1e12);
  return f;
}

Feature line(std::vector<WorldPoint> pts, std::vector<Property> props, int zoom, std::uint64_t id) {
  Feature f;
  f.type = GeomType::line;
  f.parts = {std::move(pts)};
  f.props = std::move(props);
  f.min_zoom = static_cast<std::uint8_t>(zoom);
  f.id = id;
  f.update_bbox();
  return f;
}

std::string bare(const std::string& ident) {
  return ident.rfind("RW", 0) == 0 ? ident.substr(2) : ident;
}

struct PointLess {
  bool operator()(const WorldPoint& a, const WorldPoint& b) const {
    return a.x != b.x ? a.x < b.x : a.y < b.y;
  }
};

}  // namespace

std::vector<std::vector<WorldPoint>> taxiway_chains(
    const std::vector<std::pair<WorldPoint, WorldPoint>>& edges) {
  std::map<WorldPoint, std::vector<std::size_t>, PointLess> at;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    at[edges[i].first].push_back(i);
    at[edges[i].second].push_back(i);
  }
  std::vector<bool> used(edges.size(), false);
  // Walks on from the chain's last point through nodes where it can only go one way.
  auto extend = [&](std::vector<WorldPoint>& chain) {
    for (;;) {
      const auto& here = at[chain.back()];
      if (here.size() != 2) return;
      const std::size_t next = used[here[0]] ? here[1] : here[0];
      if (used[next]) return;
      used[next] = true;
      const auto& e = edges[next];
      chain.push_back(e.first == chain.back() ? e.second : e.first);
    }
  };
  std::vector<std::vector<WorldPoint>> out;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<WorldPoint> forward = {edges[i].first, edges[i].second};
    extend(forward);
    std::vector<WorldPoint> backward = {edges[i].first};
    // The first edge is used, so the walk back from its start only takes other edges.
    extend(backward);
    std::vector<WorldPoint> chain(backward.rbegin(), backward.rend() - 1);
    chain.insert(chain.end(), forward.begin(), forward.end());
    out.push_back(std::move(chain));
  }
  return out;
}

RunwayLabelPlacement runway_label_placement(const WorldPoint& end, const WorldPoint& other) {
  // World y grows southwards; 0 degrees is north, clockwise, as the text is rotated.
  double bearing = std::atan2(other.x - end.x, end.y - other.y) * 180 / kPi;
  if (bearing < 0) bearing += 360;
  // Turned by the runway's bearing the text stands upright for an aircraft landing there, and
  // its top anchor puts it before the end; past 90 degrees it would be upside down on a
  // north-up map, so it turns half round and hangs from its bottom instead.
  if (bearing > 90 && bearing <= 270) return {bearing - 180, "bottom"};
  return {bearing > 270 ? bearing - 360 : bearing, "top"};
}

double wingspan_of_width_class(std::optional<char> letter) {
  switch (letter.value_or('C')) {
    case 'A':
      return 15;
    case 'B':
      return 24;
    case 'D':
      return 52;
    case 'E':
      return 65;
    case 'F':
      return 80;
    default:
      return 36;
  }
}

AirportLayers build_airport_layers(const std::vector<navdata::StoredRunway>& runways,
                                   const LayoutVisitor& layouts) {
  AirportLayers out;
  std::vector<Feature> lines, areas, runway_labels;
  // Each runway appears as two ends; the pair is drawn once, from the end listed first.
  std::map<std::pair<std::int64_t, std::string>, const navdata::StoredRunway*> ends;
  for (const auto& r : runways) ends[{r.airport_id, r.ident}] = &r;
  for (const auto& r : runways) {
    const auto other = ends.find({r.airport_id, r.opposite_ident});
    if (other == ends.end() || other->second->seq < r.seq ||
        (other->second->seq == r.seq && other->second->id < r.id))
      continue;
    const auto& o = *other->second;
    const std::string name = bare(r.ident) + "/" + bare(o.ident);
    const WorldPoint a = lonlat_to_world(r.lon, r.lat), b = lonlat_to_world(o.lon, o.lat);
    std::vector<Property> props = {{"ref", name},
                                   {"class", std::string("runway")},
                                   {"surface", r.surface_class.value_or("")},
                                   {"water", r.water}};
    if (r.width_ft)
      props.push_back({"width_m", std::round(*r.width_ft * kMetresPerFoot * 10) / 10});
    if (r.length_ft) props.push_back({"length_ft", std::int64_t(std::lround(*r.length_ft))});
    for (const auto& [end, from, to] : {std::tuple{&r, a, b}, std::tuple{&o, b, a}}) {
      const auto place = runway_label_placement(from, to);
      runway_labels.push_back(make_point(from,
                                         {{"ref", bare(end->ident)},
                                          {"rotation", std::round(place.rotation * 10) / 10},
                                          {"anchor", std::string(place.anchor)}},
                                         kRunwayLabelZoom,
                                         -static_cast<float>(r.length_ft.value_or(0))));
    }
    Feature l = line({a, b}, props, kRunwayLineZoom, static_cast<std::uint64_t>(r.id));
    l.rank = -static_cast<float>(r.length_ft.value_or(0));
    lines.push_back(std::move(l));
    if (r.width_ft && *r.width_ft > 0 && !r.water) {
      const double half = *r.width_ft * kMetresPerFoot / 2 * units_per_metre((a.y + b.y) / 2);
      const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
      if (len > 0) {
        const double nx = -dy / len * half, ny = dx / len * half;
        areas.push_back(polygon({{{a.x + nx, a.y + ny},
                                  {b.x + nx, b.y + ny},
                                  {b.x - nx, b.y - ny},
                                  {a.x - nx, a.y - ny}}},
                                props, kRunwayAreaZoom, static_cast<std::uint64_t>(r.id)));
      }
    }
  }
  out.runways = LayerIndex(std::move(lines));
  out.runway_areas = LayerIndex(std::move(areas));
  out.runway_labels = LayerIndex(std::move(runway_labels));

  std::vector<Feature> pavement, boundary, markings, taxiways, stands, stand_areas, names, signs;
  std::uint64_t next_id = 1;
  layouts([&](const navdata::StoredLayout& stored) {
    const AirportLayout layout = parse_airport_layout(stored.text);
    const auto airport = static_cast<std::int64_t>(stored.airport_id);
    for (const auto& a : layout.areas) {
      std::vector<std::vector<WorldPoint>> rings;
      for (const auto& r : a.rings) rings.push_back(world_ring(r));
      std::vector<Property> props = {{"class", a.kind}, {"airport_id", airport}};
      if (a.surface) props.push_back({"surface", std::int64_t{a.surface}});
      (a.kind == "boundary" ? boundary : pavement)
          .push_back(polygon(std::move(rings), std::move(props), kLayoutZoom, next_id++));
    }
    for (const auto& m : layout.markings)
      markings.push_back(line(world_ring(m.points), {{"line_type", std::int64_t{m.line_type}}},
                              kMarkingZoom, next_id++));
    std::map<std::string, std::vector<std::pair<WorldPoint, WorldPoint>>> by_name;
    for (const auto& e : layout.taxi_edges) {
      if (e.runway) continue;
      taxiways.push_back(
          line({world(e.from), world(e.to)},
               {{"class", std::string("taxiway")}, {"name", e.name}, {"airport_id", airport}},
               kLayoutZoom, next_id++));
      if (!e.name.empty()) by_name[e.name].emplace_back(world(e.from), world(e.to));
    }
    for (const auto& [name, edges] : by_name)
      for (auto& chain : taxiway_chains(edges))
        names.push_back(line(std::move(chain), {{"name", name}, {"airport_id", airport}},
                             kTaxiwayNameZoom, next_id++));
    for (const auto& sign : layout.signs)
      signs.push_back(make_point(
          world(sign.position),
          {{"text", sign.text}, {"heading", sign.heading}, {"airport_id", airport}}, kSignZoom));
    for (const auto& s : layout.stands) {
      const WorldPoint c = world(s.position);
      const bool gate = s.type == "gate";
      std::vector<Property> props = {{"name", s.name},
                                     {"type", s.type},
                                     {"gate", gate},
                                     {"heading", s.heading},
                                     {"airport_id", airport}};
      if (s.width_class) props.push_back({"width_class", std::string(1, *s.width_class)});
      stands.push_back(make_point(c, props, kStandZoom, gate ? 0.f : 1.f));
      // Derived footprint: a circle of the class's wingspan around the stand.
      const double r = wingspan_of_width_class(s.width_class) / 2 * units_per_metre(c.y);
      std::vector<WorldPoint> ring;
      for (int k = 0; k < kStandSides; ++k) {
        const double t = 2 * kPi * k / kStandSides;
        ring.push_back({c.x + r * std::cos(t), c.y + r * std::sin(t)});
      }
      props.push_back({"derived", true});
      stand_areas.push_back(polygon({std::move(ring)}, std::move(props), kStandZoom, next_id++));
    }
  });
  out.pavement = LayerIndex(std::move(pavement));
  out.boundary = LayerIndex(std::move(boundary));
  out.markings = LayerIndex(std::move(markings));
  out.taxiways = LayerIndex(std::move(taxiways));
  out.taxiway_names = LayerIndex(std::move(names));
  out.taxiway_signs = LayerIndex(std::move(signs));
  out.stands = LayerIndex(std::move(stands));
  out.stand_areas = LayerIndex(std::move(stand_areas));
  return out;
}

}  // namespace crewdesk::tiles
